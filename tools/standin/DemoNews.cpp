/*
 * Defines the built-in news items, plus the look-ups, addresses, HTML pages and JSON records built
 * from them, and installs the like and share handlers. Item content is static. Likes and comments
 * live in DemoWorld, keyed by likeKey, so every record and reply adds the world's changes to the
 * item's starting numbers. demoNewsItem searches this list together with the column, subject and
 * impression lists, and every handler resolves ids through it. Shares are counted in the world's
 * store under the "shares" part.
 */
#include "tools/standin/DemoNews.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tools/standin/DemoColumns.h"
#include "tools/standin/DemoHome.h"
#include "tools/standin/DemoImpressions.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

namespace {

// Fields follow DemoNewsItem's order: kind, id, page, title, introduction, paragraphs, star,
// replyTimes, click, authorPomar, authorRemark, impressType. Only item 501 has impressType 10 (in
// person).
std::vector<DemoNewsItem> makeItems()
{
    using K = DemoNewsKind;
    std::vector<DemoNewsItem> items;
    items.push_back({K::SlowLife, 301, "slowlife-301", "慢下来，才看得见身边的人",
                     "周末不赶路，陪喜欢的人走一段长长的河岸。",
                     {"忙碌的一周过去，周末最好的安排，也许是什么都不安排。",
                      "沿着河岸慢慢走，说些平时来不及说的话，你会发现身边的人比想象中更有趣。",
                      "慢一点，再慢一点，好的关系需要留白。"},
                     12, 3, 240, "", "", 0});
    items.push_back({K::SlowLife, 302, "slowlife-302", "一起做饭的晚上",
                     "两个人的厨房，是最容易靠近的地方。",
                     {"洗菜、切菜、等水开，一起做饭的时间里，话题会自己冒出来。",
                      "不必做得多好吃，重要的是有人在旁边递一把勺子。"},
                     8, 1, 180, "", "", 0});
    items.push_back({K::SlowLife, 303, "slowlife-303", "有人爱就好像有人撑腰，做什么底气都会足一点",
                     "被认真喜欢的人，眼里是有光的。",
                     {"被认真喜欢着的时候，人会变得勇敢。", "那份底气不是来自对方替你做了什么，而是知道有人站在你这边。"},
                     25, 6, 512, "", "", 0});
    items.push_back({K::SlowLife, 304, "slowlife-304", "旅行是检验关系的好办法", "一次旅行，看清两个人的节奏。",
                     {"订票、找路、等车，旅行里的小事最能看出两个人是否合拍。"}, 5, 0, 96, "", "", 0});
    items.push_back({K::Interview, 201, "interview-201", "MR.Right｜在城市里种花的人", "他说，认真生活的人最迷人。",
                     {"每天下班后，他会去楼顶的小花园浇水。", "“认真对待一件小事，也就学会了认真对待一个人。”"}, 31,
                     4, 820, "100003", "园艺设计师，喜欢慢生活", 0});
    items.push_back({K::Interview, 202, "interview-202", "MS.Right｜会做甜点的律师", "理性和甜，可以同时存在。",
                     {"白天处理案件，晚上烤一炉饼干。", "她说，最好的关系是彼此都能做自己。"}, 18, 2, 615, "100004",
                     "律师，周末烘焙", 0});
    items.push_back({K::Headline, 101, "news-101", "社区读书会本周六开放报名", "这次读的是一本关于相遇的小说。",
                     {"本周六下午两点，社区读书会在活动室举行。", "欢迎带上你最喜欢的一句话。"}, 9, 2, 300, "", "", 0});
    items.push_back({K::Impression, 501, "impression-501", "印象｜爱笑的摄影师", "镜头后面的她，总在等一个好天气。",
                     {"她的相机里存满了云。", "采访中她说，想找一个愿意陪她等日落的人。"}, 14, 3, 410, "100005",
                     "摄影师，喜欢看云", 10});
    items.push_back({K::Impression, 502, "impression-502", "印象｜跑马拉松的程序员", "他把生活过成了一场长跑。",
                     {"每周三次晨跑，雷打不动。", "他说，感情也一样，需要耐心和坚持。"}, 7, 1, 233, "100006",
                     "程序员，马拉松爱好者", 0});
    return items;
}

// The key of an item's likes in the world.
std::string likeKey(const DemoNewsItem& item)
{
    // Combines the enum's integer value with the id, so Interview 201 gives "1:201". Equal ids of
    // different kinds therefore keep separate likes.
    return std::to_string(int(item.kind)) + ":" + std::to_string(item.id);
}

platform::Json authorOf(const DemoNewsItem& item, const DemoWorld& world)
{
    // When the world knows no member for authorPomar, null is returned and demoNewsRecord leaves
    // "poMarUser" out.
    const std::optional<DemoMember> member = world.member(item.authorPomar);
    if (!member) {
        return nullptr;
    }
    // The gender goes out as a number, and "message" carries the item's line under the author
    // rather than anything of the member's.
    return {{"gender", numberOrZero(member->gender)},
            {"userName", member->userName},
            {"hxKey", member->hxKey()},
            {"signature", member->signature},
            {"message", item.authorRemark},
            {"userImg", member->avatarURL()},
            {"ranking", member->ranking},
            {"pomar", member->pomar}};
}

}  // namespace

