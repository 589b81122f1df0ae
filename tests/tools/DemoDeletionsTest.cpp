/*
 * Checks that deleting each kind of thing a member makes (a topic, floor, sub-reply, news or
 * impression comment or reply, event review reply or album post) also removes what hangs off it
 * from every route, count and stored row, and that its ids are never given out again, even after a
 * restart. The fixture posts as a member, keeping each member's token until a restart, and its
 * helpers publish things, join whole routes into one string and take a snapshot of counts.
 * deletables() pairs each kind with how to make it, delete it and name its stored rows. The main
 * test puts each kind through make, probe, delete, probe again, make again, restart and make once
 * more, and a marker of its own in each round lets every probe search the text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoNews.h"

using platform::Json;

namespace {

// What a member deletes, and what hangs off it, against the demo service on a
// state folder of its own: the demo account (10086) and the members 100002
// and 100003, each logged in.
class DemoDeletionsTest : public DemoStateFixture {
public:
    using Fields = DemoStateFixture::Fields;

    // As the member; "" for a request without a token.
    Json as(const std::string& member, const std::string& path, Fields params)
    {
        // A token is fetched once per member and reused; restartService empties this cache, so the
        // first request after a restart fetches a new one.
        if (!member.empty() && !tokens_.count(member)) {
            tokens_[member] = tokenOf(member);
        }
        // An empty member sends an empty token. The map lookup is only reached once the member's
        // token has been cached.
        return post(path, std::move(params), member.empty() ? "" : tokens_[member]);
    }
    void restartService()
    {
        restart();
        // Tokens from before the restart are dropped so that none of them is sent to the restarted
        // service.
        tokens_.clear();
    }

    // A topic published by the member, found in the newest topics: its id.
    std::string publishTopic(const std::string& member, const std::string& title, bool anonymous)
    {
        // The publish reply is not read for an id. The topic is found by its title among the
        // newest topics, so each call needs a title of its own, which the round's marker gives in
        // the main test.
        const Json published = as(member, "forum/publish",
                                  {{"anonymous", anonymous ? "1" : "0"},
                                   {"content", title + "的内容"},
                                   {"forumType", "14"},
                                   {"imgs", ""},
                                   {"phoneType", "1"},
                                   {"title", title}});
        EXPECT_EQ(published["success"], 1) << published.dump();
        // Only one page of 100 newest topics is searched, so a topic beyond it is reported as
        // missing and an empty id is answered.
        for (const auto& topic : newestTopics(member)) {
            if (topic["title"] == title) {
                return replyText(topic["id"]);
            }
        }
        ADD_FAILURE() << "the topic " << title << " is not among the newest";
        // The empty id lets callers stop with ASSERT_FALSE(made.id.empty()).
        return "";
    }
    Json newestTopics(const std::string& member)
    {
        // Only the answer's data is returned; its success flag is not checked here.
        return as(member, "forum/allTypeList",
                  {{"forumType", ""}, {"sort", "2"}, {"page", "1"}, {"pageSize", "100"}})["data"];
    }
    std::string publishFloor(const std::string& member, const std::string& topic, const std::string& content)
    {
        const Json published = as(member, "forumReply/publish", {{"id", topic}, {"content", content}, {"imgs", ""}});
        EXPECT_EQ(published["success"], 1) << published.dump();
        // Unlike a topic's, a floor's id is read from the publish reply itself.
        return replyText(published["data"]["id"]);
    }
    std::string publishSubReply(const std::string& member, const std::string& floor, const std::string& to,
                                const std::string& content)
    {
        const Json published =
            as(member, "forumReplyMutual/publish", {{"forumReplyId", floor}, {"toPomar", to}, {"content", content}});
        EXPECT_EQ(published["success"], 1) << published.dump();
        return replyText(published["data"]["id"]);
    }
    // A topic of 100002's own that she did not post anonymously, where the
    // floors go (one with a floor of her own among them), and that floor.
    void findHost()
    {
        // Only the first 20 of 100002's topics are tried. When none of them has a floor, host_ and
        // hostFloor_ stay empty, and the main test stops on ASSERT_FALSE(host_.empty()).
        const Json mine =
            as("100002", "forum/myForum", {{"pomar", "100002"}, {"page", "1"}, {"pageSize", "20"}})["data"];
        for (const auto& topic : mine) {
            // Floors are read without a token. The first listed floor of the first topic that has
            // any becomes the host floor.
            const Json floors = as("", "forumReply/showOwner",
                                   {{"id", replyText(topic["id"])}, {"sort", "1"}, {"page", "1"}, {"pageSize", "20"}});
            if (!floors["data"].empty()) {
                host_ = replyText(topic["id"]);
                hostFloor_ = replyText(floors["data"][0]["id"]);
                return;
            }
        }
    }

    // The id of the first demo news item of each kind. itemOf answers 0 when no item is of that
    // kind, and that is then sent as "0".
    std::string newsItem() const { return std::to_string(itemOf(standin::DemoNewsKind::SlowLife)); }
    std::string impressionItem() const { return std::to_string(itemOf(standin::DemoNewsKind::Impression)); }
    static int64_t itemOf(standin::DemoNewsKind kind)
    {
        for (const auto& item : standin::demoNewsItems()) {
            if (item.kind == kind) {
                return item.id;
            }
        }
        return 0;
    }
    // The item's comments, read without a token as one page of 100.
    Json newsComments() { return as("", "news/comment", {{"page", "1"}, {"pageSize", "100"}, {"newsId", newsItem()}}); }
    Json impressionComments()
    {
        return as("", "impressCommentApi/list",
                  {{"page", "1"}, {"pageSize", "100"}, {"impressEditId", impressionItem()}});
    }
    Json reviews() { return as("", "oeyApi/comment/list/9", {{"page", "1"}, {"pageSize", "100"}}); }
    Json album()
    {
        // Read as 100002, listing the demo account's album.
        return as("100002", "friend/album/index", {{"page", "1"}, {"pageSize", "100"}, {"pomar", "10086"}});
    }

    // The addresses of a picture uploaded as the demo account's.
    std::string uploadPicture()
    {
        // A 24 by 24 solid-colour JPEG at quality 0.9 is built in memory, so the upload needs no
        // file on disk.
        const std::string photo = platform::Image::solid(platform::Color::rgb(90, 160, 60), {24, 24}, 1)->jpegData(0.9);
        const Json uploaded = postFiles("img/uploads", {}, {{"imgs", photo}}, demoToken());
        EXPECT_EQ(uploaded["success"], 1) << uploaded.dump();
        // The uploaded addresses come back in the message field, not in data.
        return replyText(uploaded["message"]);
    }

    // What every route that shows the forum, the notices, the comments and
    // the album answers, as each member and without one; `topics` and
    // `floors` are probed on the routes that show one topic or one floor.
    std::string everyRoute(const std::vector<std::string>& topics, const std::vector<std::string>& floors)
    {
        // Every answer is appended as dumped JSON, so callers can only search the joined text for
        // a marker; neither the order nor the boundaries between answers matter to them.
        std::string shown;
        // "" probes without a token; the literals are copied into std::string so they can be
        // passed to `as`.
        for (const std::string member : {"", "10086", "100002"}) {
            shown += newestTopics(member).dump();
        }
        for (const std::string member : {"10086", "100002"}) {
            shown += as(member, "forum/myForum", {{"pomar", member}, {"page", "1"}, {"pageSize", "100"}}).dump();
        }
        for (const auto& topic : topics) {
            shown +=
                as("", "forumReply/detailedShow", {{"id", topic}, {"sort", "1"}, {"page", "1"}, {"pageSize", "100"}})
                    .dump();
            shown +=
                as("10086", "forumReply/showOwner", {{"id", topic}, {"sort", "1"}, {"page", "1"}, {"pageSize", "100"}})
                    .dump();
        }
        for (const auto& floor : floors) {
            shown += as("", "forumReply/floorShow", {{"forumReplyId", floor}}).dump();
            shown += as("", "forum/forumAndFloor", {{"forumReplyId", floor}}).dump();
        }
        // The notices of all three members are read, 100003's too, because some kinds make replies
        // as 100003.
        for (const std::string member : {"10086", "100002", "100003"}) {
            shown += as(member, "forumMsgPush/pushOut", {}).dump();
        }
        shown += newsComments().dump() + impressionComments().dump() + reviews().dump() + album().dump();
        return shown;
    }

    // The counts the routes show: the forum's sections, the members' unread
    // notices, the host topic's replies and likes, the comment lists' and the album's lengths.
    Json counts()
    {
        // Everything goes into one object so that two snapshots compare with a single ==. A key
        // left out of both snapshots still compares equal.
        Json out = Json::object();
        out["sections"] = as("", "forum/counts", {})["data"];
        for (const std::string member : {"10086", "100002", "100003"}) {
            out["unread " + member] = as(member, "forumMsgPush/count", {})["data"];
        }
        // The host topic's replies and likes come from the newest-topics listing. If host_ is not
        // on that page, both keys are left out of the snapshot.
        for (const auto& topic : newestTopics("")) {
            if (replyText(topic["id"]) == host_) {
                out["host replies"] = topic["replyTimes"];
                out["host likes"] = topic["nice"];
            }
        }
        const Json column = as("", "news/sd/list", {{"page", "1"}, {"pageSize", "100"}})["data"];
        for (const auto& item : column) {
            if (replyText(item["id"]) == newsItem()) {
                out["news comments"] = item["replyTimes"];
            }
        }
        // These are the lengths of a first page of 100, so a list longer than 100 entries would
        // hide a change at its end.
        out["news list"] = newsComments()["data"].size();
        out["impression list"] = impressionComments()["data"].size();
        out["reviews"] = reviews()["data"].size();
        out["album"] = album()["data"].size();
        return out;
    }

    // Marks read every notice whose text carries the marker, as the member it
    // is for; answers their ids.
    std::set<int64_t> readNoticesWith(const std::string& marker)
    {
        // Each matching notice is marked read by the member it is for, so the store holds a read
        // mark that keptReadMarks can later look for.
        std::set<int64_t> read;
        for (const std::string member : {"10086", "100002", "100003"}) {
            const Json notices = as(member, "forumMsgPush/pushOut", {})["data"];
            for (const auto& notice : notices) {
                // The whole notice is dumped and searched, so the marker may sit in any of its
                // fields.
                if (notice.dump().find(marker) != std::string::npos) {
                    const int64_t id = notice["fmpId"].get<int64_t>();
                    EXPECT_EQ(as(member, "forumMsgPush/changeStatus", {{"fmpId", std::to_string(id)}})["success"], 1);
                    read.insert(id);
                }
            }
        }
        return read;
    }
    // The notice ids the store keeps as read, of every member.
    std::set<int64_t> keptReadMarks() const
    {
        std::set<int64_t> read;
        // Rows are key=value text. Only keys starting with notices/ are read, and the text after
        // their first '=' is parsed as JSON.
        for (const auto& row : keptRows(state_)) {
            if (row.rfind("notices/", 0) == 0) {
                const Json kept = Json::parse(row.substr(row.find('=') + 1), nullptr, false);
                // A kept value without a read array adds nothing, because value() falls back to an
                // empty array.
                for (const auto& id : kept.value("read", Json::array())) {
                    read.insert(id.get<int64_t>());
                }
            }
        }
        return read;
    }

    // The rows of the state folder's store that hold the text.
    std::vector<std::string> keptWith(const std::string& marker) const
    {
        std::vector<std::string> found;
        for (const auto& row : keptRows(state_)) {
            // The whole row is searched, key and value alike.
            if (row.find(marker) != std::string::npos) {
                found.push_back(row);
            }
        }
        return found;
    }

    std::map<std::string, std::string> tokens_;  // by member
    // Set by findHost to 100002's topic with floors and to its first floor; both are empty until
    // then.
    std::string host_;
    std::string hostFloor_;
};

// A thing a member made, with what hangs off it: ids to probe on the routes
// that show one topic or one floor, and every id given on the way.
struct MadeThing {
    // The made thing's own id; `topics` and `floors` feed everyRoute's single-topic and
    // single-floor probes, and `given` is checked against ids made later.
    std::string id;
    std::vector<std::string> topics;
    std::vector<std::string> floors;
    std::vector<std::string> given;
};

struct DeletableThing {
    // Shown by SCOPED_TRACE, so a failure names the kind it happened in.
    const char* name;
    // Makes the thing as the demo account, its text and the texts of what
    // hangs off it carrying `marker`.
    std::function<MadeThing(DemoDeletionsTest&, const std::string& marker)> make;
    // Deletes it as the demo account.
    std::function<Json(DemoDeletionsTest&, const MadeThing&)> remove;
    // The kept rows named after it (its likes) that go with it.
    std::function<std::vector<std::string>(const MadeThing&)> rowKeys = [](const MadeThing&) {
        // By default a kind names no rows, so only the topic kind checks rows by key.
        return std::vector<std::string>();
    };
};

std::vector<DeletableThing> deletables()
{
    using T = DemoDeletionsTest;
    // Forwards to the fixture's `as`; every lambda below captures it by value.
    auto as = [](T& t, const std::string& member, const std::string& path, DemoDeletionsTest::Fields params) {
        return t.as(member, path, std::move(params));
    };
    // Only hands back the fixture by reference, used under the name f.
    auto self = [](T& t) -> T& { return t; };
    return {
        {"topic: its floors by two members, a sub-reply, a like and the notices they make",
         [=](T& t, const std::string& marker) {
             auto& f = self(t);
             MadeThing made;
             // Published anonymously by the demo account, with the marker in the title so
             // publishTopic can find this round's topic.
             made.id = f.publishTopic("10086", marker + "题", true);
             const std::string theirs = f.publishFloor("100002", made.id, marker + "她的楼");
             const std::string mine = f.publishFloor("10086", made.id, marker + "我的楼");
             // The demo account answers 100002's floor, so both members' floors and a sub-reply
             // hang off the topic, alongside 100002's like.
             const std::string answer = f.publishSubReply("10086", theirs, "100002", marker + "回答");
             EXPECT_EQ(as(t, "100002", "forum/star", {{"id", made.id}})["success"], 1);
             made.topics = {made.id};
             made.floors = {theirs, mine};
             made.given = {made.id, theirs, mine, answer};
             return made;
         },
         [=](T& t, const MadeThing& made) {
             return as(t, "10086", "forum/delForum", {{"forumId", made.id}});
         },
         [](const MadeThing& made) {
             // Prefixes of rows that must be gone. The '=' closes the key, so a topic:12 prefix
             // does not also match the rows of topic:123.
             return std::vector<std::string>{"likes/topic:" + made.id + "=", "likers/topic:" + made.id + "="};
         }},
        {"floor: its sub-reply by another member and the notices both make",
         [=](T& t, const std::string& marker) {
             auto& f = self(t);
             MadeThing made;
             // Written on the host topic, so only the floor is deleted and the topic's listed
             // reply count must come back to its earlier value.
             made.id = f.publishFloor("10086", f.host_, marker + "楼");
             const std::string answer = f.publishSubReply("100003", made.id, "10086", marker + "回答");
             made.topics = {f.host_};
             made.floors = {made.id};
             made.given = {made.id, answer};
             return made;
         },
         [=](T& t, const MadeThing& made) {
             return as(t, "10086", "forumReply/delReply", {{"forumReplyId", made.id}});
         }},
        {"sub-reply: the notice it makes for the floor's author",
         [=](T& t, const std::string& marker) {
             auto& f = self(t);
             MadeThing made;
             // Answers 100002's host floor, so deleting it leaves the floor and the topic in
             // place.
             made.id = f.publishSubReply("10086", f.hostFloor_, "100002", marker + "回答");
             made.topics = {f.host_};
             made.floors = {f.hostFloor_};
             made.given = {made.id};
             return made;
         },
         [=](T& t, const MadeThing& made) {
             return as(t, "10086", "forumReplyMutual/delMutual", {{"forumReplyMutualId", made.id}});
         }},
        {"news comment: a reply by another member",
         [=](T& t, const std::string& marker) {
             auto& f = self(t);
             MadeThing made;
             EXPECT_EQ(as(t, "10086", "news/publish", {{"id", f.newsItem()}, {"content", marker + "评论"}})["success"],
                       1);
             // Takes the first listed comment as the one just published.
             made.id = replyText(f.newsComments()["data"][0]["id"]);
             const Json answer = as(t, "100003", "newsReplyMutual/publish",
                                    {{"newsReplyId", made.id}, {"toPomar", "10086"}, {"content", marker + "回复"}});
             EXPECT_EQ(answer["success"], 1) << answer.dump();
             made.given = {made.id, replyText(answer["data"]["nrmId"])};
             return made;
         },
         [=](T& t, const MadeThing& made) {
             return as(t, "10086", "news/comment/delete", {{"commentId", made.id}});
         }},
        {"news reply",
         [=](T& t, const std::string& marker) {
             auto& f = self(t);
             // Replies to whatever comment is listed first; only the reply is deleted, so that
             // comment stays.
             const std::string comment = replyText(f.newsComments()["data"][0]["id"]);
             const Json answer = as(t, "10086", "newsReplyMutual/publish",
                                    {{"newsReplyId", comment}, {"toPomar", "100003"}, {"content", marker + "回复"}});
             EXPECT_EQ(answer["success"], 1) << answer.dump();
             MadeThing made;
             made.id = replyText(answer["data"]["nrmId"]);
             made.given = {made.id};
             return made;
         },
         [=](T& t, const MadeThing& made) {
             return as(t, "10086", "news/reply/delete", {{"replyId", made.id}});
         }},
        {"impression comment: a reply by another member",
         [=](T& t, const std::string& marker) {
             auto& f = self(t);
             MadeThing made;
             EXPECT_EQ(as(t, "10086", "impressCommentApi/publish",
                          {{"impressEditId", f.impressionItem()}, {"content", marker + "评论"}})["success"],
                       1);
             made.id = replyText(f.impressionComments()["data"][0]["impressCommentId"]);
             const Json answer =
                 as(t, "100003", "impressReplyApi/publish",
                    {{"impressCommentId", made.id}, {"toPomar", "10086"}, {"content", marker + "回复"}});
             EXPECT_EQ(answer["success"], 1) << answer.dump();
             made.given = {made.id, replyText(answer["data"]["impressReplyId"])};
             return made;
         },
         [=](T& t, const MadeThing& made) {
             return as(t, "10086", "impressCommentApi/delete", {{"impressCommentId", made.id}});
         }},
        {"impression reply",
         [=](T& t, const std::string& marker) {
             auto& f = self(t);
             const std::string comment = replyText(f.impressionComments()["data"][0]["impressCommentId"]);
             const Json answer =
                 as(t, "10086", "impressReplyApi/publish",
                    {{"impressCommentId", comment}, {"toPomar", "100003"}, {"content", marker + "回复"}});
             EXPECT_EQ(answer["success"], 1) << answer.dump();
             MadeThing made;
             made.id = replyText(answer["data"]["impressReplyId"]);
             made.given = {made.id};
             return made;
         },
         [=](T& t, const MadeThing& made) {
             return as(t, "10086", "impressReplyApi/delete", {{"impressReplyId", made.id}});
         }},
        {"event review reply",
         [=](T& t, const std::string& marker) {
             auto& f = self(t);
             // Replies to the first listed review; only the reply is deleted.
             const std::string review = replyText(f.reviews()["data"][0]["oecmtId"]);
             const Json answer =
                 as(t, "10086", "oeyApi/comment/reply", {{"oecmtId", review}, {"content", marker + "回复"}});
             EXPECT_EQ(answer["success"], 1) << answer.dump();
             MadeThing made;
             made.id = replyText(answer["data"]["oecmtrId"]);
             made.given = {made.id};
             return made;
         },
         [=](T& t, const MadeThing& made) {
             return as(t, "10086", "oeyApi/delete/comment/reply", {{"oecmtrId", made.id}});
         }},
        {"album post: its like and comment by another member",
         [=](T& t, const std::string& marker) {
             auto& f = self(t);
             const Json added =
                 as(t, "10086", "friend/album/add", {{"content", marker + "动态"}, {"imgs", f.uploadPicture()}});
             EXPECT_EQ(added["success"], 1) << added.dump();
             MadeThing made;
             // Takes the first entry of the album as the post just added.
             made.id = replyText(f.album()["data"][0]["id"]);
             EXPECT_EQ(as(t, "100002", "friend/album/star", {{"id", made.id}})["success"], 1);
             EXPECT_EQ(
                 as(t, "100002", "friend/album/publish", {{"id", made.id}, {"content", marker + "评论"}})["success"],
                 1);
             made.given = {made.id};
             return made;
         },
         [=](T& t, const MadeThing& made) {
             return as(t, "10086", "friend/album/del", {{"id", made.id}});
         }},
    };
}

// Every thing a member deletes goes with what hangs off it: no route shows
// any of it, every count is as before it was made, the store keeps none of
// it, and what is made next gets an id never given before, after a restart
// of the service on the same state folder too.
TEST_F(DemoDeletionsTest, WhatIsDeletedStaysDeletedAndItsIdIsNeverGivenAgain)
{
    findHost();
    // The floor and sub-reply kinds are written under host_, so without such a topic the test
    // stops here.
    ASSERT_FALSE(host_.empty());
    int round = 0;
    size_t noticesRead = 0;
    for (const auto& thing : deletables()) {
        SCOPED_TRACE(thing.name);
        // Round 1's marker is gone1x. The trailing x keeps gone1x from matching inside a later
        // round's gone10x.
        const std::string marker = "gone" + std::to_string(++round) + "x";
        // Taken before the thing is made, so deleting it must bring back exactly these counts.
        const Json before = counts();
        const MadeThing made = thing.make(*this, marker);
        ASSERT_FALSE(made.id.empty());
        // Collects every id given during this round, across the first, next and later makes.
        std::set<std::string> given(made.given.begin(), made.given.end());
        // Proves the probes can see the marker at all, so the later absence checks mean something.
        ASSERT_NE(everyRoute(made.topics, made.floors).find(marker), std::string::npos)
            << "what was made shows before it is deleted";

        // Notices are read before the delete so that their read marks must go with them.
        const std::set<int64_t> readNotices = readNoticesWith(marker);
        noticesRead += readNotices.size();
        const Json removed = thing.remove(*this, made);
        ASSERT_EQ(removed["success"], 1) << removed.dump();
        // Deleting the same id a second time must report success 0.
        EXPECT_EQ(thing.remove(*this, made)["success"], 0) << "a second delete finds nothing";
        EXPECT_EQ(everyRoute(made.topics, made.floors).find(marker), std::string::npos);
        EXPECT_EQ(counts(), before);
        // The streamed message, and with it front(), is only evaluated when the check fails, so
        // front() never runs on an empty vector.
        EXPECT_TRUE(keptWith(marker).empty()) << keptWith(marker).front();
        for (int64_t notice : keptReadMarks()) {
            EXPECT_FALSE(readNotices.count(notice)) << "the read mark of the notice " << notice << " is kept";
        }
        for (const auto& key : thing.rowKeys(made)) {
            for (const auto& row : keptRows(state_)) {
                // rfind(key, 0) == 0 is a prefix test: no kept row may start with any of the named
                // keys.
                EXPECT_NE(row.rfind(key, 0), 0u) << row;
            }
        }

        // The next marker still contains the round's marker, so this thing is deleted before the
        // probe after the restart searches for it.
        const MadeThing next = thing.make(*this, marker + "next");
        EXPECT_FALSE(given.count(next.id)) << "the id " << next.id << " was given before";
        given.insert(next.given.begin(), next.given.end());
        ASSERT_EQ(thing.remove(*this, next)["success"], 1);

        // The restart uses the same state folder, and the token cache is emptied with it.
        restartService();
        EXPECT_EQ(everyRoute(made.topics, made.floors).find(marker), std::string::npos) << "after the restart";
        const MadeThing later = thing.make(*this, marker + "later");
        EXPECT_FALSE(given.count(later.id)) << "the id " << later.id << " was given before the restart";
        ASSERT_EQ(thing.remove(*this, later)["success"], 1);
        // The counts must equal the first snapshot after three makes and three deletes with a
        // restart in between.
        EXPECT_EQ(counts(), before) << "after the restart";
    }
    // The topic's, the floor's and the sub-reply's notices (two, two and one) were read before they went.
    EXPECT_EQ(noticesRead, 5u);
}

// The demo account publishes an anonymous topic, writes a floor on it and
// answers another member's floor there, then deletes it; that member's next
// topic is a new one: a new id, no floors, and her notices as they were
// before the deleted topic was written.
TEST_F(DemoDeletionsTest, ADeletedTopicLeavesNothingUnderTheNextOne)
{
    // Taken before the anonymous topic exists, so any notice it left behind would show in the
    // comparison.
    const Json noticesBefore = as("100002", "forumMsgPush/pushOut", {})["data"];
    const std::string topic = publishTopic("10086", "匿名的话", true);
    const std::string theirs = publishFloor("100002", topic, "她的楼");
    publishFloor("10086", topic, "作者的楼");
    publishSubReply("10086", theirs, "100002", "作者的回答");
    ASSERT_EQ(as("10086", "forum/delForum", {{"forumId", topic}})["success"], 1);

    // The loop ends with a restart, so the second run checks the same things after one.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "in the same run" : "after a restart");
        // The run number keeps the titles apart, so publishTopic finds this run's topic and not
        // the previous one's.
        const std::string next = publishTopic("100002", "新的话题" + std::to_string(run), false);
        EXPECT_NE(next, topic);
        const Json floors =
            as("", "forumReply/detailedShow", {{"id", next}, {"sort", "1"}, {"page", "1"}, {"pageSize", "20"}});
        ASSERT_EQ(floors["success"], 1);
        EXPECT_EQ(floors["data"], Json::array());
        EXPECT_EQ(as("100002", "forumMsgPush/pushOut", {})["data"], noticesBefore);
        // The other member's floor on the deleted topic is gone too: looking up its topic and
        // floor fails.
        EXPECT_EQ(as("", "forum/forumAndFloor", {{"forumReplyId", theirs}})["success"], 0);
        restartService();
    }
}

}  // namespace
