/*
 * Builds, keeps and lists the demo forum's topics: on install it loads the topics kept in the
 * world's store, or generates 64 when none are kept, and answers three list requests from that one
 * shared vector under the store's mutex. Each handler picks topics, orders them with
 * sortDemoTopics where asked, cuts a page and turns each topic into a record with demoTopicRecord,
 * whose author fields depend on the viewer. A reloader registered with the world reruns the same
 * load under the mutex, so handlers never see a half-loaded vector.
 */
#include "tools/standin/DemoForum.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

struct TopicText {
    int64_t forumType;
    const char* title;
    const char* content;
};

// Titles and texts by section; the list runs through them in turn.
const TopicText kTopicTexts[] = {
    {10, "异地三年，终于见面了[:D]", "从杭州到成都两千公里，每个周五晚上的火车票都攒在一个盒子里。今天他说不用再攒了。"},
    {11, "第一次牵手是什么感觉", "电影散场的时候人很多，他突然拉住我的手说怕走散，其实出口就在前面。"},
    {12, "第一次约会去哪里比较好？", "想约喜欢的女生出去，看电影太普通，吃饭又怕冷场，大家有什么推荐吗？"},
    {13, "今天换了新发型[:p]", "理发师说短发显精神，朋友们说像换了个人，你们觉得呢？"},
    {14, "直播：今晚在江边等日落", "风有点大，带了两杯热奶茶，等一个人也等一场日落。"},
    {10, "你的月亮我的心", "晚上十点的电话，总要聊到一个人先睡着。"},
    {11, "被夸可爱的时候怎么回", "他说我生气的样子很可爱，我就更生气了[):]"},
    {12, "约会穿搭求建议", "周末去美术馆，穿裙子还是裤子？第一次见面，不想太隆重也不想太随便。"},
    {13, "晒晒周末做的蛋糕", "第一次做戚风没有塌，奶油有点化了，但是味道不错。"},
    {14, "恋爱直播间：第100天", "一百天，没有惊天动地，只是每天都想和你说晚安。"},
    {1, "小区门口新开了面馆", "牛肉面十八块，汤很浓，老板是兰州人，推荐加个蛋。"},
    {2, "周一早高峰的地铁", "二号线挤到怀疑人生，大家都几点出门？"},
    {3, "周六西湖骑行，一起吗", "早上八点断桥集合，骑到杨公堤再折回来，约二十公里。"},
    {4, "随手拍：雨后的街道", "下班路上的积水倒映着路灯，停下来拍了几张。"},
    {5, "今天的冷笑话", "为什么海是蓝的？因为鱼在水里吐泡泡，blue blue blue。"},
    {6, "断章", "你站在桥上看风景，看风景的人在楼上看你。"},
    {7, "找对象：喜欢爬山的来", "本人程序员，周末爱爬山，希望找个能一起看日出的人。"},
    {8, "阳台上的多肉开花了", "养了两年，第一次看到它开花，小小的黄色。"},
    {9, "最近在追的剧", "一口气看了十集，男主的台词太好哭了，求同好。"},
    {15, "单身福利：周末读书会", "每周六下午在城西书店，这周读《小王子》，欢迎新朋友。"},
};

// How a page of the list is cut: page from 1, size from 1.
std::vector<const DemoTopic*> topicPage(const std::vector<const DemoTopic*>& all, const DemoPage& page)
{
    // Copies the pointers between the bounds that DemoPage computes for this list length, so the
    // page holds the same topics the full list has at those positions.
    return {all.begin() + std::ptrdiff_t(page.first(all.size())), all.begin() + std::ptrdiff_t(page.last(all.size()))};
}

Json topicListReply(const std::vector<const DemoTopic*>& topics, const DemoWorld& world, const std::string& viewer)
{
    Json data = Json::array();
    for (const auto* topic : topics) {
        data.push_back(demoTopicRecord(*topic, world, viewer));
    }
    return listReply(std::move(data));
}

constexpr const char* kTopicPart = "topics";

// The topics the forum starts with, numbered up to the first id of a published one.
constexpr int kMadeTopics = 64;
// With kDemoFirstPublishedTopicId at 1065 this is 1001, so the generated topics take ids 1001 to
// 1064 and never meet a published id.
constexpr int64_t kFirstMadeTopicId = kDemoFirstPublishedTopicId - kMadeTopics;

}  // namespace

void DemoForumStore::keep(const DemoTopic& topic) const
{
    // The row key is the decimal id, so keeping a topic again overwrites its earlier row instead
    // of adding a second one.
    store->put(kTopicPart, std::to_string(topic.id), demoTopicToJson(topic));
}

