/*
 * Builds a demo list of impressions from two fixed tables of people, six women and six men, cycled
 * to fill 47 items for each gender, and serves it through "impressApi/news/mergeList", with each
 * item's page registered under "/files/news/". An item's id picks its person (personOf), and its
 * id with its gender picks its picture (picturePage). recordOf joins these with the likes and
 * comments kept in DemoWorld and, when the person's name matches a demo member, with that member's
 * current facts. "impressApi/add" checks every field in applicationRefusal before anything is
 * stored, and "impressApi/applyStatus" reports states 0 to 3.
 */
#include "tools/standin/DemoImpressions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tools/standin/DemoEditors.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoTextBounds.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

namespace {

using platform::Json;

// The fixed facts of one person behind impressions; recordOf sends the age and the occupation as
// strings, and an empty occupation is sent as it is.
struct Person {
    const char* name;
    const char* age;
    const char* occupation;  // empty: not told
    const char* title;
    const char* introduction;
    const char* remark;
};

// Women are cycled by index: the woman item at id 601 + i tells of entry i % 6, so the first entry
// returns at ids 607, 613 and so on.
const Person kWomen[] = {
    {"苏晴", "27", "建筑设计师", "印象｜喜欢老房子的设计师",
     "她会在周末穿过半个城市，只为看一栋百年老宅的窗花。她说，好的房子和好的人一样，经得起慢慢看。", "老房子和晴天"},
    {"许安然", "29", "护士", "印象｜夜班之后的早餐",
     "值完夜班，她最喜欢街角那家豆浆店。她希望另一半能陪她在清晨的街上走一走，听她讲医院里暖心的小事。", "夜班之后的早餐最好吃"},
    {"林小月", "26", "产品经理", "印象｜爱骑车的产品经理", "西湖边的风、路口的红绿灯和一份热乎乎的煎饼，是她周末的全部仪式感。",
     "周末喜欢去西湖边骑车"},
    {"陈思", "30", "", "印象｜会做面包的姑娘",
     "烤箱的定时器一响，整间屋子都是麦香。她把第一块面包留给邻居，把最后一块留给还没遇见的人。", "面包和猫"},
    {"赵一诺", "25", "小学老师", "印象｜讲故事的老师", "孩子们最喜欢她的睡前故事。她说自己也在等一个愿意听她讲完所有故事的人。",
     "讲故事的人"},
    {"周雨", "28", "摄影师", "印象｜追云的人",
     "她的相机里存着三百多张云。采访中她笑着说，云每天都不一样，就像生活，总值得抬头看一看。下雨天她会泡一壶茶，把照片一张张整理好。",
     "天气好就出门"},
};

// Men are cycled the same way from id 701: id 713 has index 12, and 12 % 6 picks the first entry.
const Person kMen[] = {
    {"周知远", "30", "软件工程师", "印象｜江边跑步的工程师",
     "代码写累了，他就去江边跑五公里。他说跑步和生活一样，不求快，只求一直在路上。", "代码写累了就去江边跑步"},
    {"陈默", "32", "中学教师", "印象｜教历史的篮球队长", "白天讲朝代更替，傍晚在球场上投三分。学生们说，陈老师的课和他的球一样准。",
     "教书，也在学着生活"},
    {"王一帆", "29", "摄影师", "印象｜在路上的人",
     "他开着一辆旧车走过二十个省。问他最喜欢哪里，他说是下一个地方，最好有人一起去。", "在路上，也在等一个人"},
    {"李然", "31", "", "印象｜会修自行车的建筑师",
     "周末他会在小区门口帮邻居修车，一修就是一下午。他说，耐心是最好的浪漫。", "耐心是最好的浪漫"},
    {"何川", "27", "厨师", "印象｜一碗热汤", "一碗热汤，是他表达关心的方式。他希望未来的家里，厨房的灯总是亮着。", "厨房的灯"},
    {"孙阳", "28", "医生", "印象｜爱爬山的医生",
     "值完夜班，他喜欢去爬一座小山，看城市醒来。他说山顶的风让人学会放下，也让人更想珍惜身边的人。", "山顶的风"},
};

// Nine page names of demo items whose pictures the impressions show; picturePage picks one by
// index modulo 9.
const char* const kImpressionPictures[] = {"impression-501", "impression-502", "interview-201",
                                           "interview-202",  "slowlife-301",   "slowlife-302",
                                           "slowlife-303",   "slowlife-304",   "news-101"};


// Appends kDemoImpressionsPerGender items with consecutive ids from firstId, and every counter
// comes from the index alone, so each run gives the same list. For example, i = 7 gives the second
// person, a title ending "（8）", star 10, replyTimes 2, click 169 and impressType 1; impressType is
// 10 only when i is a multiple of 3.
template <size_t N>
void addPeople(std::vector<DemoNewsItem>& items, int64_t firstId, const Person (&people)[N], bool women)
{
    for (int i = 0; i < kDemoImpressionsPerGender; ++i) {
        const Person& person = people[size_t(i) % N];
        DemoNewsItem item;
        item.kind = DemoNewsKind::Impression;
        item.id = firstId + i;
        item.page = "impression-" + std::to_string(item.id);
        item.title = std::string(person.title) + "（" + std::to_string(i + 1) + "）";
        item.introduction = person.introduction;
        item.paragraphs = {person.introduction, std::string(person.name) + "的故事，还在继续。"};
        item.star = 3 + i % 9;
        item.replyTimes = i % 5;
        item.click = 120 + i * 7;
        item.authorRemark = person.remark;
        item.impressType = i % 3 == 0 ? 10 : 1;
        // authorPomar carries the gender, "2" for women and "1" for men: mergeList filters on it,
        // and picturePage and recordOf read it back.
        item.authorPomar = women ? "2" : "1";
        items.push_back(std::move(item));
    }
}

// Finds the Person from the id alone: ids below 701 count as women from 601, the rest as men from
// 701, and the modulo repeats addPeople's i % N, so the entry that built the item comes back.
const Person& personOf(const DemoNewsItem& item)
{
    const bool women = item.id < 701;
    const size_t index = size_t(item.id - (women ? 601 : 701));
    return women ? kWomen[index % std::size(kWomen)] : kMen[index % std::size(kMen)];
}

// The demo item picture an impression shows (its card and its page).
std::string picturePage(const DemoNewsItem& item)
{
    const bool women = item.authorPomar == "2";
    // Men are shifted by 4 so that the first man and the first woman differ: id 601 gives index 0
    // and "impression-501", id 701 gives index 4 and "slowlife-301", and id 610 gives 9 % 9 = 0
    // again.
    const int64_t index = item.id - (women ? 601 : 701) + (women ? 0 : 4);
    return kImpressionPictures[size_t(index) % std::size(kImpressionPictures)];
}

// `viewer`: the member the record is sent to, whose like it shows.
Json recordOf(const DemoNewsItem& item, const DemoWorld& world, const std::string& viewer)
{
    // star and replyTimes are taken from demoLikesOf and demoCommentsOf with the world, not read
    // straight off the item, so likes and comments added through the world show up in the list.
    const Person& person = personOf(item);
    const bool women = item.authorPomar == "2";
    // Gives the pomar sent when no demo member matches: 300000 + index for women and 400000 +
    // index for men, so id 605 gives "300004" and id 702 gives "400001".
    const int64_t index = item.id - (women ? 601 : 701);
    Json record = {{"impressEditId", std::to_string(item.id)},
            {"title", item.title},
            {"introduction", item.introduction},
            {"img", [&] {
                 // A temporary item that carries only the picture page yields the URL; userImg
                 // below is built the same way, so the two URLs are equal.
                 DemoNewsItem source;
                 source.page = picturePage(item);
                 return demoNewsPictureURL(source);
             }()},
            {"url", demoNewsPageURL(item)},
            // The home strip's tiles show the member by this picture.
            {"userImg", [&] {
                 DemoNewsItem source;
                 source.page = picturePage(item);
                 return demoNewsPictureURL(source);
             }()},
            {"star", std::to_string(demoLikesOf(item, world))},
            {"isLike", demoLikedBy(viewer, item, world)},
            {"replyTimes", std::to_string(demoCommentsOf(item, world))},
            {"click", item.click},
            {"impressType", item.impressType},
            {"remark", item.authorRemark},
            {"userName", person.name},
            {"userAge", person.age},
            {"occupation", person.occupation},
            {"pomar", std::to_string((women ? 300000 : 400000) + index)},
            {"reporter", women ? 2 : 1},
            {"source", 1},
            {"status", 1}};
    // An impression of a demo member shows the member as the member is now.
    if (const auto member = world.member(demoImpressionMember(item))) {
        // Replaces the table's facts and the computed pomar, and adds hxKey, which records of
        // people who are not demo members never carry.
        record["userName"] = member->userName;
        record["userAge"] = member->age;
        record["occupation"] = member->occupation;
        record["pomar"] = member->pomar;
        record["hxKey"] = member->hxKey();
    }
    return record;
}

}  // namespace

