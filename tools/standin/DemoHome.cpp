/*
 * Serves the home screen's fixed content: a festival countdown, a "more" picture, the subjects,
 * the little games and the broadcasts. The subjects come from one static table, turned once into
 * news items by demoSubjectItems(). Each item is then answered as a record whose like and comment
 * counts come from the shared DemoWorld, and as an HTML page of its own. installDemoHome registers
 * the gift page and one page per subject at install time. Every other reply is built per request
 * from the same tables, and all picture names resolve through pictureURL.
 */
#include "tools/standin/DemoHome.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// The festival lies this many days after the day the service answers.
constexpr int kFestivalDaysAhead = 5;

// One subject's fixed text and the name of its picture. star is only a starting value: it derives
// the item's click count, while the record's likes and comments are asked of the world.
struct Article {
    const char* title;
    const char* introduction;
    const char* picture;  // a name of demoHomePictures()
    int star;
    int replyTimes;
};

// The subjects, newest first: the first is the home row's current subject.
// Three pages of twenty at most; their pictures take turns.
const Article kSubjects[] = {
    {"异地恋，靠什么撑过漫长的距离？", "两座城市，一张车票，说说你们是怎么坚持下来的。", "subject-distance", 88, 26},
    {"第一次见家长，要注意些什么？", "紧张、期待、手足无措，来分享你的见家长故事。", "subject-family", 64, 19},
    {"单身的周末，你都怎么过？", "一个人也可以过得很精彩，晒晒你的单身周末。", "subject-weekend", 57, 31},
    {"在这座城市，你最喜欢的约会地点", "一条街、一家店、一个角落，都可以。", "subject-city", 45, 12},
    {"写给十年后的另一半", "现在的你，想对未来的那个人说些什么？", "subject-letter", 71, 22},
    {"下班后的一杯茶", "忙碌之后，给自己留一点安静的时间。", "subject-tea", 23, 8},
    {"恋爱中最让你感动的小事", "不是惊喜，而是那些被记住的细节。", "subject-distance", 96, 40},
    {"相亲遇到过哪些有趣的人？", "好笑的、尴尬的、心动的，都欢迎来聊。", "subject-family", 52, 17},
    {"周末去哪儿：城市近郊的好去处", "一个小时车程，换一整天的好心情。", "subject-weekend", 38, 9},
    {"和喜欢的人一起逛菜市场", "烟火气里，藏着过日子的样子。", "subject-city", 29, 6},
    {"你会为了爱情换一座城市吗？", "工作、朋友和家，哪些放得下，哪些放不下。", "subject-letter", 83, 35},
    {"一起喝过的第一杯咖啡", "还记得那天聊了些什么吗？", "subject-tea", 34, 11},
    {"吵架之后，谁先低头？", "说说你们和好的小办法。", "subject-distance", 61, 28},
    {"父母催婚，你怎么回应？", "过年回家的那些对话，来吐槽一下。", "subject-family", 77, 33},
    {"一个人看电影是什么感觉？", "黑暗里的两个小时，只属于自己。", "subject-weekend", 26, 7},
    {"城市夜跑，遇见志同道合的人", "跑着跑着，就多了一个同伴。", "subject-city", 19, 4},
    {"最难忘的一封信", "手写的字，比消息更让人想念。", "subject-letter", 42, 13},
    {"茶与咖啡，你站哪一边？", "从饮品里看性格，准不准？", "subject-tea", 31, 10},
    {"恋爱纪念日，要不要过？", "仪式感到底重不重要。", "subject-distance", 48, 16},
    {"带另一半回老家过年", "方言、年夜饭和七大姑八大姨。", "subject-family", 66, 24},
    {"周末早起的意义", "清晨的城市，和平时不太一样。", "subject-weekend", 21, 5},
    {"通勤路上的小确幸", "地铁上的一本书，公交上的一首歌。", "subject-city", 17, 3},
    {"给前任的一句话", "不必发出去，写在这里就好。", "subject-letter", 90, 44},
    {"你理想中的家是什么样子", "阳台上的花，厨房里的灯。", "subject-tea", 55, 18},
    {"恋爱里的安全感从哪里来", "是回复的速度，还是说到做到？", "subject-distance", 73, 30},
    {"兄弟姐妹给过你哪些恋爱建议", "有的靠谱，有的离谱。", "subject-family", 36, 12},
    {"单身旅行，去了哪些地方", "一个人的路上，也有风景。", "subject-weekend", 40, 14},
    {"城市里的老街老巷", "走过的路，都是回忆。", "subject-city", 24, 6},
    {"收到过最特别的礼物", "不贵重，却舍不得扔。", "subject-letter", 58, 21},
    {"深夜食堂：一碗面的温度", "加班后的那碗面，你和谁一起吃？", "subject-tea", 27, 9},
    {"恋爱后，朋友圈变了吗？", "晒不晒，是个问题。", "subject-distance", 44, 15},
    {"和父母聊感情，难不难？", "有些话，说出口需要勇气。", "subject-family", 39, 13},
    {"周末宅家的一百种方式", "不出门，也能过得很充实。", "subject-weekend", 33, 11},
    {"你的城市下雪了吗", "第一场雪，想和谁一起看？", "subject-city", 62, 20},
    {"写给自己的一封信", "辛苦了，也谢谢你。", "subject-letter", 47, 16},
    {"一起学做一道菜", "从买菜到上桌，分工合作。", "subject-tea", 30, 8},
    {"恋爱中需要保留的个人空间", "再亲密，也要有自己的时间。", "subject-distance", 51, 19},
    {"家里的老照片", "父母年轻时的样子，你见过吗？", "subject-family", 35, 10},
    {"周末的一场音乐会", "现场的声音，和耳机里不一样。", "subject-weekend", 22, 5},
    {"搬家那天发生的事", "打包的是东西，也是过去。", "subject-city", 18, 4},
    {"毕业那年的约定", "后来，你们都做到了吗？", "subject-letter", 64, 23},
    {"雨天适合做什么", "听雨、读书，还是约人出门？", "subject-tea", 28, 7},
    {"恋爱冷静期，要不要有", "暂停一下，是为了走得更远。", "subject-distance", 37, 12},
    {"第一次一起旅行", "订票那一刻的心情还记得吗？", "subject-family", 49, 17},
    {"周末的早午餐", "睡到自然醒，再慢慢吃一顿。", "subject-weekend", 20, 6},
};

