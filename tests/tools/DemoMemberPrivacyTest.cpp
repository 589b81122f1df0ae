// What the stand-in tells about a member to others: the author of an
// anonymous topic is named by her posts there to herself only, and a
// member's legal name goes to the member herself only.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoMembers.h"

using platform::Json;

namespace {

// The demo account (10086) and two more demo members, each logged in; "" a
// request without a token.
class DemoMemberPrivacyTest : public DemoStateFixture {
protected:
    Json as(const std::string& member, const std::string& path, Fields fields)
    {
        return post(path, std::move(fields), tokenFor(member));
    }
    std::string tokenFor(const std::string& member)
    {
        if (member.empty()) {
            return "";
        }
        if (member == "10086") {
            return demoToken();
        }
        if (!tokens_.count(member)) {
            tokens_[member] = tokenOf(member);
        }
        return tokens_[member];
    }

    // Every place in `reply` that names the member: her number as a text or a
    // number, her name, her avatar or her chat name, as "key=value" (the key
    // of the value's object, or "[]" inside a list).
    static std::vector<std::string> namings(const Json& reply, const standin::DemoMember& member)
    {
        std::vector<std::string> found;
        const std::set<std::string> hers = {member.pomar, member.userName, member.avatarURL(), member.hxKey()};
        std::function<void(const std::string&, const Json&)> walk = [&](const std::string& key, const Json& value) {
            if (value.is_object()) {
                for (const auto& [k, v] : value.items()) {
                    walk(k, v);
                }
            } else if (value.is_array()) {
                for (const auto& v : value) {
                    walk("[]", v);
                }
            } else if (value.is_string() && hers.count(value.get<std::string>())) {
                found.push_back(key + "=" + value.get<std::string>());
            } else if (value.is_number_integer() && std::to_string(value.get<int64_t>()) == member.pomar) {
                found.push_back(key + "=" + member.pomar);
            }
        };
        walk("", reply);
        return found;
    }

    // Records (objects) anywhere in `reply` whose "content" is `content`.
    static std::vector<Json> withContent(const Json& reply, const std::string& content)
    {
        std::vector<Json> found;
        std::function<void(const Json&)> walk = [&](const Json& value) {
            if (value.is_object() && value.value("content", std::string()) == content) {
                found.push_back(value);
            }
            if (value.is_object() || value.is_array()) {
                for (const auto& v : value) {
                    walk(v);
                }
            }
        };
        walk(reply);
        return found;
    }

