#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tests/support/LoopTest.h"

namespace {

using platform::Json;
using platform::JsonRowStore;
namespace fs = std::filesystem;

class JsonRowStoreTest : public testing_support::LoopTest {
protected:
    std::string path() const { return home() + "/kept/world.db"; }

    static std::vector<std::string> ids(const std::vector<JsonRowStore::Row>& rows)
    {
        std::vector<std::string> out;
        for (const auto& row : rows) {
            out.push_back(row.first);
        }
        return out;
    }
};

// What one store wrote, the next one on the same file reads: rows in the
// order first written (a rewrite keeps its place), erased rows gone, the
// parts kept apart, and which parts were filled.
TEST_F(JsonRowStoreTest, RowsOutliveTheStoreInTheOrderFirstWritten)
{
    {
        auto store = JsonRowStore::open(path());
        ASSERT_TRUE(store->keeps());
        EXPECT_FALSE(store->filled("album"));
        ASSERT_TRUE(store->fill("album", {{"3", Json{{"n", 3}}}, {"1", Json{{"n", 1}}}, {"2", Json{{"n", 2}}}}));
        EXPECT_TRUE(store->put("album", "1", Json{{"n", 10}}));
        EXPECT_TRUE(store->put("album", "4", Json{{"n", 4}}));
        EXPECT_TRUE(store->erase("album", "2"));
        EXPECT_TRUE(store->put("follows", "1", Json::array({"a", "b"})));
        EXPECT_TRUE(store->put("counters", "next", 20481));
    }
    auto store = JsonRowStore::open(path());
    ASSERT_TRUE(store->keeps());
    EXPECT_TRUE(store->filled("album"));
    EXPECT_FALSE(store->filled("follows"));
    const auto album = store->rows("album");
    EXPECT_EQ(ids(album), (std::vector<std::string>{"3", "1", "4"}));
    EXPECT_EQ(album[1].second, (Json{{"n", 10}}));
    EXPECT_EQ(store->rows("follows").at(0).second, Json::array({"a", "b"}));
    EXPECT_EQ(store->row("counters", "next"), Json(20481));
    EXPECT_FALSE(store->row("album", "2").has_value());
    EXPECT_TRUE(store->rows("nothing").empty());
    // A part filled with no rows is still filled.
    EXPECT_TRUE(store->fill("empty", {}));
    EXPECT_TRUE(store->filled("empty"));
}

// A file that is no database is moved aside and the store starts empty; a
// row whose text is not JSON is left out of the reads, the others stay.
TEST_F(JsonRowStoreTest, AnUnreadableFileIsSetAsideAndABadRowLeftOut)
{
    fs::create_directories(fs::path(path()).parent_path());
    std::ofstream(path()) << "this is not a database, just text that happens to sit where the store goes";
    {
        auto store = JsonRowStore::open(path());
        ASSERT_TRUE(store->keeps());
        EXPECT_EQ(store->movedAside(), path() + ".corrupt-1");
        EXPECT_TRUE(fs::exists(path() + ".corrupt-1"));
        EXPECT_TRUE(store->rows("album").empty());
        ASSERT_TRUE(store->put("album", "1", Json{{"n", 1}}));
        ASSERT_TRUE(store->put("album", "2", Json{{"n", 2}}));
    }
    {
        // Another program wrote text that is not JSON into one row.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE kept SET json = '{half' WHERE id = '1'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto store = JsonRowStore::open(path());
    EXPECT_EQ(store->movedAside(), "");
    EXPECT_EQ(ids(store->rows("album")), std::vector<std::string>{"2"});
    EXPECT_FALSE(store->row("album", "1").has_value());
}

// Without a file (no path, or a folder that cannot be made) nothing is kept
// and nothing fails loudly: reads find nothing, writes answer false.
TEST_F(JsonRowStoreTest, AStoreWithoutAFileKeepsNothing)
{
    std::ofstream(home() + "/a-file") << "x";
    for (const std::string& where : {std::string(), home() + "/a-file/inside/world.db"}) {
        SCOPED_TRACE(where);
        auto store = JsonRowStore::open(where);
        EXPECT_FALSE(store->keeps());
        EXPECT_FALSE(store->put("album", "1", Json{{"n", 1}}));
        EXPECT_FALSE(store->fill("album", {{"1", Json{{"n", 1}}}}));
        EXPECT_FALSE(store->filled("album"));
        EXPECT_TRUE(store->rows("album").empty());
    }
}

// The writes of a batch (nested ones and fills included) reach the file
// together when the outermost batch ends; another reader sees none before.
TEST_F(JsonRowStoreTest, ABatchWritesItsRowsWhenItEnds)
{
    auto store = JsonRowStore::open(path());
    auto reader = JsonRowStore::open(path());
    {
        JsonRowStore::Batch batch(store);
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(store->put("groups", std::to_string(i), Json{{"n", i}}));
        }
        {
            JsonRowStore::Batch inner(store);
            ASSERT_TRUE(store->fill("accounts", {{"alice", Json{{"password", "a"}}}}));
        }
        EXPECT_EQ(store->rows("groups").size(), 50u);
        EXPECT_TRUE(reader->rows("groups").empty());
        EXPECT_FALSE(reader->filled("accounts"));
    }
    EXPECT_EQ(reader->rows("groups").size(), 50u);
    EXPECT_TRUE(reader->filled("accounts"));
    // Without a batch each write is its own again.
    ASSERT_TRUE(store->put("groups", "50", Json{{"n", 50}}));
    EXPECT_EQ(reader->rows("groups").size(), 51u);
    // A batch on a store that keeps nothing does nothing.
    JsonRowStore::Batch idle(JsonRowStore::open(""));
}

// Handlers of several threads write at once: every row arrives.
TEST_F(JsonRowStoreTest, WritesFromSeveralThreadsAllArrive)
{
    auto store = JsonRowStore::open(path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([store, t] {
            for (int i = 0; i < 25; ++i) {
                store->put("likes", std::to_string(t * 100 + i), i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(store->rows("likes").size(), 100u);
}

}  // namespace