// Subjects take consecutive ids from here in table order: the 45 subjects run from 601 to 645.
// demoSubjectPictureURL turns an id back into a table index by subtracting this.
constexpr int64_t kFirstSubjectId = 601;

// The subjects' pictures, each drawn once.
const char* const kSubjectPictures[] = {"subject-distance", "subject-family", "subject-weekend",
                                        "subject-city",     "subject-letter", "subject-tea"};

// A game's shown name and the name of its picture. Its h5gameId is its position in kGames plus
// one.
struct Game {
    const char* name;
    const char* picture;
};

const Game kGames[] = {{"占卜近期运势", "game-stars"}, {"默契大考验", "game-hearts"}, {"恋爱小测试", "game-quiz"}};

// A broadcast's title and the name of its picture. Its audio address is numbered by position, from
// 1.
struct Broadcast {
    const char* title;
    const char* picture;
};

const Broadcast kBroadcasts[] = {{"晚安电台：写给远方的你", "broadcast-moon"},
                                 {"周末慢时光", "broadcast-sun"},
                                 {"听见心动的声音", "broadcast-wave"}};

// A picture name becomes the service address of a PNG under pictures/home, so "more" is answered
// as the URL of pictures/home/more.png.
std::string pictureURL(const std::string& name)
{
    return demoServiceURL("pictures/home/" + name + ".png");
}