const std::vector<DemoNewsItem>& demoNewsItems()
{
    static const std::vector<DemoNewsItem> items = makeItems();
    return items;
}

const DemoNewsItem* demoNewsItem(DemoNewsKind kind, int64_t id)
{
    // Every item the service lists anywhere: the news, the columns, the subjects
    // and the impressions of the impression list (and of the home tile).
    for (const auto* items : {&demoNewsItems(), &demoColumnItems(), &demoSubjectItems(), &demoListImpressions()}) {
        for (const auto& item : *items) {
            if (item.kind == kind && item.id == id) {
                return &item;
            }
        }
    }
    return nullptr;
}

std::string demoNewsPageURL(const DemoNewsItem& item)
{
    // For example, interview 201 gives "files/news/interview-201.html?id=201" below the service
    // host.
    return demoServiceURL("files/news/" + item.page + ".html?id=" + std::to_string(item.id));
}

std::string demoNewsPictureURL(const DemoNewsItem& item)
{
    return demoServiceURL("pictures/news/" + item.page + ".png");
}

std::string demoNewsPageHtml(const DemoNewsItem& item)
{
    // Text pieces are escaped. The relative image path climbs out of files/news to reach
    // pictures/news, matching the address demoNewsPictureURL gives.
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escapeHtml(item.title) +
                       "</title></head>\n<body style=\"margin:0;padding:16px;font-size:16px;color:#333333\">\n";
    html += "<h2 style=\"font-size:21px;color:#222222\">" + escapeHtml(item.title) + "</h2>\n";
    html += "<p style=\"color:#999999;font-size:13px\">" + escapeHtml(item.introduction) + "</p>\n";
    html += "<img src=\"../../pictures/news/" + item.page + ".png\" width=\"100%\">\n";
    for (const auto& paragraph : item.paragraphs) {
        html += "<p style=\"line-height:1.6\">" + escapeHtml(paragraph) + "</p>\n";
    }
    html += "</body></html>\n";
    return html;
}

int demoLikesOf(const DemoNewsItem& item, const DemoWorld& world)
{
    // For example, item 303 starts with 25 likes; after two members add theirs, it reports 27.
    return item.star + world.addedLikes(likeKey(item));
}

bool demoLikedBy(const std::string& member, const DemoNewsItem& item, const DemoWorld& world)
{
    return world.liked(member, likeKey(item));
}

int demoCommentsOf(const DemoNewsItem& item, const DemoWorld& world)
{
    // Impressions use comment list 1 and every other kind uses 0. The item's replyTimes is passed
    // along as its starting count.
    return world.commentCount(item.kind == DemoNewsKind::Impression ? 1 : 0, item.id, item.replyTimes);
}