// Returns "" unless the item is an impression with an id from 601 to 747. Otherwise it returns the
// pomar of the first demo member whose userName equals the table person's name, so ids 701 and
// 707, which share a table entry, map to the same member.
std::string demoImpressionMember(const DemoNewsItem& item)
{
    if (item.kind != DemoNewsKind::Impression || item.id < 601 || item.id >= 701 + kDemoImpressionsPerGender) {
        return {};
    }
    const std::string name = personOf(item).name;
    for (const auto& member : demoMembers()) {
        if (member.userName == name) {
            return member.pomar;
        }
    }
    return {};
}

const std::vector<DemoNewsItem>& demoListImpressions()
{
    // Built once, on the first call, and kept for the program's life, with 94 items: women 601–647
    // and then men 701–747. mergeList's pointers into it stay valid because it never changes.
    static const std::vector<DemoNewsItem> items = [] {
        std::vector<DemoNewsItem> all;
        addPeople(all, 601, kWomen, true);
        addPeople(all, 701, kMen, false);
        return all;
    }();
    return items;
}

void installDemoImpressions(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    for (const auto& item : demoListImpressions()) {
        // The page shows the picture the list shows.
        DemoNewsItem shown = item;
        shown.page = picturePage(item);
        // The route keeps the item's own name "impression-<id>"; only the copy captured by value
        // has its page swapped.
        service.setPage("/files/news/" + item.page + ".html", [shown] { return demoNewsPageHtml(shown); });
    }
    service.setHandler("impressApi/news/mergeList", [world](const ServiceRequest& request, Json& reply) {
        // Any gender other than exactly "2", including a missing one, lists men.
        const std::string gender = request.parameter("gender") == "2" ? "2" : "1";
        // With pages of 20, the 47 items of one gender fill pages of 20, 20 and 7.
        const DemoPage page = demoPage(request, 20);
        // The viewer matters only for isLike.
        const std::string viewer = world->memberOf(request);
        std::vector<const DemoNewsItem*> listed;
        for (const auto& item : demoListImpressions()) {
            if (item.authorPomar == gender) {
                listed.push_back(&item);
            }
        }
        Json data = Json::array();
        // first and last are taken against the filtered count for the gender, not the 94 items of
        // the whole list.
        for (size_t i = page.first(listed.size()); i < page.last(listed.size()); ++i) {
            data.push_back(recordOf(*listed[i], *world, viewer));
        }
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::move(data)}};
    });
    // Registered as a member handler, unlike the list, because the state belongs to the requester.
    service.setMemberHandler("impressApi/applyStatus", [world](const ServiceRequest& request, Json& reply) {
        reply = demoApplicationStateReply(requester(request), *world);
    });
}

