// Comments and replies as rows of their own in the stand-in's store: what a
// new one writes, whatever the length of its list; the album's comments
// within their bound; and an older store's lists converted when opened.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/graphics/Image.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoAlbum.h"
#include "tools/standin/DemoNews.h"

using platform::Json;

namespace {

class DemoCommentRowsTest : public DemoStateFixture {
protected:
    Json as(const std::string& path, Fields params) { return post(path, std::move(params), demoToken()); }

    static std::string itemOf(standin::DemoNewsKind kind)
    {
        for (const auto& item : standin::demoNewsItems()) {
            if (item.kind == kind) {
                return std::to_string(item.id);
            }
        }
        return "";
    }
    // Runs `sql` on the store's file beside the service: the first column of
    // each row it answers.
    std::multiset<std::string> onStoreFile(const std::string& sql)
    {
        std::multiset<std::string> rows;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((state_ + "/world.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(
                      db, sql.c_str(),
                      [](void* out, int, char** values, char**) {
                          static_cast<std::multiset<std::string>*>(out)->insert(values[0] ? values[0] : "");
                          return 0;
                      },
                      &rows, nullptr),
                  SQLITE_OK)
            << sql;
        sqlite3_close(db);
        return rows;
    }
    // Notes every write of the store's rows (a row written, rewritten or
    // erased, whatever its text) in a table of its own, by triggers: a row
    // rewritten with the text it had is a write too.
    void countWrites()
    {
        std::string sql = "CREATE TABLE IF NOT EXISTS writes (row TEXT);";
        for (const auto& [name, event, row] :
             {std::tuple{"written", "INSERT", "NEW"}, std::tuple{"rewritten", "UPDATE", "NEW"},
              std::tuple{"erased", "DELETE", "OLD"}}) {
            sql += std::string("CREATE TRIGGER IF NOT EXISTS ") + name + " AFTER " + event + " ON kept BEGIN " +
                   "INSERT INTO writes VALUES (" + row + ".part || '/' || " + row + ".id); END;";
        }
        onStoreFile(sql);
    }
    // The rows a request wrote (countWrites), each as often as it was written.
    std::multiset<std::string> written(const std::function<Json()>& request)
    {
        countWrites();
        onStoreFile("DELETE FROM writes");
        const Json reply = request();
        EXPECT_EQ(reply["success"], 1) << reply.dump().substr(0, 200);
        return onStoreFile("SELECT row FROM writes");
    }
};

// Once a list is kept, a comment on it writes its own row and the comment
// counter, and a reply its own row and the counter, however many comments
// the list holds: a list of 200 comments takes a new one as a list of 26
// does (every write counted, so rows rewritten with the text they had are
// seen). Neither the list nor another comment's row holds its text.
TEST_F(DemoCommentRowsTest, ACommentAndAReplyWriteTheirOwnRowsWhateverTheListsLength)
{
    const std::string shortItem = itemOf(standin::DemoNewsKind::SlowLife);
    const std::string longItem = itemOf(standin::DemoNewsKind::Interview);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(as("news/publish", {{"id", longItem}, {"content", "第" + std::to_string(i) + "条"}})["success"], 1);
    }
    // The short list is kept from its first change on.
    ASSERT_EQ(as("news/publish", {{"id", shortItem}, {"content", "第一条"}})["success"], 1);
    for (const auto& item : {shortItem, longItem}) {
        SCOPED_TRACE(item == shortItem ? "a list of 27" : "a list of 226");
        auto first = [&] {
            return as("news/comment", {{"newsId", item}, {"page", "1"}, {"pageSize", "1"}})["data"][0];
        };
        const auto comment = written([&] { return as("news/publish", {{"id", item}, {"content", "新的一条"}}); });
        const std::string id = replyText(first()["id"]);
        EXPECT_EQ(comment, (std::multiset<std::string>{"comment/0:" + id, "counters/nextCommentId"}));
        Json answer;
        const auto reply = written([&] {
            answer = as("newsReplyMutual/publish", {{"newsReplyId", id}, {"toPomar", "100003"}, {"content", "回复它"}});
            return answer;
        });
        EXPECT_EQ(reply, (std::multiset<std::string>{"commentReply/0:" + replyText(answer["data"]["nrmId"]),
                                                     "counters/nextCommentId"}));
        std::vector<std::string> holding;
        for (const auto& row : keptRows(state_)) {
            if (row.find("新的一条") != std::string::npos || row.find("回复它") != std::string::npos) {
                holding.push_back(row.substr(0, row.find('=')));
            }
        }
        EXPECT_EQ(holding.size(), 2u);
        // Deleting them erases their rows, and nothing is written in their place.
        const auto deleted = written([&] { return as("news/comment/delete", {{"commentId", id}}); });
        EXPECT_EQ(deleted, (std::multiset<std::string>{"comment/0:" + id,
                                                       "commentReply/0:" + replyText(answer["data"]["nrmId"])}));
        EXPECT_EQ(first()["content"], item == shortItem ? "第一条" : "第199条");
        for (const auto& row : keptRows(state_)) {
            EXPECT_EQ(row.find("新的一条"), std::string::npos) << row;
            EXPECT_EQ(row.find("回复它"), std::string::npos) << row;
        }
    }
    // Both lists as they were left, in the next run.
    const Json shortList = as("news/comment", {{"newsId", shortItem}, {"page", "1"}, {"pageSize", "100"}})["data"];
    const Json longList = as("news/comment", {{"newsId", longItem}, {"page", "3"}, {"pageSize", "100"}})["data"];
    restart();
    EXPECT_EQ(as("news/comment", {{"newsId", shortItem}, {"page", "1"}, {"pageSize", "100"}})["data"], shortList);
    EXPECT_EQ(as("news/comment", {{"newsId", longItem}, {"page", "3"}, {"pageSize", "100"}})["data"], longList);
    EXPECT_EQ(shortList.size(), 27u);
    EXPECT_EQ(longList.size(), 26u);
}