    std::map<std::string, std::string> tokens_;
};

const standin::DemoMember& demoMember(const std::string& pomar)
{
    return *standin::demoMemberByPomar(pomar);
}

// The demo account writes an anonymous topic and posts in it: a floor of her
// own, a sub-reply on 周知远's floor; 周知远 answers her on her floor. Every
// route that shows the topic's posts or the notices they make names her to
// herself; to 周知远 (whom she answered), to 苏晴 and to a request without a
// token it names her nowhere, and her posts come as an anonymous author's.
TEST_F(DemoMemberPrivacyTest, AnAnonymousAuthorIsNamedByHerPostsOnlyToHerself)
{
    const standin::DemoMember& author = demoMember("10086");
    ASSERT_EQ(as("10086", "forum/publish",
                 {{"title", "不想署名的话"},
                  {"content", "说点心里话"},
                  {"forumType", "13"},
                  {"anonymous", "1"},
                  {"imgs", ""}})
                  .value("success", 0),
              1);
    const Json newest = as("10086", "forum/allTypeList",
                           {{"forumType", ""}, {"sort", "2"}, {"page", "1"}, {"pageSize", "1"}})["data"][0];
    ASSERT_EQ(newest.value("title", ""), "不想署名的话");
    const std::string topic = std::to_string(newest["id"].get<int64_t>());
    const Json otherFloor = as("100002", "forumReply/publish", {{"id", topic}, {"content", "抱抱你"}});
    const Json ownFloor = as("10086", "forumReply/publish", {{"id", topic}, {"content", "楼主自己顶一下"}});
    ASSERT_EQ(otherFloor.value("success", 0), 1);
    ASSERT_EQ(ownFloor.value("success", 0), 1);
    const std::string otherFloorId = std::to_string(otherFloor["data"]["id"].get<int64_t>());
    const std::string ownFloorId = std::to_string(ownFloor["data"]["id"].get<int64_t>());
    const Json ownSub = as("10086", "forumReplyMutual/publish",
                           {{"forumReplyId", otherFloorId}, {"content", "谢谢你的抱抱"}, {"toPomar", ""}});
    ASSERT_EQ(ownSub.value("success", 0), 1);
    // An answer addressed to her by number, as a client could send it to
    // guess who she is: it goes to the floor, as one to a member who is not
    // in the floor does; the two guesses come back alike.
    const Json rightGuess = as("100002", "forumReplyMutual/publish",
                               {{"forumReplyId", ownFloorId}, {"content", "楼主也早点睡"}, {"toPomar", "10086"}});
    const Json wrongGuess = as("100002", "forumReplyMutual/publish",
                               {{"forumReplyId", ownFloorId}, {"content", "猜猜你是谁"}, {"toPomar", "100006"}});
    ASSERT_EQ(rightGuess.value("success", 0), 1);
    ASSERT_EQ(wrongGuess.value("success", 0), 1);
    for (const char* key : {"toPomar", "toUserName"}) {
        EXPECT_EQ(rightGuess["data"].value(key, "?"), "") << key;
        EXPECT_EQ(wrongGuess["data"].value(key, "?"), "") << key;
    }

    struct Route {
        const char* name;
        const char* path;
        Fields fields;
    };
    const Route routes[] = {
        {"floors", "forumReply/detailedShow", {{"id", topic}, {"sort", "1"}, {"page", "1"}, {"pageSize", "20"}}},
        {"floors, newest first",
         "forumReply/detailedShow",
         {{"id", topic}, {"sort", "2"}, {"page", "1"}, {"pageSize", "20"}}},
        {"the author's floors",
         "forumReply/showOwner",
         {{"id", topic}, {"sort", "1"}, {"page", "1"}, {"pageSize", "20"}}},
        {"her floor with its topic", "forum/forumAndFloor", {{"forumReplyId", ownFloorId}}},
        {"another's floor with its topic", "forum/forumAndFloor", {{"forumReplyId", otherFloorId}}},
        {"another's floor's sub-replies", "forumReply/floorShow", {{"forumReplyId", otherFloorId}}},
        {"her floor's sub-replies", "forumReply/floorShow", {{"forumReplyId", ownFloorId}}},
        {"the notices", "forumMsgPush/pushOut", {}},
    };
    // What each of her posts is: its text and whether it is a floor.
    const std::pair<const char*, bool> posts[] = {{"楼主自己顶一下", true}, {"谢谢你的抱抱", false}};

    // A route's reply as the viewer has it; of the notices, those of the topic's floors only.
    auto shown = [&](const Route& route, const std::string& viewer) {
        Json reply = as(viewer, route.path, route.fields);
        if (std::string(route.path) == "forumMsgPush/pushOut" && reply["data"].is_array()) {
            Json kept = Json::array();
            for (const auto& notice : reply["data"]) {
                for (const char* key : {"childId", "parentId"}) {
                    const std::string floor = std::to_string(notice.value(key, int64_t(0)));
                    if (floor == ownFloorId || floor == otherFloorId) {
                        kept.push_back(notice);
                    }
                }
            }
            reply["data"] = std::move(kept);
        }
        return reply;
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        // To herself: every post of hers that the route shows names her.
        const Json own = shown(route, "10086");
        ASSERT_EQ(own.value("success", 0), 1) << own.dump();
        for (const auto& [text, isFloor] : posts) {
            for (const Json& record : withContent(own, text)) {
                EXPECT_EQ(record.value(isFloor ? "pomar" : "fromPomar", ""), "10086") << record.dump();
                EXPECT_EQ(record.value("userId", 0), 10086) << record.dump();
                EXPECT_EQ(record.value("userName", ""), author.userName) << record.dump();
                if (isFloor) {
                    EXPECT_EQ(record.value("host", 0), 1);
                    EXPECT_EQ(record.value("headImg", ""), author.avatarURL());
                }
            }
        }
        for (const Json& record : withContent(own, "楼主也早点睡")) {
            EXPECT_EQ(record.value("toPomar", "?"), "");
        }
        // To anyone else: the same posts, named nowhere.
        for (const std::string viewer : {"100002", "100003", ""}) {
            SCOPED_TRACE("viewer \"" + viewer + "\"");
            const Json seen = shown(route, viewer);
            if (std::string(route.path) == "forumMsgPush/pushOut" && viewer.empty()) {
                EXPECT_EQ(seen.value("success", 1), 0);
                continue;
            }
            ASSERT_EQ(seen.value("success", 0), 1) << seen.dump();
            EXPECT_EQ(namings(seen, author), std::vector<std::string>()) << seen.dump();
            for (const auto& [text, isFloor] : posts) {
                for (const Json& record : withContent(seen, text)) {
                    EXPECT_EQ(record.value(isFloor ? "pomar" : "fromPomar", "?"), "") << record.dump();
                    EXPECT_EQ(record.value("userId", -1), 0);
                    EXPECT_EQ(record.value("userName", ""), "匿名用户");
                    if (isFloor) {
                        EXPECT_EQ(record.value("host", 0), 1);
                        EXPECT_EQ(record.value("headImg", "?"), "");
                    }
                }
            }
        }
    }
    // 周知远's notice of her answer comes, from an anonymous author.
    const Json notices = as("100002", "forumMsgPush/pushOut", {});
    bool answered = false;
    for (const auto& notice : notices["data"]) {
        if (notice.value("childMsg", "") == "谢谢你的抱抱") {
            answered = true;
            EXPECT_EQ(notice.value("fromPomar", "?"), "");
            EXPECT_EQ(notice.value("fromUserName", ""), "匿名用户");
            EXPECT_EQ(notice.value("fromUserImg", "?"), "");
        }
    }
    EXPECT_TRUE(answered) << notices.dump();

    // Her posts are still hers to delete, and no one else's.
    const std::string ownSubId = std::to_string(ownSub["data"]["id"].get<int64_t>());
    EXPECT_EQ(as("100002", "forumReplyMutual/delMutual", {{"forumReplyMutualId", ownSubId}}).value("success", 1), 0);
    EXPECT_EQ(as("100002", "forumReply/delReply", {{"forumReplyId", ownFloorId}}).value("success", 1), 0);
    EXPECT_EQ(as("10086", "forumReplyMutual/delMutual", {{"forumReplyMutualId", ownSubId}}).value("success", 0), 1);
    EXPECT_EQ(as("10086", "forumReply/delReply", {{"forumReplyId", ownFloorId}}).value("success", 0), 1);
}

// The demo's own anonymous topic (1060, by 许安然): her floors and her
// sub-replies there, and the notices they make, name her to no one else.
TEST_F(DemoMemberPrivacyTest, TheDemoAnonymousTopicNamesItsAuthorOnlyToHerself)
{
    const standin::DemoMember& author = demoMember("100005");
    const Fields floors = {{"id", "1060"}, {"sort", "1"}, {"page", "1"}, {"pageSize", "50"}};
    const Json own = as("100005", "forumReply/detailedShow", floors);
    ASSERT_EQ(own.value("success", 0), 1);
    std::set<std::string> floorIds;
    size_t hostFloors = 0, ownSubs = 0;
    for (const auto& floor : own["data"]) {
        floorIds.insert(std::to_string(floor["id"].get<int64_t>()));
        if (floor.value("pomar", "") == author.pomar) {
            ++hostFloors;
            EXPECT_EQ(floor.value("host", 0), 1);
            EXPECT_EQ(floor.value("userName", ""), author.userName);
        }
        for (const auto& sub : floor["frmList"]) {
            ownSubs += sub.value("fromPomar", "") == author.pomar ? 1 : 0;
        }
    }
    ASSERT_GT(hostFloors, 0u);
    ASSERT_GT(ownSubs, 0u);

    size_t hiddenNotices = 0;
    for (const std::string viewer : {"10086", "100002", "100003", "100004", "100006", ""}) {
        SCOPED_TRACE("viewer \"" + viewer + "\"");
        const Json seen = as(viewer, "forumReply/detailedShow", floors);
        ASSERT_EQ(seen["data"].size(), own["data"].size());
        EXPECT_EQ(namings(seen, author), std::vector<std::string>());
        EXPECT_EQ(namings(as(viewer, "forumReply/showOwner", floors), author), std::vector<std::string>());
        size_t hosts = 0;
        for (const auto& floor : seen["data"]) {
            hosts += floor.value("host", 0);
        }
        EXPECT_EQ(hosts, hostFloors);
        if (viewer.empty()) {
            continue;
        }
        // Her sub-replies on the viewer's floors there make notices that do not name her.
        const Json notices = as(viewer, "forumMsgPush/pushOut", {});
        for (const auto& notice : notices["data"]) {
            const std::string floor = std::to_string(notice.value("parentId", int64_t(0)));
            if (floorIds.count(floor)) {
                EXPECT_EQ(namings(notice, author), std::vector<std::string>()) << notice.dump();
                hiddenNotices += notice.value("fromPomar", "?").empty() ? 1 : 0;
            }
        }
    }
    // Some of the members she answered there have her answer among their notices.
    EXPECT_GT(hiddenNotices, 0u);
}

// Every route that gives member records gives "realName" (and "tel") to the
// member herself only: not to another member, not to a request without a token.
TEST_F(DemoMemberPrivacyTest, TheLegalNameGoesOnlyToTheMemberHerself)
{
    // The readers of the demo account's record, and those that list other members too.
    auto readers = demoAccountReaders();
    readers.push_back(
        {"friend/usersInfo", {{"hxkeys", standin::demoHxKey("10086") + "," + standin::demoHxKey("100002")}}});
    readers.push_back({"friend/online", {}});
    readers.push_back({"friend/twenty", {}});
    size_t ownSeen = 0;
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.path);
        for (const std::string viewer : {"10086", "100002", ""}) {
            SCOPED_TRACE("viewer \"" + viewer + "\"");
            const Json reply = as(viewer, reader.path, reader.fields);
            ASSERT_EQ(reply.value("success", 0), 1) << reply.dump();
            const Json& data = reply["data"];
            const std::vector<Json> records =
                data.is_array() ? std::vector<Json>(data.begin(), data.end()) : std::vector<Json>{data};
            ASSERT_FALSE(records.empty());
            for (const Json& record : records) {
                const std::string pomar = record.value("pomar", "");
                ASSERT_FALSE(pomar.empty()) << record.dump();
                if (pomar == viewer) {
                    ++ownSeen;
                    EXPECT_EQ(record.value("realName", ""), demoMember(pomar).realName);
                    EXPECT_EQ(record.value("tel", ""), demoMember(pomar).tel);
                } else {
                    EXPECT_FALSE(record.contains("realName")) << record.dump();
                    EXPECT_FALSE(record.contains("tel")) << record.dump();
                }
            }
        }
    }
    EXPECT_GE(ownSeen, 4u);
    // Her login gives her her own.
    const Json login = post(
        "home/login/index",
        {{"staffCode", "13800138000"}, {"password", platform::crypto::hex(platform::crypto::md5("123456"), true)}});
    ASSERT_EQ(login.value("success", 0), 1);
    EXPECT_EQ(login["data"].value("realName", ""), demoMember("10086").realName);
}

}  // namespace