namespace {

// Whether `text` is a date "yyyy-MM-dd" of a day that exists, as the
// questionnaire's birth-date step sends it.
bool isQuestionnaireDate(const std::string& text)
{
    return demoDateExists(text, '-');
}

// The refusal of a personality answer, sent as its question, "#_#" and the answer ("" none).
std::string questRefusal(const std::string& quest)
{
    // Splits at the first "#_#": "爱好#_#跑步" gives the question "爱好" and the answer "跑步", and text
    // without the mark is all answer with an empty question. The question is checked first, so its
    // refusal wins when both fail.
    const size_t mark = quest.find("#_#");
    const std::string question = mark == std::string::npos ? std::string() : quest.substr(0, mark);
    const std::string answer = mark == std::string::npos ? quest : quest.substr(mark + 3);
    if (const char* refusal = demoTextRefusal(question, kDemoQuestionBound)) {
        return refusal;
    }
    const char* refusal = demoTextRefusal(answer, kDemoAnswerBound);
    return refusal ? std::string(refusal) : std::string();
}

// The refusal of an application's fields ("" none); what the service keeps
// of it (the questionnaire's fields, each within its bound, and nothing
// else) in `application`, its photos in `photos`.
std::string applicationRefusal(const ServiceRequest& request, const DemoWorld& world, Json& application,
                               std::vector<std::string>& photos)
{
    // The order of checks decides which refusal is sent: the name, whether any photo is given, the
    // ownership of each photo, their count, the texts, the birthday, the measures, then the five
    // answers. An empty name is refused before its bound is checked.
    const std::string name = request.parameter("userName");
    if (name.empty()) {
        return "请填写你的名字";
    }
    if (request.parameter("imgs").empty()) {
        return "请上传照片";
    }
    // photos grows during the check, so after a refusal it may hold part of the list. Ownership is
    // checked before the count, so 13 photos with one foreign one are refused as not owned.
    for (const auto& url : request.list("imgs")) {
        if (!world.uploadOf(requester(request), url)) {
            return kDemoNotOwnUpload;
        }
        photos.push_back(url);
    }
    if (photos.size() > kDemoApplicationPhotos) {
        return kDemoApplicationPhotosTooMany;
    }
    const std::pair<const char*, DemoTextBound> texts[] = {
        {"userName", kDemoApplicantNameBound},
        {"nowHome", kDemoPlaceBound},
        {"familyHome", kDemoPlaceBound},
        {"occupation", kDemoAnswerBound},
    };
    for (const auto& [field, bound] : texts) {
        if (const char* refusal = demoTextRefusal(request.parameter(field), bound)) {
            return refusal;
        }
        // Only fields that passed a check are copied, so other parameters never reach the kept
        // application.
        application[field] = request.parameter(field);
    }
    const std::string birthday = request.parameter("birthday");
    // An empty birthday passes and is kept as "".
    if (!birthday.empty() && !isQuestionnaireDate(birthday)) {
        return "生日格式不正确";
    }
    application["birthday"] = birthday;
    for (const char* field : {"weight", "height"}) {
        // A missing weight or height is left out of the application, unlike a missing birthday.
        if (request.parameter(field).empty()) {
            continue;
        }
        // -1 lies outside the range, so a value that number falls back on is refused; 0 and 999
        // themselves pass.
        const int64_t value = number(request.parameter(field), -1);
        if (value < 0 || value > kDemoBodyMeasureLimit) {
            return kDemoBodyMeasureWrong;
        }
        application[field] = value;
    }
    for (int i = 1; i <= 5; ++i) {
        const std::string field = "quest" + std::to_string(i);
        if (std::string refusal = questRefusal(request.parameter(field)); !refusal.empty()) {
            return refusal;
        }
        // Each answer is kept exactly as sent, "#_#" mark included.
        application[field] = request.parameter(field);
    }
    // open is 1 unless it is exactly "0".
    application["open"] = request.parameter("open") == "0" ? 0 : 1;
    application["imgs"] = photos;
    return {};
}

}  // namespace