void DemoForumStore::forget(int64_t id) const
{
    store->erase(kTopicPart, std::to_string(id));
}

Json demoTopicToJson(const DemoTopic& topic)
{
    Json uploaded = Json::array();
    for (const auto& picture : topic.uploaded) {
        uploaded.push_back({{"url", picture.url}, {"width", picture.width}, {"height", picture.height}});
    }
    return {{"id", topic.id},
            {"forumType", topic.forumType},
            {"title", topic.title},
            {"content", topic.content},
            {"pictures", topic.pictures},
            {"uploaded", std::move(uploaded)},
            {"pomar", topic.pomar},
            {"anonymous", topic.anonymous},
            {"replyTimes", topic.replyTimes},
            {"nice", topic.nice},
            {"createTime", topic.createTime},
            {"updateTime", topic.updateTime},
            {"recommendStage", topic.recommendStage}};
}

bool demoTopicFromJson(const Json& kept, DemoTopic& topic)
{
    // Resetting first means no field from an earlier topic survives a rejected or partial row.
    topic = DemoTopic();
    topic.id = int64Member(kept, "id", -1);
    topic.pomar = textMember(kept, "pomar");
    // A row without a usable id or author is refused, and the topic stays default.
    if (topic.id < 0 || topic.pomar.empty()) {
        return false;
    }
    topic.forumType = int64Member(kept, "forumType");
    topic.title = textMember(kept, "title");
    topic.content = textMember(kept, "content");
    if (auto pictures = kept.find("pictures"); pictures != kept.end() && pictures->is_array()) {
        for (const auto& index : *pictures) {
            // Picture indexes outside the current picture table are dropped, so demoTopicRecord
            // never meets a kept index past the table's end.
            if (index.is_number_unsigned() && index.get<size_t>() < demoForumPictures().size()) {
                topic.pictures.push_back(index.get<size_t>());
            }
        }
    }
    if (auto uploaded = kept.find("uploaded"); uploaded != kept.end() && uploaded->is_array()) {
        for (const auto& picture : *uploaded) {
            // Uploaded entries without an address are skipped; their sizes fall back to 0 when
            // missing.
            if (!textMember(picture, "url").empty()) {
                topic.uploaded.push_back({textMember(picture, "url"), int(int64Member(picture, "width")),
                                          int(int64Member(picture, "height"))});
            }
        }
    }
    topic.anonymous = boolMember(kept, "anonymous");
    topic.replyTimes = int(int64Member(kept, "replyTimes"));
    topic.nice = int(int64Member(kept, "nice"));
    topic.createTime = int64Member(kept, "createTime");
    // A row without "updateTime" takes its creation time, so sorting by update still has a value.
    topic.updateTime = int64Member(kept, "updateTime", topic.createTime);
    topic.recommendStage = int(int64Member(kept, "recommendStage"));
    return true;
}

void sortDemoTopics(std::vector<const DemoTopic*>& topics, int64_t sort)
{
    auto key = [sort](const DemoTopic* t) -> int64_t {
        switch (sort) {
        case 1:
            return t->updateTime;
        case 3:
            return t->replyTimes;
        case 4:
            return t->nice;
        default:
            return t->createTime;
        }
    };
    std::stable_sort(topics.begin(), topics.end(), [&](const DemoTopic* a, const DemoTopic* b) {
        // Orders by key in descending order, with ties going to the higher id. For example, with
        // sort 3 and two topics both at 5 replies, id 1010 comes before id 1003.
        return key(a) != key(b) ? key(a) > key(b) : a->id > b->id;
    });
}

platform::Json demoTopicPageReply(const std::vector<const DemoTopic*>& topics, const DemoPage& page,
                                  const DemoWorld& world, const std::string& viewer)
{
    return topicListReply(topicPage(topics, page), world, viewer);
}

const std::vector<DemoForumPicture>& demoForumPictures()
{
    static const std::vector<DemoForumPicture> pictures = {
        {"lake", 480, 360},    {"sunset", 540, 360},   {"street", 360, 480}, {"cake", 420, 420},
        {"mountain", 600, 336}, {"flowers", 360, 540}, {"river", 480, 300}, {"night", 400, 400},
        {"station", 540, 420}, {"books", 420, 540},    {"bridge", 600, 384}, {"cat", 384, 480},
    };
    return pictures;
}

