#include "tools/standin/DemoHome.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// The festival lies this many days after the day the service answers.
constexpr int kFestivalDaysAhead = 5;

struct Article {
    const char* title;
    const char* introduction;
    const char* picture;  // a name of demoHomePictures()
    int star;
    int replyTimes;
};

const Article kSubjects[] = {
    {"异地恋，靠什么撑过漫长的距离？", "两座城市，一张车票，说说你们是怎么坚持下来的。", "subject-distance", 88, 26},
    {"第一次见家长，要注意些什么？", "紧张、期待、手足无措，来分享你的见家长故事。", "subject-family", 64, 19},
    {"单身的周末，你都怎么过？", "一个人也可以过得很精彩，晒晒你的单身周末。", "subject-weekend", 57, 31},
};

struct Game {
    const char* name;
    const char* picture;
};

const Game kGames[] = {{"占卜近期运势", "game-stars"}, {"默契大考验", "game-hearts"}, {"恋爱小测试", "game-quiz"}};

struct Broadcast {
    const char* title;
    const char* picture;
};

const Broadcast kBroadcasts[] = {{"晚安电台：写给远方的你", "broadcast-moon"},
                                 {"周末慢时光", "broadcast-sun"},
                                 {"听见心动的声音", "broadcast-wave"}};

int64_t number(const std::string& text, int64_t fallback)
{
    try {
        size_t used = 0;
        const int64_t value = std::stoll(text, &used);
        return used == text.size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

std::string pictureURL(const std::string& name)
{
    return demoServiceURL("pictures/home/" + name + ".png");
}

Json articleRecord(const Article& article, int64_t id, const std::string& kind)
{
    const std::string idText = std::to_string(id);
    return {{"id", idText},
            {"title", article.title},
            {"introduction", article.introduction},
            {"img", pictureURL(article.picture)},
            {"indexImg", pictureURL(article.picture)},
            {"url", demoServiceURL("files/news/" + kind + "-" + idText + ".html?id=" + idText)},
            {"star", article.star},
            {"replyTimes", std::to_string(article.replyTimes)},
            {"type", 0},
            {"click", article.star * 9 + 40},
            {"poMarUser", nullptr}};
}

// A page (from 1) of `records`; an empty list past the end.
Json pageOf(const std::vector<Json>& records, int64_t page, int64_t pageSize)
{
    Json data = Json::array();
    if (page < 1 || pageSize < 1) {
        return data;
    }
    for (size_t i = size_t((page - 1) * pageSize); i < records.size() && data.size() < size_t(pageSize); ++i) {
        data.push_back(records[i]);
    }
    return data;
}

Json listReply(Json data)
{
    return {{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::move(data)}};
}

int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

const std::vector<DemoHomePicture>& demoHomePictures()
{
    static const std::vector<DemoHomePicture> pictures = [] {
        std::vector<DemoHomePicture> list = {{"festival", 160, 160}, {"more", 360, 360}};
        for (const auto& subject : kSubjects) {
            list.push_back({subject.picture, 720, 300});
        }
        for (const auto& game : kGames) {
            list.push_back({game.picture, 212, 200});
        }
        for (const auto& broadcast : kBroadcasts) {
            list.push_back({broadcast.picture, 270, 200});
        }
        return list;
    }();
    return pictures;
}

const std::string& festivalGiftPageHtml()
{
    static const std::string page = R"html(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>礼物推荐</title>
<style>
body { margin: 0; padding: 16px; color: #333333; font-size: 15px; line-height: 1.6; background: #f2f2f2; }
h1 { font-size: 20px; text-align: center; margin: 4px 0 12px; color: #212121; }
.card { background: #ffffff; border-radius: 6px; padding: 12px; margin: 0 0 12px; }
.card h2 { font-size: 16px; margin: 0 0 4px; padding-left: 8px; border-left: 4px solid #f8d71c; }
.price { color: #f5ad98; font-weight: bold; }
p { margin: 4px 0; }
.tip { text-align: center; color: #999999; font-size: 12px; }
</style>
</head>
<body>
<h1>节日礼物推荐</h1>
<div class="card"><h2>一束花</h2><p>不必隆重，一小束向日葵就很好，放在办公桌上一整天都是好心情。</p><p class="price">约 99 元</p></div>
<div class="card"><h2>手写的信</h2><p>写下你们认识以来最难忘的三件小事，比任何礼物都珍贵。</p><p class="price">一个晚上的时间</p></div>
<div class="card"><h2>一起做饭</h2><p>选一道对方最爱吃的菜，一起去买菜、一起下厨。</p><p class="price">约 150 元</p></div>
<div class="card"><h2>两张电影票</h2><p>挑一部轻松的电影，散场后沿着街慢慢走回家。</p><p class="price">约 80 元</p></div>
<p class="tip">心意比价格更重要</p>
</body>
</html>
)html";
    return page;
}

Json demoNextFestival(int64_t now, int daysAhead)
{
    std::time_t seconds = std::time_t(now / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_mday += daysAhead;
    local.tm_hour = 12;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const std::time_t festival = std::mktime(&local);
    char date[16];
    std::snprintf(date, sizeof date, "%02d.%02d", local.tm_mon + 1, local.tm_mday);
    return {{"festivalId", 7},
            {"img", pictureURL("festival")},
            {"festivalTime", int64_t(festival) * 1000},
            {"name", std::string("约会节(") + date + ")"}};
}

void installDemoHome(StandinService& service)
{
    service.setPage(kFestivalGiftPath, festivalGiftPageHtml());

    service.setHandler("festival/next", [](const ServiceRequest&, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", demoNextFestival(nowMilliseconds(), kFestivalDaysAhead)}};
    });

    service.setHandler("newsmoreimg/newsmoreimg", [](const ServiceRequest&, Json& reply) {
        reply = {{"success", 1},
                 {"code", 1},
                 {"message", ""},
                 {"data", {{"status", 1}, {"createTime", 1700000000000LL}, {"topThreadTime", 0}, {"img", pictureURL("more")}, {"id", 1}}}};
    });

    std::vector<Json> subjects;
    for (size_t i = 0; i < std::size(kSubjects); ++i) {
        subjects.push_back(articleRecord(kSubjects[i], int64_t(501 + i), "subject"));
    }
    service.setHandler("news/dissertation", [subjects](const ServiceRequest& request, Json& reply) {
        const std::string query = request.parameter("queryData");
        std::vector<Json> found;
        for (const auto& subject : subjects) {
            if (query.empty() || subject["title"].get<std::string>().find(query) != std::string::npos) {
                found.push_back(subject);
            }
        }
        reply = listReply(pageOf(found, number(request.parameter("page"), 1), number(request.parameter("pageSize"), 20)));
    });

    service.setHandler("h5game/list", [](const ServiceRequest&, Json& reply) {
        Json data = Json::array();
        int64_t id = 1;
        for (const auto& game : kGames) {
            data.push_back({{"name", game.name}, {"h5gameId", id++}, {"img", pictureURL(game.picture)}});
        }
        reply = listReply(std::move(data));
    });

    service.setHandler("broadcast/files", [](const ServiceRequest& request, Json& reply) {
        std::vector<Json> all;
        int index = 1;
        for (const auto& broadcast : kBroadcasts) {
            all.push_back({{"title", broadcast.title},
                           {"img", pictureURL(broadcast.picture)},
                           {"url", demoServiceURL("files/broadcast/" + std::to_string(index++) + ".wav")}});
        }
        reply = listReply(pageOf(all, number(request.parameter("page"), 1), number(request.parameter("pageSize"), 10)));
    });
}

}  // namespace standin