// A page (from 1) of `records`; an empty list past the end.
Json recordPage(const std::vector<Json>& records, const DemoPage& page)
{
    // page.first and page.last are both given the list size; a page past the end yields an empty
    // array rather than an error.
    Json data = Json::array();
    for (size_t i = page.first(records.size()); i < page.last(records.size()); ++i) {
        data.push_back(records[i]);
    }
    return data;
}

}  // namespace

// The list of home pictures with their pixel sizes, built once on first call. The order is
// festival, more, the six subject pictures, the three game pictures and then the three broadcast
// pictures. Subject pictures come from kSubjectPictures rather than kSubjects, so a picture shared
// by several subjects appears only once.
const std::vector<DemoHomePicture>& demoHomePictures()
{
    static const std::vector<DemoHomePicture> pictures = [] {
        std::vector<DemoHomePicture> list = {{"festival", 160, 160}, {"more", 360, 360}};
        for (const char* subject : kSubjectPictures) {
            list.push_back({subject, 720, 300});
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

const std::vector<DemoNewsItem>& demoSubjectItems()
{
    // Built once on first use and kept for the life of the process; the handlers and the page
    // registration all read this same list.
    static const std::vector<DemoNewsItem> items = [] {
        std::vector<DemoNewsItem> list;
        for (size_t i = 0; i < std::size(kSubjects); ++i) {
            const Article& subject = kSubjects[i];
            DemoNewsItem item;
            item.kind = DemoNewsKind::Subject;
            item.id = kFirstSubjectId + int64_t(i);
            // The page name doubles as the HTML file name, so subject 601 is served at
            // /files/news/subject-601.html.
            item.page = "subject-" + std::to_string(item.id);
            item.title = subject.title;
            item.introduction = subject.introduction;
            item.paragraphs = {subject.introduction, "欢迎在评论里留下你的故事，每一条我们都会认真读。",
                               "精选的留言会出现在下一期的专题里。"};
            item.star = subject.star;
            item.replyTimes = subject.replyTimes;
            // Example: a star of 88 gives 88 * 9 + 40 = 832 clicks.
            item.click = subject.star * 9 + 40;
            list.push_back(std::move(item));
        }
        return list;
    }();
    return items;
}

std::string demoSubjectPictureURL(const DemoNewsItem& subject)
{
    // Because the cast is to size_t, an id below the first one wraps to a huge index. That index
    // fails the bound check, so any id outside the table gets the first subject picture.
    const size_t index = size_t(subject.id - kFirstSubjectId);
    return pictureURL(index < std::size(kSubjects) ? kSubjects[index].picture : kSubjectPictures[0]);
}

// The id and replyTimes are sent as strings, but star is sent as a number. Both counts reflect the
// world's current likes and comments, not the table's starting values. The url repeats the id as a
// query parameter after the page path.
Json demoSubjectRecord(const DemoNewsItem& subject, const DemoWorld& world)
{
    const std::string idText = std::to_string(subject.id);
    return {{"id", idText},
            {"title", subject.title},
            {"introduction", subject.introduction},
            {"img", demoSubjectPictureURL(subject)},
            {"indexImg", demoSubjectPictureURL(subject)},
            {"url", demoServiceURL("files/news/" + subject.page + ".html?id=" + idText)},
            {"star", demoLikesOf(subject, world)},
            {"replyTimes", std::to_string(demoCommentsOf(subject, world))},
            {"type", 0},
            {"click", subject.click},
            {"poMarUser", nullptr}};
}

std::string demoSubjectPageHtml(const DemoNewsItem& subject)
{
    // The title and every paragraph pass through escapeHtml; the picture URL is inserted as it is.
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escapeHtml(subject.title) +
                       "</title></head>\n<body style=\"margin:0;padding:16px;font-size:16px;color:#333333\">\n";
    html += "<img src=\"" + demoSubjectPictureURL(subject) + "\" width=\"100%\">\n";
    html += "<h2 style=\"font-size:21px;color:#222222\">" + escapeHtml(subject.title) + "</h2>\n";
    for (const auto& paragraph : subject.paragraphs) {
        html += "<p style=\"line-height:1.6\">" + escapeHtml(paragraph) + "</p>\n";
    }
    html += "</body></html>\n";
    return html;
}

const std::string& festivalGiftPageHtml()
{
    // One fixed page, built once, served on kFestivalGiftPath.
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
    // now is in milliseconds; the date is worked out in the service's local time zone.
    std::time_t seconds = std::time_t(now / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // mktime normalises an overflowing day. For example, 30 January plus 5 becomes 4 February, and
    // the fields of local are rewritten. The date printed below is therefore the normalised one
    // ("02.04").
    local.tm_mday += daysAhead;
    local.tm_hour = 12;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Setting -1 lets mktime decide whether daylight saving applies on the target day, so noon
    // stays noon.
    local.tm_isdst = -1;
    const std::time_t festival = std::mktime(&local);
    // "MM.DD" needs six bytes with its terminator, well within the buffer.
    char date[16];
    std::snprintf(date, sizeof date, "%02d.%02d", local.tm_mon + 1, local.tm_mday);
    return {{"festivalId", 7},
            {"img", pictureURL("festival")},
            {"festivalTime", int64_t(festival) * 1000},
            {"name", std::string("约会节(") + date + ")"}};
}

void installDemoHome(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setPage(kFestivalGiftPath, festivalGiftPageHtml());

    // Worked out again on each request from the current time, so the festival always lies
    // kFestivalDaysAhead days ahead.
    service.setHandler("festival/next", [](const ServiceRequest&, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", demoNextFestival(nowMilliseconds(), kFestivalDaysAhead)}};
    });

    // A fixed record: the same status, creation time and id on every call.
    service.setHandler("newsmoreimg/newsmoreimg", [](const ServiceRequest&, Json& reply) {
        reply = {{"success", 1},
                 {"code", 1},
                 {"message", ""},
                 {"data", {{"status", 1}, {"createTime", 1700000000000LL}, {"topThreadTime", 0}, {"img", pictureURL("more")}, {"id", 1}}}};
    });

    // Each page captures its own copy of the item, and its HTML is rebuilt on every request.
    for (const auto& item : demoSubjectItems()) {
        service.setPage("/files/news/" + item.page + ".html", [item] { return demoSubjectPageHtml(item); });
    }
    // An empty queryData lists every subject. Otherwise it keeps those whose title contains the
    // query as a byte substring. Matches keep table order (newest first) and are paged twenty to a
    // page.
    service.setHandler("news/dissertation", [world](const ServiceRequest& request, Json& reply) {
        const std::string query = request.parameter("queryData");
        std::vector<Json> found;
        for (const auto& subject : demoSubjectItems()) {
            if (query.empty() || subject.title.find(query) != std::string::npos) {
                found.push_back(demoSubjectRecord(subject, *world));
            }
        }
        reply = listReply(recordPage(found, demoPage(request, 20)));
    });

    service.setHandler("h5game/list", [](const ServiceRequest&, Json& reply) {
        Json data = Json::array();
        int64_t id = 1;
        // ids follow kGames order from 1, so the same game always has the same h5gameId.
        for (const auto& game : kGames) {
            data.push_back({{"name", game.name}, {"h5gameId", id++}, {"img", pictureURL(game.picture)}});
        }
        reply = listReply(std::move(data));
    });

    // Pages of ten; with three broadcasts, page 1 holds them all and later pages are empty.
    service.setHandler("broadcast/files", [](const ServiceRequest& request, Json& reply) {
        std::vector<Json> all;
        int index = 1;
        for (const auto& broadcast : kBroadcasts) {
            all.push_back({{"title", broadcast.title},
                           {"img", pictureURL(broadcast.picture)},
                           {"url", demoServiceURL("files/broadcast/" + std::to_string(index++) + ".wav")}});
        }
        reply = listReply(recordPage(all, demoPage(request, 10)));
    });
}

}  // namespace standin