std::vector<DemoTopic> makeDemoTopics(int64_t now)
{
    std::vector<DemoTopic> topics;
    const auto& members = demoMembers();
    const size_t pictureKinds = demoForumPictures().size();
    for (int i = 0; i < kMadeTopics; ++i) {
        const TopicText& text = kTopicTexts[size_t(i) % std::size(kTopicTexts)];
        DemoTopic topic;
        // For i = 0 this gives 1064 and for i = 63 it gives 1001, matching the newest-first order
        // of the vector.
        topic.id = kFirstMadeTopicId + kMadeTopics - 1 - i;  // the newest topic has the highest id
        topic.forumType = text.forumType;
        // The first 20 topics use the plain title; later rounds add a round number. For i = 20..39
        // that number is 2, for 40..59 it is 3, and for 60..63 it is 4.
        topic.title = i < int(std::size(kTopicTexts)) ? text.title : std::string(text.title) + "（" + std::to_string(i / 20 + 1) + "）";
        topic.content = text.content;
        // Because 5 and 7 share no factor, any seven consecutive topics cover every count once. i
        // = 0..6 gives 3, 1, 6, 4, 2, 0, 5.
        const int pictureCount = (i * 5 + 3) % 7;  // 0..6 pictures, every count in turn
        for (int p = 0; p < pictureCount; ++p) {
            // Picture indexes start at the topic's own number and wrap around the table, so
            // neighbouring topics show overlapping but shifted pictures.
            topic.pictures.push_back(size_t(i + p) % pictureKinds);
        }
        // The last demo member writes nothing: the member without topics.
        topic.pomar = members[size_t(i) % (members.size() - 1)].pomar;
        // Topics 4, 10, 16 and so on are anonymous.
        topic.anonymous = i % 6 == 4;
        topic.replyTimes = (i * 7) % 23;
        topic.nice = (i * 11) % 37;
        // One topic every 50 minutes back from now.
        topic.createTime = now - int64_t(i) * 50 * 60 * 1000 - 5 * 60 * 1000;
        // The update is placed one minute per reply after creation. A topic with 7 replies is
        // updated 7 minutes after it is posted.
        topic.updateTime = topic.createTime + int64_t(topic.replyTimes) * 60 * 1000;
        // i % 3 equal to 0 gives stage 1, 1 gives stage 2, and 2 leaves the topic unpicked.
        topic.recommendStage = i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 0;
        topics.push_back(std::move(topic));
    }
    return topics;
}

bool demoAuthorHidden(const DemoTopic& topic, const std::string& pomar, const std::string& viewer)
{
    // Hidden only when the topic is anonymous, the poster is the topic's author, and the viewer is
    // absent or someone else.
    return topic.anonymous && pomar == topic.pomar && (viewer.empty() || viewer != topic.pomar);
}

Json demoTopicRecord(const DemoTopic& topic, const DemoWorld& world, const std::string& viewer)
{
    Json imgs = Json::array();
    const auto& pictures = demoForumPictures();
    for (size_t index : topic.pictures) {
        // The modulus keeps the lookup inside the table even for an index that was not checked on
        // load.
        const auto& picture = pictures[index % pictures.size()];
        imgs.push_back({{"originalImg", demoServiceURL("pictures/forum/" + picture.name + ".png")},
                        {"miniImg", demoServiceURL("pictures/forum/mini/" + picture.name + ".png")},
                        {"width", picture.width},
                        {"height", picture.height}});
    }
    for (const auto& picture : topic.uploaded) {
        imgs.push_back({{"originalImg", picture.url},
                        {"miniImg", picture.url},
                        {"width", picture.width},
                        {"height", picture.height}});
    }
    // An anonymous topic is its author's alone to know as hers.
    const bool authorShown = !demoAuthorHidden(topic, topic.pomar, viewer);
    // The author is looked up in the world at each call, so a renamed member shows the new name.
    const std::optional<DemoMember> author = world.member(topic.pomar);
    // The small form of the first picture: the card picture of the home tab's strip.
    const std::string firstPicture = imgs.empty() ? "" : imgs[0]["miniImg"].get<std::string>();
    Json record = {{"id", topic.id},
                   {"anonymous", topic.anonymous ? 1 : 0},
                   {"top", 0},
                   {"topTime", 0},
                   {"title", topic.title},
                   {"content", topic.content},
                   {"recommend", topic.recommendStage != 0 ? 1 : 0},
                   {"imgs", imgs},
                   {"forumType", topic.forumType},
                   {"replyTimes", std::to_string(topic.replyTimes)},
                   {"img", firstPicture},
                   {"userId", author && authorShown ? number(author->pomar, 0) : 0},
                   {"createTime", topic.createTime},
                   {"frList", ""},
                   {"userName", topic.anonymous || !author ? kDemoAnonymousName : author->userName},
                   {"headImg", topic.anonymous || !author ? "" : author->avatarURL()},
                   {"pomar", authorShown ? topic.pomar : ""},
                   {"nice", topic.nice},
                   {"indexImg", firstPicture},
                   {"phone", "iPhone"}};
    return record;
}

