#include <gtest/gtest.h>

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/core/JsonRowStore.h"
#include "platform/services/Crypto.h"
#include "tests/support/LoopTest.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoImpressions.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReports.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

using platform::Json;

namespace {

namespace fs = std::filesystem;

const std::string kDemoPasswordMd5 = "E10ADC3949BA59ABBE56E057F20F883E";

// The stand-in service as the runner starts it, on a state folder of its
// own, stopped and started again on the same folder as a second run is.
class DemoKeptWorldTest : public DemoServiceFixture {
protected:
    void SetUp() override
    {
        state_ = testing_support::makeTempFolder("kept-world");
        startService(state_);
    }
    void TearDown() override
    {
        DemoServiceFixture::TearDown();
        fs::remove_all(state_);
    }
    // The next run, the demo account logged in again.
    void restart()
    {
        stopService();
        startService(state_);
        ASSERT_FALSE(demoToken().empty());
    }
    // A picture uploaded as the demo account's: its address.
    std::string uploadedPicture()
    {
        const std::string picture = platform::Image::solid(platform::Color::rgb(60, 140, 90), {16, 12}, 1)->jpegData(0.9);
        return upload("img/uploads", "imgs", picture).value("message", "");
    }

    Json me(const std::string& path, Fields params = {}) { return post(path, std::move(params), demoToken()); }
    Json profile(const std::string& pomar = "10086")
    {
        return post("pomar/user/query", {{"id", ""}, {"hxKey", ""}, {"pomar", pomar}})["data"];
    }
    Json upload(const std::string& path, const std::string& part, const std::string& content)
    {
        return postFiles(path, {}, {{part, content}}, demoToken());
    }
    // The first page of a member's album.
    Json album(const std::string& pomar = "10086")
    {
        return me("friend/album/index", {{"pomar", pomar}, {"page", "1"}, {"pageSize", "20"}})["data"];
    }
    // The first page of the forum's newest topics.
    Json newestTopics()
    {
        return post("forum/allTypeList", {{"forumType", ""}, {"sort", "2"}, {"page", "1"}, {"pageSize", "20"}})["data"];
    }