void installDemoImpressionApplication(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setMemberHandler("impressApi/add", [world](const ServiceRequest& request, Json& reply) {
        const std::string member = requester(request);
        Json application = Json::object();
        std::vector<std::string> photos;
        // On a refusal the partly filled application and photos are dropped, and nothing reaches
        // the world.
        if (std::string refusal = applicationRefusal(request, *world, application, photos); !refusal.empty()) {
            refuse(reply, refusal);
            return;
        }
        // An application sent again takes the place of the one before, and of its photos.
        if (!world->replaceUploads("impression:" + member, photos) ||
            !world->keepImpressionApplication(member, application)) {
            // replaceUploads runs first; when it fails, keepImpressionApplication is not called.
            refuse(reply, StandinService::kNotKeptMessage);
            return;
        }
        reply = {{"success", 1}, {"code", 1}, {"message", "申请已提交"}, {"data", nullptr}};
    });
}

}  // namespace standin

namespace standin {

int64_t demoApplicationState(const std::string& pomar, const DemoWorld& world)
{
    // The two fixed members are tested before the world, so "100003" always answers 2 and "100004"
    // always answers 3, even after they apply.
    if (pomar == kDemoTurnedDownMember) {
        return 2;
    }
    if (pomar == kDemoApprovedMember) {
        return 3;
    }
    return world.hasImpressionApplication(pomar) ? 1 : 0;
}

platform::Json demoApplicationStateReply(const std::string& pomar, const DemoWorld& world)
{
    const int64_t status = demoApplicationState(pomar, world);
    Json data = {{"status", status}};
    // When no listed impression maps to the approved member, data holds only the status.
    if (status == 3) {
        // The approved member's own impression: the one the men's list shows first for him.
        const std::optional<DemoMember> member = world.member(pomar);
        for (const auto& item : demoListImpressions()) {
            if (member && demoImpressionMember(item) == member->pomar) {
                DemoNewsItem source;
                source.page = picturePage(item);
                data["img"] = demoNewsPictureURL(source);
                data["title"] = item.title;
                data["url"] = demoNewsPageURL(item);
                // The service sends the age as a number and the name under its own spelling.
                data["userAge"] = std::atoi(member->age.c_str());
                data["userNmae"] = member->userName;
                break;
            }
        }
    }
    return {{"code", 1}, {"success", 1}, {"message", ""}, {"data", std::move(data)}};
}

}  // namespace standin