// An album post's comment is a row of its own, and a post takes at most
// kAlbumCommentLimit of them: the album's reply, which carries every
// comment of each post, stays within its bound. A read beside the refused
// one is answered.
TEST_F(DemoCommentRowsTest, AnAlbumCommentIsARowOfItsOwnWithinThePostsBound)
{
    auto firstPost = [&] {
        return as("friend/album/index", {{"page", "1"}, {"pageSize", "20"}, {"pomar", "10086"}})["data"][0];
    };
    const std::string id = replyText(firstPost()["id"]);
    const size_t made = firstPost()["comment"].size();
    const auto rows = written([&] { return as("friend/album/publish", {{"id", id}, {"content", "好看"}}); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows.count("counters/nextAlbumCommentId"));
    EXPECT_EQ(
        std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("albumComment/", 0) == 0; }),
        1);
    for (size_t i = made + 1; i < standin::kAlbumCommentLimit; ++i) {
        ASSERT_EQ(as("friend/album/publish", {{"id", id}, {"content", "第" + std::to_string(i) + "条"}})["success"], 1);
    }
    const auto before = keptRows(state_);
    const Json refused = as("friend/album/publish", {{"id", id}, {"content", "再来一条"}});
    EXPECT_EQ(refused["success"], 0);
    EXPECT_EQ(refused["message"], standin::kAlbumCommentsFull);
    EXPECT_EQ(keptRows(state_), before);
    EXPECT_EQ(post("forum/counts", {})["success"], 1) << "a plain read beside it";
    EXPECT_EQ(firstPost()["comment"].size(), standin::kAlbumCommentLimit);
    restart();
    const Json comments = firstPost()["comment"];
    ASSERT_EQ(comments.size(), standin::kAlbumCommentLimit);
    EXPECT_EQ(comments[made]["message"], "好看");
    EXPECT_EQ(comments.back()["message"], "第" + std::to_string(standin::kAlbumCommentLimit - 1) + "条");
}

// A store of an older run that kept each comment list in one row, and each
// album post's comments in its row, is converted when it is opened: the
// comments and replies show as they were, each is a row of its own from
// then on, in this run and the next, and new ones get ids above theirs.
TEST_F(DemoCommentRowsTest, AnOlderStoresCommentListsAreConvertedWhenOpened)
{
    const std::string item = itemOf(standin::DemoNewsKind::SlowLife);
    const std::string albumPost =
        replyText(as("friend/album/index", {{"page", "1"}, {"pageSize", "20"}, {"pomar", "10086"}})["data"][0]["id"]);
    stopService();
    {
        auto store = platform::JsonRowStore::open(state_ + "/world.db");
        const Json list = Json::array({{{"id", 900002},
                                        {"author", "100002"},
                                        {"content", "旧的新评论"},
                                        {"time", 1700000002000},
                                        {"replies", Json::array({{{"id", 900003},
                                                                  {"from", "100003"},
                                                                  {"to", "100002"},
                                                                  {"content", "旧的回复"},
                                                                  {"time", 1700000003000}}})}},
                                       {{"id", 900001},
                                        {"author", "10086"},
                                        {"content", "旧的评论"},
                                        {"time", 1700000001000},
                                        {"replies", Json::array()}}});
        ASSERT_TRUE(store->put("comments", "0:" + item, list));
        ASSERT_TRUE(store->put("counters", "nextCommentId", 900003));
        // The post's row as an older run wrote it, its comments in it.
        Json row = *store->row("album", albumPost);
        row["comments"] = Json::array({{{"pomar", "100005"}, {"message", "旧的动态评论"}}});
        ASSERT_TRUE(store->put("album", albumPost, row));
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "converted" : "the next run");
        startService(state_);
        const Json shown = as("news/comment", {{"newsId", item}, {"page", "1"}, {"pageSize", "20"}})["data"];
        ASSERT_EQ(shown.size(), 2u) << shown.dump();
        EXPECT_EQ(shown[0]["content"], "旧的新评论");
        EXPECT_EQ(shown[0]["newsReplyMutualList"][0]["content"], "旧的回复");
        EXPECT_EQ(shown[1]["content"], "旧的评论");
        const Json album = as("friend/album/index", {{"page", "1"}, {"pageSize", "20"}, {"pomar", "10086"}})["data"];
        EXPECT_EQ(album[0]["comment"][0]["message"], "旧的动态评论");
        const auto rows = keptRows(state_);
        for (const auto& row : rows) {
            EXPECT_NE(row.rfind("comments/", 0), 0u) << "the older row stays: " << row;
            if (row.rfind("album/" + albumPost + "=", 0) == 0) {
                EXPECT_EQ(row.find("旧的动态评论"), std::string::npos) << row;
            }
        }
        for (const std::string& key : std::vector<std::string>{
                 "comment/0:900001=", "comment/0:900002=", "commentReply/0:900003=", "commentLists/0:" + item + "="}) {
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& r) {
                return r.rfind(key, 0) == 0;
            })) << key;
        }
        stopService();
    }
    startService(state_);
    const Json added = as("news/publish", {{"id", item}, {"content", "新的一条"}});
    ASSERT_EQ(added["success"], 1);
    const Json first = as("news/comment", {{"newsId", item}, {"page", "1"}, {"pageSize", "1"}})["data"][0];
    EXPECT_EQ(first["content"], "新的一条");
    EXPECT_GT(first["id"].get<int64_t>(), 900003);
}

}  // namespace