    // Runs `sql` on the world's file through a connection of its own.
    void onTheFile(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((state_ + "/world.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // From now on every write of the part `part` fails, as on a full disk.
    void failWritesOf(const std::string& part) const
    {
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            const std::string row = std::string(event) == "DELETE" ? "OLD" : "NEW";
            onTheFile(std::string("CREATE TRIGGER fail_") + event + " BEFORE " + event + " ON kept WHEN " + row +
                      ".part = '" + part + "' BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        }
    }
    void stopFailing() const
    {
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            onTheFile(std::string("DROP TRIGGER fail_") + event);
        }
    }
    // Every row of the world's file, in order.
    std::vector<std::string> keptRows() const { return DemoServiceFixture::keptRows(state_); }
    // Makes the request while every write of `part` fails: it is refused with the service's error.
    void expectRefusedWhileFailing(const char* part, const std::function<Json()>& request)
    {
        failWritesOf(part);
        const Json refused = request();
        EXPECT_EQ(refused.value("success", 1), 0) << refused.dump();
        EXPECT_EQ(refused.value("message", ""), standin::StandinService::kNotKeptMessage);
    }

    // The token of a login through the service.
    Json login(const std::string& phone, const std::string& passwordMd5)
    {
        return post("home/login/index", {{"staffCode", phone}, {"password", passwordMd5}});
    }
    // Asks for the SMS code of a registration, as the sign-up screen does first (a signed GET).
    void askForCode(const std::string& phone)
    {
        Fields params = {{"no", phone}, {"ts", "1700000001"}};
        params.emplace_back("sign", standin::StandinService::expectedSign(params));
        std::string query;
        for (const auto& [k, v] : params) {
            query += (query.empty() ? "?" : "&") + k + "=" + httplib::detail::encode_query_param(v);
        }
        httplib::Client client("127.0.0.1", service_->port());
        client.Get(("/a2a/home/register/newIndex" + query).c_str());
    }

    std::string state_;
};

// Every profile field a member changes through the editors is the member's
// from then on: in the login's record, in every look-up of the member, and
// in the next run.
TEST_F(DemoKeptWorldTest, ProfileChangesShowEverywhereAndInTheNextRun)
{
    const std::string picture = platform::Image::solid(platform::Color::rgb(30, 60, 90), {24, 24}, 1)->jpegData(0.9);
    const Json avatar = upload("home/info/change/head", "head", picture);
    ASSERT_EQ(avatar.value("success", 0), 1) << avatar.dump();
    const std::string avatarURL = avatar["message"];
    ASSERT_EQ(me("home/info/change/userInfo", {{"userName", "月亮"}}).value("success", 0), 1);
    ASSERT_EQ(me("home/info/change/userInfo", {{"gender", "1"}}).value("success", 0), 1);
    const Json facts = me("home/info/change/userInfo", {{"birthday", "1990.02.03"}})["data"];
    ASSERT_TRUE(facts.is_object());
    ASSERT_EQ(me("home/info/change/userInfo", {{"occId", "501"}, {"occupation", "记者"}}).value("success", 0), 1);
    ASSERT_EQ(me("home/info/change/userInfo", {{"workDescript", "喜欢安静"}}).value("success", 0), 1);
    ASSERT_EQ(me("home/info/change/is", {{"is", "慢慢来"}}).value("success", 0), 1);
    ASSERT_EQ(me("home/info/change/emotionStage", {{"emotionStage", "2"}}).value("success", 0), 1);
    ASSERT_EQ(me("home/info/change/label", {{"label", "1,4"}}).value("success", 0), 1);
    // Refused changes change nothing.
    EXPECT_EQ(me("home/info/change/userInfo", {{"userName", "管理员"}}).value("success", 1), 0);

    auto check = [&](const Json& record, const std::string& where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(record.value("userName", ""), "月亮");
        EXPECT_EQ(record.value("gender", ""), "1");
        EXPECT_EQ(record.value("birthday", ""), "1990.02.03");
        EXPECT_EQ(record.value("constellation", ""), "水瓶座");
        EXPECT_EQ(record.value("age", ""), facts.value("age", "?"));
        EXPECT_EQ(record.value("occupation", ""), "记者");
        EXPECT_EQ(record.value("occId", ""), "501");
        EXPECT_EQ(record.value("workDescript", ""), "喜欢安静");
        EXPECT_EQ(record.value("signature", ""), "慢慢来");
        EXPECT_EQ(record.value("is", ""), "慢慢来");
        EXPECT_EQ(record.value("emotionStage", ""), "2");
        EXPECT_EQ(record["labels"], Json::array({"宅", "健身"}));
        ASSERT_EQ(record["labelsList"].size(), 2u);
        EXPECT_EQ(record["labelsList"][1].value("labelId", ""), "4");
        EXPECT_EQ(record.value("userImg", ""), avatarURL);
        EXPECT_EQ(record.value("img", ""), avatarURL);
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "this run" : "the next run");
        const Json login = post("home/login/index", {{"staffCode", "13800138000"}, {"password", kDemoPasswordMd5}});
        ASSERT_EQ(login.value("success", 0), 1);
        check(login["data"], "login");
        const Json weChat = post("home/wechat/login", {{"code", weChatCode()}});
        EXPECT_EQ(world_->memberOfToken(weChat.value("message", "")), "10086");
        check(weChat["data"], "WeChat login");
        check(profile(), "pomar/user/query");
        check(post("pomar/user/query", {{"id", ""}, {"hxKey", standin::demoHxKey("10086")}, {"pomar", ""}})["data"],
              "by account name");
        check(post("sysUser/allUserInfo", {{"pomar", "10086"}})["data"], "sysUser/allUserInfo");
        check(post("friend/usersInfo", {{"hxkeys", standin::demoHxKey("10086")}})["data"][0], "friend/usersInfo");
        // The other members' lists name the member by the new name.
        const Json followers = post("attention/list", {{"pomar", "100003"}})["data"];
        bool named = false;
        for (const auto& record : followers) {
            named = named || (record.value("pomar", "") == "10086" && record.value("userName", "") == "月亮");
        }
        EXPECT_TRUE(named) << followers.dump();
        restart();
    }
}

// A member shown in the impression strip, the search and the profile has
// the same name, age and occupation in each.
TEST_F(DemoKeptWorldTest, EveryListShowsAMemberByTheSameFacts)
{
    struct Shown {
        std::string name, age, occupation;
    };
    auto inImpressions = [&](const std::string& gender, const std::string& pomar) {
        for (int page = 1; page <= 3; ++page) {
            const Json list = post("impressApi/news/mergeList",
                                   {{"gender", gender}, {"page", std::to_string(page)}, {"pageSize", "20"}})["data"];
            for (const auto& record : list) {
                if (record.value("pomar", "") == pomar) {
                    return Shown{record.value("userName", ""), record.value("userAge", ""),
                                 record.value("occupation", "")};
                }
            }
        }
        return Shown{};
    };
    auto inProfile = [&](const std::string& pomar) {
        const Json record = post("sysUser/allUserInfo", {{"pomar", pomar}})["data"];
        return Shown{record.value("userName", ""), record.value("age", ""), record.value("occupation", "")};
    };
    for (const std::string pomar : {"100002", "100006", "100003"}) {
        SCOPED_TRACE(pomar);
        const Shown profiled = inProfile(pomar);
        const Shown impression = inImpressions(profile(pomar).value("gender", "") == "2" ? "2" : "1", pomar);
        EXPECT_EQ(impression.name, profiled.name);
        EXPECT_EQ(impression.age, profiled.age);
        EXPECT_EQ(impression.occupation, profiled.occupation);
    }
    // The demo account's own change reaches the strip of the other sex's viewers.
    ASSERT_EQ(me("home/info/change/userInfo", {{"userName", "小月"}}).value("success", 0), 1);
    ASSERT_EQ(me("home/info/change/userInfo", {{"birthday", "1996.06.01"}}).value("success", 0), 1);
    const Shown changed = inImpressions("2", "10086");
    EXPECT_EQ(changed.name, "小月");
    EXPECT_EQ(changed.age, profile().value("age", ""));
    // The search of another member finds the member by the new name.
    const Json other = registerAccount("13900139077", "secret", "路人");
    const Json found = post("pomar/user/query2", {{"queryData", "小月"}}, other.value("message", ""))["data"];
    ASSERT_EQ(found.size(), 1u) << found.dump();
    EXPECT_EQ(found[0].value("pomar", ""), "10086");
}

// A member registered on the service is shown by the member's own name and
// facts wherever the member wrote, not as someone else.
TEST_F(DemoKeptWorldTest, ARegisteredMemberIsShownAsItself)
{
    const Json registered =
        registerAccount("13900139088", "secret", "新朋友");
    const std::string token = registered.value("message", "");
    const std::string pomar = registered["data"].value("pomar", "");
    ASSERT_FALSE(pomar.empty());
    ASSERT_EQ(post("home/info/change/userInfo", {{"userName", "新朋友小周"}}, token).value("success", 0), 1);

    const Json column = post("news/qanto/list", {{"page", "1"}, {"pageSize", "1"}})["data"];
    const std::string item = std::to_string(column[0]["id"].get<int64_t>());
    ASSERT_EQ(post("news/publish", {{"id", item}, {"content", "你好"}}, token).value("success", 0), 1);
    const Json comment = post("news/comment", {{"newsId", item}, {"page", "1"}})["data"][0];
    EXPECT_EQ(comment.value("pomar", ""), pomar);
    EXPECT_EQ(comment.value("name", ""), "新朋友小周");

    const std::string topic = std::to_string(newestTopics()[0]["id"].get<int64_t>());
    const Json floor = post("forumReply/publish", {{"id", topic}, {"content", "路过"}}, token);
    ASSERT_EQ(floor.value("success", 0), 1);
    EXPECT_EQ(floor["data"].value("userName", ""), "新朋友小周");

    const std::string firstPost = std::to_string(album()[0]["id"].get<int64_t>());
    ASSERT_EQ(post("friend/album/publish", {{"id", firstPost}, {"content", "真好"}}, token).value("success", 0), 1);
    EXPECT_EQ(album()[0]["comment"].back().value("userName", ""), "新朋友小周");
}

// An item's comment count is the number of its comments: it follows a
// comment posted and one deleted, in this run and the next.
TEST_F(DemoKeptWorldTest, AnItemsCommentCountIsItsCommentsInThisRunAndTheNext)
{
    const std::string token = login("13800138000", kDemoPasswordMd5).value("message", "");
    ASSERT_FALSE(token.empty());
    const auto listed = [this] { return post("news/qanto/list", {{"page", "1"}, {"pageSize", "20"}})["data"][0]; };
    const std::string item = std::to_string(listed()["id"].get<int64_t>());
    const auto shownCount = [&] { return std::stoll(listed().value("replyTimes", "-1")); };
    const auto comments = [&] {
        std::vector<Json> all;
        for (int page = 1; page < 10; ++page) {
            const Json data = post("news/comment", {{"newsId", item}, {"page", std::to_string(page)}, {"pageSize", "20"}})["data"];
            all.insert(all.end(), data.begin(), data.end());
            if (data.size() < 20) {
                break;
            }
        }
        return all;
    };
    const int64_t before = shownCount();
    EXPECT_EQ(before, int64_t(comments().size()));
    EXPECT_GT(before, 20) << "the demo items have a second page of comments";

    ASSERT_EQ(post("news/publish", {{"id", item}, {"content", "写得好"}}, token).value("success", 0), 1);
    EXPECT_EQ(shownCount(), before + 1);
    const std::string own = std::to_string(comments().front()["id"].get<int64_t>());
    ASSERT_EQ(post("news/comment/delete", {{"commentId", own}}, token).value("success", 0), 1);
    EXPECT_EQ(shownCount(), before);
    EXPECT_EQ(int64_t(comments().size()), before);

    ASSERT_EQ(post("news/publish", {{"id", item}, {"content", "再看一遍"}}, token).value("success", 0), 1);
    restart();
    EXPECT_EQ(shownCount(), before + 1);
    EXPECT_EQ(int64_t(comments().size()), before + 1);
}

// The impressions the home tile and the impression list show are items the
// service knows: their comments are listed and taken, and their counts are
// their comments.
TEST_F(DemoKeptWorldTest, TheListedImpressionsHaveTheirCommentsAndTakeNewOnes)
{
    const std::string token = login("13800138000", kDemoPasswordMd5).value("message", "");
    for (const char* gender : {"1", "2"}) {
        SCOPED_TRACE(gender);
        const Json listed =
            post("impressApi/news/mergeList", {{"gender", gender}, {"page", "1"}, {"pageSize", "20"}}, token)["data"];
        ASSERT_FALSE(listed.empty());
        for (size_t i : {size_t(0), listed.size() - 1}) {
            const std::string item = listed[i].value("impressEditId", "");
            const Json page = post("impressCommentApi/list", {{"impressEditId", item}, {"page", "1"}, {"pageSize", "20"}});
            EXPECT_EQ(page.value("success", 0), 1) << item;
            EXPECT_FALSE(page["data"].empty()) << item;
            const Json published =
                post("impressCommentApi/publish", {{"impressEditId", item}, {"content", "很喜欢"}}, token);
            EXPECT_EQ(published.value("success", 0), 1) << item << " " << published.dump();
            const Json again = post("impressCommentApi/list", {{"impressEditId", item}, {"page", "1"}, {"pageSize", "20"}});
            EXPECT_EQ(again["data"][0].value("content", ""), "很喜欢") << item;
        }
        // The likes of the same items work as before.
        const std::string first = listed[0].value("impressEditId", "");
        EXPECT_EQ(post("impressApi/star", {{"impressEditId", first}}, token).value("success", 0), 1);
    }
}

// The sign-up basics step sends the name, the gender and the relationship
// stage at once: all are kept, and another member sees them, in this run and
// the next; a refused part keeps none of them.
TEST_F(DemoKeptWorldTest, TheSignUpBasicsAreKeptAndShownToAnotherMember)
{
    const std::string phone = "13900139077";
    askForCode(phone);
    const Json registered = post("home/register/newConfirm", {{"no", phone},
                                                              {"pwd", "secret1"},
                                                              {"gender", "1"},
                                                              {"userName", ""},
                                                              {"city", ""},
                                                              {"code", "123456"}});
    ASSERT_EQ(registered.value("success", 0), 1) << registered.dump();
    const std::string token = registered.value("message", "");
    const std::string pomar = registered["data"].value("pomar", "");
    ASSERT_FALSE(pomar.empty());

    // Refused as a whole: a gender the service does not know.
    EXPECT_EQ(post("home/info/change/userInfo", {{"userName", "小周"}, {"gender", "3"}, {"emotionStage", "2"}}, token)
                  .value("success", 1),
              0);
    EXPECT_NE(profile(pomar).value("userName", ""), "小周");

    const Json basics =
        post("home/info/change/userInfo", {{"userName", "小周"}, {"gender", "2"}, {"emotionStage", "2"}}, token);
    ASSERT_EQ(basics.value("success", 0), 1) << basics.dump();
    const std::string demoToken = login("13800138000", kDemoPasswordMd5).value("message", "");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Json seen = post("pomar/user/query", {{"id", ""}, {"hxKey", ""}, {"pomar", pomar}}, demoToken)["data"];
        EXPECT_EQ(seen.value("userName", ""), "小周");
        EXPECT_EQ(replyText(seen["gender"]), "2");
        EXPECT_EQ(replyText(seen["emotionStage"]), "2");
        restart();
    }
}

// Album posts, their comments and likes, and deletions are kept.
TEST_F(DemoKeptWorldTest, AlbumChangesAreKept)
{
    const Json before = album();
    ASSERT_GE(before.size(), 3u);
    const std::string liked = std::to_string(before[1]["id"].get<int64_t>());
    const bool wasLiked = before[1]["hasStar"].get<bool>();
    const std::string deleted = std::to_string(before[2]["id"].get<int64_t>());
    const std::string picture = uploadedPicture();
    ASSERT_EQ(me("friend/album/add", {{"content", "湖边的早晨"}, {"imgs", picture}})
                  .value("success", 0),
              1);
    if (!wasLiked) {
        ASSERT_EQ(me("friend/album/star", {{"id", liked}}).value("success", 0), 1);
    }
    ASSERT_EQ(me("friend/album/publish", {{"id", liked}, {"content", "还记得这天"}}).value("success", 0), 1);
    ASSERT_EQ(me("friend/album/del", {{"id", deleted}}).value("success", 0), 1);
    const Json after = album();

    restart();
    const Json kept = album();
    EXPECT_EQ(kept, after);
    EXPECT_EQ(kept[0].value("content", ""), "湖边的早晨");
    EXPECT_EQ(kept[0]["imgs"], Json::array({picture}));
    EXPECT_TRUE(kept[2]["hasStar"].get<bool>());
    EXPECT_EQ(kept[2]["comment"].back().value("message", ""), "还记得这天");
    for (const auto& post : kept) {
        EXPECT_NE(std::to_string(post["id"].get<int64_t>()), deleted);
    }
    // A second like is still refused; a new post gets a new id.
    EXPECT_EQ(me("friend/album/star", {{"id", liked}}).value("success", 1), 0);
    ASSERT_EQ(me("friend/album/add", {{"content", "又一张"}, {"imgs", uploadedPicture()}})
                  .value("success", 0),
              1);
    EXPECT_GT(album()[0]["id"].get<int64_t>(), kept[0]["id"].get<int64_t>());
}

// Follows and unfollows are kept, and so are the counts they make.
TEST_F(DemoKeptWorldTest, FollowsAreKept)
{
    ASSERT_EQ(me("attention/add", {{"friend", "100005"}}).value("success", 0), 1);
    ASSERT_EQ(me("attention/del", {{"friend", "100002"}}).value("success", 0), 1);
    const int fans = profile("100005").value("fansCount", 0);
    restart();
    std::set<std::string> followed;
    const Json list = me("attention/list");
    for (const auto& record : list["data"]) {
        followed.insert(record.value("pomar", ""));
    }
    EXPECT_EQ(followed, (std::set<std::string>{"100003", "100005"}));
    EXPECT_EQ(profile("100005").value("fansCount", 0), fans);
}

// The forum: a published topic, a floor and a sub-reply under it, a like and
// a deleted topic of the member's own are there in the next run.
TEST_F(DemoKeptWorldTest, ForumChangesAreKept)
{
    ASSERT_EQ(
        me("forum/publish", {{"title", "新话题"}, {"content", "周末去哪"}, {"forumType", "3"}, {"anonymous", "0"}})
            .value("success", 0),
        1);
    const Json topics = newestTopics();
    ASSERT_EQ(topics[0].value("title", ""), "新话题");
    const std::string mine = std::to_string(topics[0]["id"].get<int64_t>());
    const Json floor = me("forumReply/publish", {{"id", mine}, {"content", "我先来"}});
    ASSERT_EQ(floor.value("success", 0), 1) << floor.dump();
    const std::string floorId = std::to_string(floor["data"]["id"].get<int64_t>());
    ASSERT_EQ(post("forumReplyMutual/publish", {{"forumReplyId", floorId}, {"content", "一起"}, {"toPomar", "10086"}},
                   tokenOf("100002"))
                  .value("success", 0),
              1);
    const std::string other = std::to_string(topics[1]["id"].get<int64_t>());
    const int nice = topics[1]["nice"].get<int>();
    ASSERT_EQ(me("forum/star", {{"id", other}}).value("success", 0), 1);
    // A topic of the demo account's own among the older ones, deleted.
    std::string deleted;
    const Json older = me("forum/myForum", {{"pomar", "10086"}, {"page", "2"}, {"pageSize", "2"}});
    for (const auto& topic : older["data"]) {
        deleted = std::to_string(topic["id"].get<int64_t>());
    }
    ASSERT_FALSE(deleted.empty());
    ASSERT_EQ(me("forum/delForum", {{"forumId", deleted}}).value("success", 0), 1);

    restart();
    const Json kept = newestTopics();
    EXPECT_EQ(kept[0].value("title", ""), "新话题");
    EXPECT_EQ(kept[0].value("replyTimes", ""), "1");
    EXPECT_EQ(kept[1]["nice"].get<int>(), nice + 1);
    const Json floors = me("forumReply/detailedShow", {{"id", mine}, {"page", "1"}, {"pageSize", "20"}})["data"];
    ASSERT_EQ(floors.size(), 1u);
    EXPECT_EQ(floors[0].value("content", ""), "我先来");
    ASSERT_EQ(floors[0]["frmList"].size(), 1u);
    EXPECT_EQ(floors[0]["frmList"][0].value("content", ""), "一起");
    EXPECT_EQ(me("forumReply/detailedShow", {{"id", deleted}}).value("success", 1), 0);
    // New floors get ids of their own.
    const Json next = me("forumReply/publish", {{"id", mine}, {"content", "再来"}});
    EXPECT_NE(std::to_string(next["data"]["id"].get<int64_t>()), floorId);
}

// A request that changes several rows keeps all of them or none: when a
// write fails halfway (a full disk), the rows written before it are not
// kept either, the service shows what it showed before, and the client is
// told with the service's error; the same request goes through once the
// disk takes writes again, its ids following on from the last kept ones.
TEST_F(DemoKeptWorldTest, ARequestWhoseWritesFailKeepsNothing)
{
    ASSERT_FALSE(demoToken().empty());  // the login's own rows kept before any case
    const std::string topic = std::to_string(newestTopics()[0]["id"].get<int64_t>());
    const std::string item =
        std::to_string(post("news/qanto/list", {{"page", "1"}, {"pageSize", "20"}})["data"][0]["id"].get<int64_t>());
    struct Case {
        const char* name;
        const char* failingPart;  // written after the request's other rows
        std::function<Json()> request;
        std::function<Json()> shown;  // what the service shows of it
    };
    const std::vector<Case> cases = {
        {"a new floor: its counter, the floors and then the topic", "topics",
         [&] {
             return me("forumReply/publish", {{"id", topic}, {"content", "楼上说得对"}});
         },
         [&] {
             const Json floors = me("forumReply/detailedShow", {{"id", topic}, {"page", "1"}, {"pageSize", "50"}});
             Json shownTopic;
             for (const auto& t : newestTopics()) {
                 if (std::to_string(t["id"].get<int64_t>()) == topic) {
                     shownTopic = t;
                 }
             }
             return Json{{"floors", floors["data"].size()}, {"replies", shownTopic.value("replyTimes", "")}};
         }},
        {"a registration: the member counter and then the account", "accounts",
         [&] { return registerAccount("13900139011", "secret", "新人"); },
         [&] {
             return post("home/login/index", {{"staffCode", "13900139011"}, {"password", kDemoPasswordMd5}})
                 .value("message", "");
         }},
        {"a comment: the comment counter and then its row", "comment",
         [&] {
             return me("news/publish", {{"id", item}, {"content", "说得好"}});
         },
         [&] {
             return post("news/comment", {{"newsId", item}, {"page", "1"}})["data"][0];
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json before = c.shown();
        const auto rows = keptRows();
        expectRefusedWhileFailing(c.failingPart, c.request);
        EXPECT_EQ(keptRows(), rows) << "none of the request's rows is kept";
        EXPECT_EQ(c.shown(), before) << "the service shows what it kept";

        stopFailing();
        const Json done = c.request();
        EXPECT_EQ(done.value("success", 0), 1) << done.dump();
        EXPECT_NE(c.shown(), before);
        const Json after = c.shown();
        restart();
        EXPECT_EQ(c.shown(), after) << "the next run shows the same";
    }
    // The refused registration took no member number: the kept one is the first.
    const std::string password = platform::crypto::hex(platform::crypto::md5("secret"), true);
    const Json login = post("home/login/index", {{"staffCode", "13900139011"}, {"password", password}});
    EXPECT_EQ(login["data"].value("pomar", ""), "20481") << login.dump();
}

// When the store cannot keep a change, memory does not keep it either: a
// follow, an unfollow, a like, a profile change and a report refused by the
// store are not in the world afterwards, whether the change came through the
// service (refused with its error) or from the process itself, outside any
// request, where no request's undo reads the store again.
TEST_F(DemoKeptWorldTest, MemoryFollowsTheStoreWhenAChangeCannotBeKept)
{
    ASSERT_FALSE(demoToken().empty());
    const int64_t topic = newestTopics()[0]["id"].get<int64_t>();
    auto follows = [&](const std::string& member, const std::string& other) {
        const auto followed = world_->followed(member);
        return std::find(followed.begin(), followed.end(), other) != followed.end();
    };
    struct Case {
        const char* name;
        const char* failingPart;
        std::function<Json()> request;  // through the service, as the demo account
        std::function<bool()> direct;   // the same change from the process: whether it said it was kept
        std::function<Json()> shown;    // what the world holds of it
    };
    const std::vector<Case> cases = {
        {"a follow", "follows",
         [&] {
             return me("attention/add", {{"friend", "100005"}});
         },
         [&] { return world_->follow("10086", "100005").empty(); },
         [&] {
             return Json{follows("10086", "100005"), profile("100005").value("fansCount", 0)};
         }},
        {"an unfollow", "follows",
         [&] {
             return me("attention/del", {{"friend", "100002"}});
         },
         [&] { return world_->unfollow("10086", "100002"); }, [&] { return Json{follows("10086", "100002")}; }},
        {"a like", "likers",
         [&] {
             return me("forum/star", {{"id", std::to_string(topic)}});
         },
         [&] { return world_->like("10086", standin::demoTopicLikeKey(topic)).empty(); },
         [&] {
             return Json{world_->liked("10086", standin::demoTopicLikeKey(topic)),
                         world_->addedLikes(standin::demoTopicLikeKey(topic)), newestTopics()[0]["nice"]};
         }},
        {"a profile change", "profiles",
         [&] {
             return me("home/info/change/is", {{"is", "新的签名"}});
         },
         [&] {
             return world_->changeProfile("10086", Json{{"signature", "新的签名"}});
         },
         [&] { return Json{profile().value("signature", "")}; }},
        {"a report", "reports",
         [&] {
             return me("complaint/complain",
                       {{"content", "广告骚扰"}, {"complainType", "member"}, {"pomar", "100003"}});
         },
         [&] {
             return world_->keepReport("10086", Json{{"member", "10086"}, {"content", "广告骚扰"}});
         },
         [&] { return Json(world_->reports()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json before = c.shown();
        const auto rows = keptRows();
        expectRefusedWhileFailing(c.failingPart, c.request);
        EXPECT_EQ(c.shown(), before) << "through the service";
        EXPECT_FALSE(c.direct()) << "the store kept what it refuses";
        EXPECT_EQ(c.shown(), before) << "from the process";
        EXPECT_EQ(keptRows(), rows);
        stopFailing();
        EXPECT_EQ(c.request().value("success", 0), 1);
        EXPECT_NE(c.shown(), before);
    }
}

// Two services in one process, each on a folder of its own, keep their own
// reports and impression applications: a service that starts takes nothing
// from one that ran or runs beside it, and its next run finds its own.
TEST_F(DemoKeptWorldTest, TwoServicesKeepTheirOwnReportsAndApplications)
{
    const std::string otherState = testing_support::makeTempFolder("kept-world-other");
    ASSERT_EQ(me("complaint/complain", {{"content", "广告骚扰"}, {"complainType", "member"}, {"pomar", "100003"}})
                  .value("success", 0),
              1);
    ASSERT_EQ(me("impressApi/add", {{"userName", "林小月"}, {"imgs", uploadedPicture()}}).value("success", 0), 1);

    // The other service starts while this one runs, and takes its own.
    standin::StandinService other(std::string(LUNAVY_SOURCE_DIR) + "/resources/demo");
    const auto otherWorld = installDemoHandlers(other, otherState);
    ASSERT_TRUE(other.start());
    auto applied = [&](int port, const std::string& token) {
        httplib::Client client("127.0.0.1", port);
        Fields params = {{"ts", "1700000001"}};
        params.emplace_back("sign", standin::StandinService::expectedSign(params));
        auto res = client.Post("/a2a/impressApi/applyStatus", {{"token", token}},
                               "ts=1700000001&sign=" + params.back().second, "application/x-www-form-urlencoded");
        return res ? Json::parse(res->body, nullptr, false)["data"].value("status", -1) : -1;
    };
    EXPECT_EQ(applied(service_->port(), demoToken()), 1) << "the other service's start leaves this one's applications";
    EXPECT_EQ(applied(other.port(), otherWorld->issueToken("10086")), 0);
    EXPECT_EQ(standin::demoReports(*otherWorld).size(), 0u);
    ASSERT_EQ(standin::demoReports(*world_).size(), 1u);
    other.stop();

    restart();
    EXPECT_EQ(applied(service_->port(), demoToken()), 1);
    const auto reports = standin::demoReports(*world_);
    ASSERT_EQ(reports.size(), 1u) << "reports are kept for the next run";
    EXPECT_EQ(reports[0].member, "10086");
    EXPECT_EQ(reports[0].content, "广告骚扰");
    EXPECT_EQ(reports[0].pomar, "100003");
    fs::remove_all(otherState);
}

// Comments, replies and likes of the items are kept, and the lists show the likes.
TEST_F(DemoKeptWorldTest, CommentsAndLikesAreKept)
{
    const Json column = post("news/qanto/list", {{"page", "1"}, {"pageSize", "20"}})["data"];
    ASSERT_FALSE(column.empty());
    const std::string item = std::to_string(column[0]["id"].get<int64_t>());
    const int likes = column[0]["star"].get<int>();
    ASSERT_EQ(me("news/star", {{"id", item}}).value("success", 0), 1);
    ASSERT_EQ(me("news/publish", {{"id", item}, {"content", "写得好"}}).value("success", 0), 1);
    const Json comments = post("news/comment", {{"newsId", item}, {"page", "1"}})["data"];
    ASSERT_EQ(comments[0].value("content", ""), "写得好");
    const std::string commentId = std::to_string(comments[1]["id"].get<int64_t>());
    ASSERT_EQ(me("newsReplyMutual/publish", {{"newsReplyId", commentId}, {"content", "同意"}}).value("success", 0), 1);

    restart();
    EXPECT_EQ(post("news/qanto/list", {{"page", "1"}, {"pageSize", "20"}})["data"][0]["star"].get<int>(), likes + 1);
    const Json kept = post("news/comment", {{"newsId", item}, {"page", "1"}})["data"];
    EXPECT_EQ(kept[0].value("content", ""), "写得好");
    EXPECT_EQ(kept[1]["newsReplyMutualList"].back().value("content", ""), "同意");
    // The demo account deletes its own comment in the next run.
    const std::string own = std::to_string(kept[0]["id"].get<int64_t>());
    EXPECT_EQ(me("news/comment/delete", {{"commentId", own}}).value("success", 0), 1);
    restart();
    EXPECT_NE(post("news/comment", {{"newsId", item}, {"page", "1"}})["data"][0].value("content", ""), "写得好");
}

// Each member likes an article, an impression and a topic once: a second
// like is refused and counts nothing, in this run and the next; another
// member's like counts; the impression lists show each member's own like.
TEST_F(DemoKeptWorldTest, EachMemberLikesAnItemOnce)
{
    const std::string other =
        registerAccount("13900139077", "secret", "新朋友")
            .value("message", "");
    ASSERT_FALSE(other.empty());
    auto column = [&] { return post("news/qanto/list", {{"page", "1"}, {"pageSize", "20"}})["data"][0]; };
    auto applicant = [&](const std::string& token) {
        return post("impressApi/i1/otherApplyUsers", {{"gender", "2"}, {"page", "1"}, {"pageSize", "10"}}, token)["data"]
            [0];
    };
    auto merged = [&](const std::string& token) {
        return post("impressApi/news/mergeList", {{"gender", "2"}, {"page", "1"}, {"pageSize", "20"}}, token)["data"]
            [0];
    };
    auto countOf = [](const Json& value) {
        return value.is_string() ? std::stoi(value.get<std::string>()) : value.get<int>();
    };
    struct Case {
        const char* name;
        const char* path;
        const char* parameter;
        std::string id;
        std::function<int()> likes;
    };
    const Case cases[] = {
        {"column article", "news/star", "id", std::to_string(column()["id"].get<int64_t>()),
         [&] { return countOf(column()["star"]); }},
        {"impression", "impressApi/star", "impressEditId", applicant(demoToken()).value("impressEditId", ""),
         [&] { return countOf(applicant(demoToken())["star"]); }},
        {"topic", "forum/star", "id", std::to_string(newestTopics()[1]["id"].get<int64_t>()),
         [&] { return countOf(newestTopics()[1]["nice"]); }},
    };
    ASSERT_EQ(merged(demoToken()).value("impressEditId", ""), cases[1].id);
    EXPECT_FALSE(applicant(demoToken()).value("isLike", true));
    EXPECT_FALSE(merged(demoToken()).value("isLike", true));
    std::vector<int> before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        before.push_back(c.likes());
        const Json first = me(c.path, {{c.parameter, c.id}});
        ASSERT_EQ(first.value("success", 0), 1) << first.dump();
        const Json second = me(c.path, {{c.parameter, c.id}});
        EXPECT_EQ(second.value("success", 1), 0);
        EXPECT_EQ(second.value("message", ""), "已经赞过了");
        EXPECT_EQ(c.likes(), before.back() + 1);
    }
    EXPECT_TRUE(applicant(demoToken()).value("isLike", false));
    EXPECT_TRUE(merged(demoToken()).value("isLike", false));
    EXPECT_FALSE(applicant(other).value("isLike", true));
    EXPECT_FALSE(merged(other).value("isLike", true));

    restart();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(me(c.path, {{c.parameter, c.id}}).value("success", 1), 0);
        EXPECT_EQ(c.likes(), before[i] + 1);
        EXPECT_EQ(post(c.path, {{c.parameter, c.id}}, other).value("success", 0), 1);
        EXPECT_EQ(post(c.path, {{c.parameter, c.id}}, other).value("success", 1), 0);
        EXPECT_EQ(c.likes(), before[i] + 2);
    }
    EXPECT_TRUE(applicant(demoToken()).value("isLike", false));
    EXPECT_TRUE(applicant(other).value("isLike", false));
}

// An impression application and a certification application are kept; a
// card uploaded in the next run does not replace the one on record.
TEST_F(DemoKeptWorldTest, ApplicationsAreKept)
{
    const std::string picture = std::string(LUNAVY_SOURCE_DIR) + "/resources/demo/pictures/avatar/10086.png";
    std::ifstream in(picture, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string photo = upload("img/uploads", "imgs", bytes).value("message", "");
    ASSERT_EQ(me("impressApi/add", {{"userName", "林小月"}, {"imgs", photo}}).value("success", 0), 1);
    const Json uploaded = upload("img/upload", "img", bytes);
    ASSERT_EQ(uploaded.value("success", 0), 1) << uploaded.dump();
    const std::string onRecord = uploaded["message"];
    ASSERT_EQ(me("home/info/change/authentication", {{"jobUrl", onRecord}}).value("success", 0), 1);

    restart();
    EXPECT_TRUE(world_->hasImpressionApplication("10086"));
    EXPECT_EQ(me("impressApi/applyStatus")["data"].value("status", -1), 1);
    const Json record = me("authentication/self")["data"];
    EXPECT_EQ(record.value("job", ""), "0");
    EXPECT_EQ(record.value("jobUrl", ""), onRecord);
    const Json again = upload("img/upload", "img", bytes);
    ASSERT_EQ(again.value("success", 0), 1);
    EXPECT_NE(again.value("message", ""), onRecord);
    httplib::Client client("127.0.0.1", service_->port());
    const std::string prefix = std::string("http://") + standin::kDemoServiceHost;
    auto served = client.Get(onRecord.substr(prefix.size()).c_str());
    ASSERT_TRUE(served);
    // The picture as the service encodes it again from its pixels.
    EXPECT_TRUE(served->body == platform::Image::fromData(bytes)->pngData());
}

// An upload is kept as the service encodes its picture again from its
// pixels: whatever the file carried after it is neither kept nor served, and
// the picture is served with its type. A member's uploads together stay
// within the quota; past it one is refused, another member's is not.
TEST_F(DemoKeptWorldTest, AnUploadIsKeptAsItsPictureAloneWithinTheMembersQuota)
{
    const std::string png = platform::Image::solid(platform::Color::rgb(200, 40, 40), {16, 16}, 1)->pngData();
    const std::string clean = platform::Image::fromData(png)->pngData();
    const std::string sent = png + std::string(8'000'000, 'x');
    auto avatar = [&](const std::string& token) {
        return postFiles("home/info/change/head", {}, {{"head", sent}}, token);
    };
    // Encoded again by the path's preparation, before the handler and outside its lock.
    std::atomic<int> prepared{0};
    service_->setPreparationHook([&](const standin::ServiceRequest& request) {
        prepared += request.path == "home/info/change/head" ? 1 : 0;
    });
    const Json reply = avatar(demoToken());
    ASSERT_EQ(reply.value("success", 0), 1) << reply.dump();
    EXPECT_EQ(prepared, 1);
    const std::string url = reply.value("message", "");
    const std::string prefix = std::string("http://") + standin::kDemoServiceHost;
    httplib::Client client("127.0.0.1", service_->port());
    auto served = client.Get(url.substr(prefix.size()).c_str());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(served->body.size(), clean.size());
    EXPECT_TRUE(served->body == clean);
    uint64_t onDisk = 0;
    for (const auto& entry : fs::recursive_directory_iterator(state_ + "/uploads")) {
        onDisk += entry.is_regular_file() ? entry.file_size() : 0;
    }
    EXPECT_EQ(onDisk, clean.size());
    EXPECT_EQ(world_->uploadedBytes("10086"), clean.size());

    // Uploads of earlier runs fill the member's quota but for one more such
    // picture: one kept with its size, one from before sizes were kept (its file's size counts).
    // The last one is a picture for a post: a new avatar would take the place of the one before.
    auto picture = [&](const std::string& token) { return postFiles("img/uploads", {}, {{"imgs", sent}}, token); };
    stopService();
    const uint64_t olderSize = 1000;
    std::ofstream(state_ + "/uploads/older.jpg", std::ios::binary) << std::string(olderSize, 'j');
    {
        auto store = platform::JsonRowStore::open(state_ + "/world.db");
        store->put("uploads", prefix + "/uploads/earlier.png",
                   Json{{"owner", "10086"},
                        {"width", 4000},
                        {"height", 3000},
                        {"bytes", standin::DemoWorld::kUploadQuota - 2 * clean.size() - olderSize}});
        store->put("uploads", prefix + "/uploads/older.jpg", Json{{"owner", "10086"}, {"width", 1}, {"height", 1}});
    }
    restart();
    EXPECT_EQ(picture(demoToken()).value("success", 0), 1) << "the quota is reached, not passed";
    EXPECT_EQ(world_->uploadedBytes("10086"), standin::DemoWorld::kUploadQuota);
    const Json refused = avatar(demoToken());
    EXPECT_EQ(refused.value("success", -1), 0);
    EXPECT_EQ(refused.value("message", ""), standin::DemoWorld::kUploadQuotaFull);
    EXPECT_EQ(world_->uploadedBytes("10086"), standin::DemoWorld::kUploadQuota);
    EXPECT_EQ(avatar(tokenOf("100003")).value("success", 0), 1) << "another member has her own quota";
}

// Registered accounts of the state file an older service kept are taken
// over, and the file, which held each password's MD5, goes once the store
// kept them; a world whose store cannot be read is set aside and starts
// afresh, taking over an older file that is there again.
TEST_F(DemoKeptWorldTest, AccountsOfTheOlderFileAreTakenOverAndADamagedStoreSetAside)
{
    stopService();
    fs::remove_all(state_);
    fs::create_directories(state_);
    auto upperMd5 = [](const std::string& text) { return platform::crypto::hex(platform::crypto::md5(text), true); };
    const std::string md5 = upperMd5("abc123");
    const std::string olderFile = Json{
        {"accounts", Json::array({{{"phone", "13900139000"},
                                   {"pomar", "20481"},
                                   {"passwordMd5", md5},
                                   {"token", "demo-token-20481"},
                                   {"userName", "小月亮"}}})},
        {"nextPomar", 20482}}.dump();
    std::ofstream(state_ + "/accounts.json") << olderFile;
    startService(state_);
    EXPECT_FALSE(fs::exists(state_ + "/accounts.json")) << "the older file goes once the store took it over";
    const Json login = post("home/login/index", {{"staffCode", "13900139000"}, {"password", md5}});
    ASSERT_EQ(login.value("success", 0), 1);
    EXPECT_EQ(login["data"].value("userName", ""), "小月亮");
    // The older file's made-up token names nobody; the login gave a new one.
    EXPECT_EQ(world_->memberOfToken("demo-token-20481"), "");
    EXPECT_EQ(world_->memberOfToken(login.value("message", "")), "20481");
    EXPECT_EQ(registerAccount("13900139001", "secret", "b")["data"].value(
                  "pomar", ""),
              "20482");
    for (const auto& row : keptRows()) {
        EXPECT_EQ(row.find(md5), std::string::npos) << row;
    }
    // The next run has the accounts from the store alone.
    restart();
    EXPECT_EQ(post("home/login/index", {{"staffCode", "13900139000"}, {"password", md5}}).value("success", 0), 1);

    // A damaged store is set aside: what only it held is gone.
    stopService();
    std::ofstream(state_ + "/world.db", std::ios::trunc) << "not a database at all, and long enough to be read";
    startService(state_);
    EXPECT_TRUE(fs::exists(state_ + "/world.db.corrupt-1"));
    EXPECT_EQ(
        post("home/login/index", {{"staffCode", "13800138000"}, {"password", kDemoPasswordMd5}}).value("success", 0),
        1);
    EXPECT_EQ(post("home/login/index", {{"staffCode", "13900139001"}, {"password", upperMd5("secret")}}).value("success", 1),
              0);
    EXPECT_EQ(post("home/login/index", {{"staffCode", "13900139000"}, {"password", md5}}).value("success", 1), 0);

    // An older file there again (put back from a copy) is taken over by the new store, and goes.
    stopService();
    std::ofstream(state_ + "/world.db", std::ios::trunc) << "damaged again, and long enough to be read too";
    std::ofstream(state_ + "/accounts.json") << olderFile;
    startService(state_);
    EXPECT_TRUE(fs::exists(state_ + "/world.db.corrupt-2"));
    EXPECT_EQ(post("home/login/index", {{"staffCode", "13900139000"}, {"password", md5}}).value("success", 0), 1);
    EXPECT_FALSE(fs::exists(state_ + "/accounts.json"));

    // A store that cannot be opened keeps nothing in the folder: the run
    // starts from the older file, which stays for a run that can keep it.
    stopService();
    fs::remove(state_ + "/world.db");
    fs::create_directories(state_ + "/world.db");
    std::ofstream(state_ + "/accounts.json") << olderFile;
    startService(state_);
    EXPECT_EQ(post("home/login/index", {{"staffCode", "13900139000"}, {"password", md5}}).value("success", 0), 1);
    EXPECT_TRUE(fs::exists(state_ + "/accounts.json"));
}

}  // namespace

namespace {

// Forum notices follow the forum: a floor or sub-reply made after a notice was
// read makes a new one, in this run and the next, and one deleted takes its
// notice along. Both members log in through the service.
TEST_F(DemoKeptWorldTest, NoticesFollowTheForumAfterAReadAndADelete)
{
    const std::string owner =
        post("home/login/index", {{"staffCode", "13800138000"}, {"password", kDemoPasswordMd5}}).value("message", "");
    const Json registered = registerAccount("13900139021", "secret", "新邻居");
    const std::string replier = registered.value("message", "");
    ASSERT_FALSE(owner.empty());
    ASSERT_FALSE(replier.empty()) << registered.dump();
    auto notices = [&] { return post("forumMsgPush/pushOut", {}, owner)["data"]; };
    // The unread count, checked against the unread notices listed.
    auto unread = [&] {
        const Json list = notices();
        const int64_t count = post("forumMsgPush/count", {}, owner)["data"].get<int64_t>();
        EXPECT_EQ(count, std::count_if(list.begin(), list.end(), [](const Json& n) { return n.value("readed", 1) == 0; }));
        return count;
    };
    // The notice telling of the floor (or sub-reply) `childMsg`; null when none does.
    auto noticeOf = [&](const std::string& text) {
        for (const auto& n : notices()) {
            if (n.value("childMsg", "") == text) {
                return n;
            }
        }
        return Json();
    };

    ASSERT_EQ(post("forum/publish", {{"title", "周末去哪"}, {"content", "求推荐"}, {"forumType", "3"}, {"anonymous", "0"}},
                   owner)
                  .value("success", 0),
              1);
    const std::string topic = std::to_string(newestTopics()[0]["id"].get<int64_t>());
    ASSERT_EQ(post("forumReply/publish", {{"id", topic}, {"content", "去西溪"}}, replier).value("success", 0), 1);
    const Json first = noticeOf("去西溪");
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first.value("readed", -1), 0);
    const int64_t before = unread();
    ASSERT_EQ(post("forumMsgPush/changeStatus", {{"fmpId", std::to_string(first["fmpId"].get<int64_t>())}}, owner)
                  .value("success", 0),
              1);
    EXPECT_LT(unread(), before);
    EXPECT_EQ(noticeOf("去西溪").value("readed", -1), 1);

    // A floor after the read makes a notice of its own, unread.
    const Json second = post("forumReply/publish", {{"id", topic}, {"content", "去良渚"}}, replier);
    ASSERT_EQ(second.value("success", 0), 1);
    ASSERT_TRUE(noticeOf("去良渚").is_object()) << notices().dump();
    EXPECT_EQ(noticeOf("去良渚").value("readed", -1), 0);
    unread();

    // A sub-reply to the owner's own floor does too.
    const Json ownFloor = post("forumReply/publish", {{"id", topic}, {"content", "都想去"}}, owner);
    const std::string ownFloorId = std::to_string(ownFloor["data"]["id"].get<int64_t>());
    const Json sub = post("forumReplyMutual/publish",
                          {{"forumReplyId", ownFloorId}, {"content", "一起吧"}, {"toPomar", "10086"}}, replier);
    ASSERT_EQ(sub.value("success", 0), 1);
    ASSERT_TRUE(noticeOf("一起吧").is_object());
    const int64_t withBoth = unread();

    // The next run shows the same, the read one still read.
    restart();
    EXPECT_EQ(noticeOf("去西溪").value("readed", -1), 1);
    EXPECT_EQ(noticeOf("去良渚").value("readed", -1), 0);
    EXPECT_EQ(unread(), withBoth);

    // A deleted floor and a deleted sub-reply take their notices along.
    ASSERT_EQ(post("forumReply/delReply", {{"forumReplyId", std::to_string(second["data"]["id"].get<int64_t>())}},
                   replier)
                  .value("success", 0),
              1);
    ASSERT_EQ(post("forumReplyMutual/delMutual",
                   {{"forumReplyMutualId", std::to_string(sub["data"]["id"].get<int64_t>())}}, replier)
                  .value("success", 0),
              1);
    EXPECT_TRUE(noticeOf("去良渚").is_null());
    EXPECT_TRUE(noticeOf("一起吧").is_null());
    unread();
    restart();
    EXPECT_TRUE(noticeOf("去良渚").is_null());
    EXPECT_EQ(noticeOf("去西溪").value("readed", -1), 1);
}

}  // namespace