std::shared_ptr<DemoForumStore> installDemoForum(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    auto forum = std::make_shared<DemoForumStore>();
    forum->world = world;
    forum->store = world->store();
    auto load = [](DemoForumStore& forum) {
        forum.topics = loadKeptItems<DemoTopic>(
            *forum.store, kTopicPart, [] { return makeDemoTopics(nowMilliseconds()); }, demoTopicToJson,
            demoTopicFromJson);
        // Starting from the highest generated id keeps the counter above 1064 even when every kept
        // topic has been deleted.
        int64_t highest = kFirstMadeTopicId + kMadeTopics - 1;
        for (const auto& topic : forum.topics) {
            highest = std::max(highest, topic.id);
        }
        forum.topicIds.load(*forum.store, highest);
    };
    // The first load runs without the lock because no handler has been registered yet.
    load(*forum);
    DemoWorld::ShownUploads shown;
    for (const auto& topic : forum->topics) {
        // Every topic gets a holder entry, even one with no uploads, so the world learns the
        // complete set of holders at start.
        shown.push_back({demoTopicHolder(topic.id), {}});
        for (const auto& picture : topic.uploaded) {
            shown.back().second.push_back(picture.url);
        }
    }
    world->showsAtStart(shown);
    // The weak pointer lets the forum be freed although the world still holds the reloader; after
    // that the reloader does nothing.
    world->addReloader([load, weak = std::weak_ptr<DemoForumStore>(forum)] {
        if (auto forum = weak.lock()) {
            std::lock_guard lock(forum->mutex);
            load(*forum);
        }
    });

    service.setHandler("forum/recommend/withIndexImg", [forum](const ServiceRequest& request, Json& reply) {
        // Only 2 selects the second stage; any other value, or none, selects stage 1.
        const int64_t stage = number(request.parameter("emotionStage"), 1) == 2 ? 2 : 1;
        std::lock_guard lock(forum->mutex);
        std::vector<const DemoTopic*> picked;
        for (const auto& topic : forum->topics) {
            if (topic.recommendStage == stage) {
                picked.push_back(&topic);
            }
        }
        // Only hand-picked topics of the chosen stage are paged, in the stored newest-first order
        // with no re-sort.
        const auto page = topicPage(picked, demoPage(request, 12));
        reply = topicListReply(page, *forum->world, requester(request));
    });

    service.setHandler("forum/allTypeList", [forum](const ServiceRequest& request, Json& reply) {
        // "10,11,12" lists sections; empty or "0" stands for all of them.
        std::vector<int64_t> sections;
        for (const auto& item : request.list("forumType")) {
            const int64_t section = number(item, -1);
            // "0", negative and unparsable items are dropped, so a list made only of them leaves
            // the filter empty and every section matches.
            if (section > 0) {
                sections.push_back(section);
            }
        }
        std::lock_guard lock(forum->mutex);
        std::vector<const DemoTopic*> chosen;
        for (const auto& topic : forum->topics) {
            if (sections.empty() || std::find(sections.begin(), sections.end(), topic.forumType) != sections.end()) {
                chosen.push_back(&topic);
            }
        }
        // The default 2 falls to the posting-time branch of sortDemoTopics.
        sortDemoTopics(chosen, number(request.parameter("sort"), 2));
        const auto page = topicPage(chosen, demoPage(request, 20));
        reply = topicListReply(page, *forum->world, requester(request));
    });

    // The carousel of the older section grid: the most liked topics of the
    // older sections that have pictures, each shown by its first picture in full.
    service.setHandler("forum/recommend", [forum](const ServiceRequest& request, Json& reply) {
        std::lock_guard lock(forum->mutex);
        std::vector<const DemoTopic*> chosen;
        for (const auto& topic : forum->topics) {
            // Only made pictures count here; a topic with uploads alone is left out.
            if (topic.forumType >= 1 && topic.forumType <= 9 && !topic.pictures.empty()) {
                chosen.push_back(&topic);
            }
        }
        sortDemoTopics(chosen, 4);
        // Keeps the four most liked topics, or fewer if fewer qualify.
        chosen.resize(std::min<size_t>(chosen.size(), 4));
        reply = topicListReply(chosen, *forum->world, requester(request));
        for (auto& record : reply["data"]) {
            // Safe to index because every chosen topic has at least one made picture, so "imgs" is
            // never empty. The card then shows the full picture instead of the small one.
            record["img"] = record["imgs"][0]["originalImg"];
        }
    });
    return forum;
}

}  // namespace standin