platform::Json demoNewsRecord(const DemoNewsItem& item, const DemoWorld& world)
{
    const int likes = demoLikesOf(item, world);
    // "star" is sent as a number while "replyTimes" is sent as a string. "type" is 1 only for
    // slow-life items.
    platform::Json record = {{"id", item.id},
                             {"title", item.title},
                             {"introduction", item.introduction},
                             {"img", demoNewsPictureURL(item)},
                             {"indexImg", demoNewsPictureURL(item)},
                             {"url", demoNewsPageURL(item)},
                             {"star", likes},
                             {"replyTimes", std::to_string(demoCommentsOf(item, world))},
                             {"click", item.click},
                             {"type", item.kind == DemoNewsKind::SlowLife ? 1 : 0}};
    platform::Json author = authorOf(item, world);
    if (!author.is_null()) {
        record["poMarUser"] = std::move(author);
    }
    return record;
}

void installDemoNews(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    // Shared by both like endpoints; the kind chooses which items the id is looked up among.
    auto like = [world](DemoNewsKind kind, const std::string& id, const ServiceRequest& request,
                        platform::Json& reply) {
        // A non-numeric id becomes 0, which matches no built-in item.
        const DemoNewsItem* item = demoNewsItem(kind, numberOrZero(id));
        // A headline id that is not found is retried as an interview, then a slow-life item, then
        // a subject; for example, "news/star" with id 303 likes slow-life 303. Impressions are not
        // tried.
        if (!item && kind == DemoNewsKind::Headline) {
            // "news/star" likes every kind of article.
            for (DemoNewsKind other : {DemoNewsKind::Interview, DemoNewsKind::SlowLife, DemoNewsKind::Subject}) {
                if ((item = demoNewsItem(other, numberOrZero(id)))) {
                    break;
                }
            }
        }
        if (!item) {
            refuse(reply, "内容不存在");
            return;
        }
        // An empty string from world->like means the like was recorded; anything else is sent back
        // as the refusal.
        if (const std::string refusal = world->like(world->memberOf(request), likeKey(*item)); !refusal.empty()) {
            refuse(reply, refusal);
            return;
        }
        // The reply carries the new total, starting likes included.
        succeed(reply, {{"star", demoLikesOf(*item, *world)}}, "点赞成功");
    };
    service.setMemberHandler("news/star", [like](const ServiceRequest& request, platform::Json& reply) {
        like(DemoNewsKind::Headline, request.parameter("id"), request, reply);
    });
    service.setMemberHandler("impressApi/star", [like](const ServiceRequest& request, platform::Json& reply) {
        like(DemoNewsKind::Impression, request.parameter("impressEditId"), request, reply);
    });
    service.setMemberHandler("share/out", [world](const ServiceRequest& request, platform::Json& reply) {
        // A missing or non-numeric shareType reads as 0 and is refused like any value other than
        // 1.
        if (number(request.parameter("shareType"), 0) != 1) {
            refuse(reply, kDemoShareTypeWrong);
            return;
        }
        const int64_t shareWith = number(request.parameter("shareWith"), 0);
        if (shareWith < 1 || shareWith > 5) {
            refuse(reply, kDemoShareTargetWrong);
            return;
        }
        // The report names the item by its id alone, whatever its kind.
        const int64_t typeId = number(request.parameter("typeId"), 0);
        // Unlike the like fallback, this check includes impressions: an id found under any of the
        // five kinds is accepted.
        const DemoNewsKind kinds[] = {DemoNewsKind::Headline, DemoNewsKind::Interview, DemoNewsKind::SlowLife,
                                      DemoNewsKind::Impression, DemoNewsKind::Subject};
        if (std::none_of(std::begin(kinds), std::end(kinds),
                         [typeId](DemoNewsKind kind) { return demoNewsItem(kind, typeId) != nullptr; })) {
            refuse(reply, "内容不存在");
            return;
        }
        // One row per member, item and target; for example member "10086" sharing item 201 to
        // target 3 gives "10086:201:3".
        const std::string id = request.member + ":" + std::to_string(typeId) + ":" + std::to_string(shareWith);
        const auto kept = world->store()->row("shares", id);
        // The first share finds no row and stores times 1; each later one stores the previous
        // count plus one and refreshes the time.
        const int64_t times = kept ? int64Member(*kept, "times") : 0;
        world->store()->put("shares", id,
                            {{"typeId", typeId},
                             {"shareWith", shareWith},
                             {"times", times + 1},
                             {"time", nowMilliseconds()}});
        succeed(reply, nullptr);
    });
}

}  // namespace standin
