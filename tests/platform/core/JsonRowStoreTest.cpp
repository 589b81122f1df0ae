#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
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

    // Makes `file` refuse every write of the row `id` (as a full disk
    // would refuse it), the way `raise` ("ABORT": the statement only,
    // "ROLLBACK": the whole transaction) says.
    static void refuseWritesOf(const std::string& file, const std::string& id, const std::string& raise)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            const std::string row = std::string(event) == "DELETE" ? "OLD" : "NEW";
            const std::string sql = std::string("CREATE TRIGGER refuse_") + event + " BEFORE " + event +
                                    " ON kept WHEN " + row + ".id = '" + id + "' BEGIN SELECT RAISE(" + raise +
                                    ", 'disk full'); END;";
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        }
        sqlite3_close(db);
    }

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
        ASSERT_TRUE(store->put("album", "3", Json{{"n", 3}}));
    }
    {
        // Another program wrote text that is not JSON into one row, and a
        // value nested far too deep into another.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        const std::string sql = "UPDATE kept SET json = '{half' WHERE id = '1';"
                                "UPDATE kept SET json = '" +
                                std::string(100000, '[') + std::string(100000, ']') + "' WHERE id = '3'";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    auto store = JsonRowStore::open(path());
    EXPECT_EQ(store->movedAside(), "");
    EXPECT_EQ(ids(store->rows("album")), std::vector<std::string>{"2"});
    EXPECT_FALSE(store->row("album", "1").has_value());
    EXPECT_FALSE(store->row("album", "3").has_value());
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

// A store is never opened through a link: with its file a link to another
// database, a companion ("-wal") a link, or its folder a link to a folder
// elsewhere, it keeps nothing, and what the links point at stays byte for
// byte as it was (no table, no file made, no mode changed).
TEST_F(JsonRowStoreTest, AStoreReachedThroughALinkIsRefusedAndItsTargetUntouched)
{
    const std::string outside = home() + "/outside";
    fs::create_directories(outside + "/folder");
    {
        auto other = JsonRowStore::open(outside + "/other.db");
        ASSERT_TRUE(other->put("theirs", "1", Json{{"n", 1}}));
    }
    std::ofstream(outside + "/wal") << "not a journal";
    fs::permissions(outside + "/other.db", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto bytesOf = [&](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto outsideNow = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(outside)) {
            found.push_back(entry.path().string() + " " + std::to_string(int(entry.status().permissions())) + " " +
                            (entry.is_regular_file()
                                 ? std::to_string(std::hash<std::string>()(bytesOf(entry.path().string())))
                                 : ""));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto before = outsideNow();
    const struct {
        const char* name;
        std::function<std::string()> plant;  // the store's path
    } cases[] = {
        {"the file",
         [&] {
             fs::create_directories(home() + "/a");
             fs::create_symlink(outside + "/other.db", home() + "/a/world.db");
             return home() + "/a/world.db";
         }},
        {"a companion",
         [&] {
             fs::create_directories(home() + "/b");
             fs::create_symlink(outside + "/wal", home() + "/b/world.db-wal");
             return home() + "/b/world.db";
         }},
        {"the folder",
         [&] {
             fs::create_directory_symlink(outside + "/folder", home() + "/c");
             return home() + "/c/world.db";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = JsonRowStore::open(c.plant());
        EXPECT_FALSE(store->keeps());
        EXPECT_FALSE(store->put("ours", "1", Json{{"n", 2}}));
        store.reset();
        EXPECT_EQ(outsideNow(), before);
    }
}

// The writes of a batch (nested ones and fills included) reach the file
// together when the outermost batch is committed; another reader sees none before.
TEST_F(JsonRowStoreTest, ABatchWritesItsRowsWhenItIsCommitted)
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
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_EQ(store->rows("groups").size(), 50u);
        EXPECT_TRUE(reader->rows("groups").empty());
        EXPECT_FALSE(reader->filled("accounts"));
        EXPECT_TRUE(batch.commit());
        EXPECT_TRUE(batch.commit()) << "a second commit answers as the first";
    }
    EXPECT_EQ(reader->rows("groups").size(), 50u);
    EXPECT_TRUE(reader->filled("accounts"));
    // Without a batch each write is its own again.
    ASSERT_TRUE(store->put("groups", "50", Json{{"n", 50}}));
    EXPECT_EQ(reader->rows("groups").size(), 51u);
    // A batch on a store that keeps nothing does nothing, and its commit answers true.
    JsonRowStore::Batch idle(JsonRowStore::open(""));
    EXPECT_TRUE(idle.commit());
}

// A write that fails inside a batch fails the whole batch: the writes
// before it are rolled back, those after it refused, and its commit says so;
// whether SQLite ends the transaction at the failure or not. The store goes
// on writing afterwards.
TEST_F(JsonRowStoreTest, ABatchWithAFailedWriteKeepsNone)
{
    struct Case {
        const char* raise;
        bool committed;  // the batch ended by commit() rather than by its end
    };
    const std::vector<Case> cases = {{"ABORT", false}, {"ROLLBACK", false}, {"ABORT", true}, {"ROLLBACK", true}};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].raise) + (cases[i].committed ? ", committed" : ", at its end"));
        const std::string file = home() + "/kept/case" + std::to_string(i) + ".db";
        auto store = JsonRowStore::open(file);
        ASSERT_TRUE(store->put("album", "before", 1));
        refuseWritesOf(file, "bad", cases[i].raise);
        {
            JsonRowStore::Batch batch(store);
            EXPECT_TRUE(store->put("album", "first", 1));
            EXPECT_TRUE(store->erase("album", "before"));
            EXPECT_FALSE(store->put("album", "bad", 1));
            EXPECT_FALSE(store->put("album", "after", 1)) << "a failed batch takes no more writes";
            EXPECT_FALSE(store->fill("follows", {{"x", 1}}));
            if (cases[i].committed) {
                EXPECT_FALSE(batch.commit());
            }
        }
        auto reader = JsonRowStore::open(file);
        EXPECT_EQ(ids(reader->rows("album")), std::vector<std::string>{"before"});
        EXPECT_FALSE(reader->filled("follows"));
        // The store goes on: a write of its own, and a batch that goes well.
        EXPECT_TRUE(store->put("album", "later", 1));
        {
            JsonRowStore::Batch batch(store);
            EXPECT_TRUE(store->put("album", "together", 1));
            EXPECT_TRUE(batch.commit());
        }
        EXPECT_EQ(ids(reader->rows("album")), (std::vector<std::string>{"before", "later", "together"}));
    }
}

// A batch that ends without commit() keeps none of its writes, however it
// ends (an early return with a refusal, an exception, an outer batch that is
// not committed around an inner one that was): not in this run, and not
// after a reopen. The store goes on writing afterwards.
TEST_F(JsonRowStoreTest, ABatchNotCommittedKeepsNothing)
{
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<JsonRowStore>&)> run;
    };
    // A handler that refuses after its first writes.
    auto refuseAfterWrites = [](const std::shared_ptr<JsonRowStore>& store) {
        JsonRowStore::Batch batch(store);
        if (!store->put("album", "half", 1) || !store->fill("follows", {{"x", 1}})) {
            return false;
        }
        if (store->row("album", "before")) {
            return false;  // refused: nothing is kept
        }
        return batch.commit();
    };
    auto throwAfterOneWrite = [](const std::shared_ptr<JsonRowStore>& store) {
        JsonRowStore::Batch batch(store);
        ASSERT_TRUE(store->put("album", "half", 1));
        throw std::runtime_error("the handler failed");
    };
    const std::vector<Case> cases = {
        {"an early return", [&](const auto& store) { EXPECT_FALSE(refuseAfterWrites(store)); }},
        {"an exception", [&](const auto& store) { EXPECT_THROW(throwAfterOneWrite(store), std::runtime_error); }},
        {"an exception caught where the batch was opened",
         [&](const auto& store) {
             try {
                 JsonRowStore::Batch batch(store);
                 ASSERT_TRUE(store->fill("follows", {{"x", 1}}));
                 ASSERT_TRUE(store->erase("album", "before"));
                 throw 7;
             } catch (int) {
             }
         }},
        {"an outer batch not committed around a committed inner one", [&](const auto& store) {
             JsonRowStore::Batch outer(store);
             ASSERT_TRUE(store->erase("album", "before"));
             JsonRowStore::Batch inner(store);
             ASSERT_TRUE(store->fill("follows", {{"x", 1}}));
             EXPECT_TRUE(inner.commit());
         }}};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string file = home() + "/undone/case" + std::to_string(i) + ".db";
        auto store = JsonRowStore::open(file);
        ASSERT_TRUE(store->put("album", "before", 1));
        cases[i].run(store);
        EXPECT_EQ(ids(store->rows("album")), std::vector<std::string>{"before"});
        EXPECT_FALSE(store->filled("follows"));
        // The store goes on writing, one write or a batch.
        EXPECT_TRUE(store->put("album", "later", 1));
        {
            JsonRowStore::Batch batch(store);
            EXPECT_TRUE(store->put("album", "together", 1));
            EXPECT_TRUE(batch.commit());
        }
        store.reset();
        auto reopened = JsonRowStore::open(file);
        EXPECT_EQ(ids(reopened->rows("album")), (std::vector<std::string>{"before", "later", "together"}));
        EXPECT_FALSE(reopened->filled("follows"));
    }

    // A clean-up that commits a batch while an exception unwinds the stack keeps it.
    struct CleanUp {
        std::shared_ptr<JsonRowStore> store;
        ~CleanUp()
        {
            JsonRowStore::Batch batch(store);
            store->put("album", "cleaned", 1);
            EXPECT_TRUE(batch.commit());
        }
    };
    auto store = JsonRowStore::open(path());
    try {
        CleanUp cleanUp{store};
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ids(JsonRowStore::open(path())->rows("album")), std::vector<std::string>{"cleaned"});
}

// An inner batch is a savepoint: ended without commit() (a refusal, an
// exception caught in the outer one) it undoes its own writes only, and the
// outer batch goes on and keeps its own when it is committed.
TEST_F(JsonRowStoreTest, AnInnerBatchNotCommittedUndoesOnlyItsOwn)
{
    auto store = JsonRowStore::open(path());
    ASSERT_TRUE(store->put("album", "before", 1));
    {
        JsonRowStore::Batch outer(store);
        ASSERT_TRUE(store->put("album", "outer", 1));
        {
            JsonRowStore::Batch refused(store);
            ASSERT_TRUE(store->erase("album", "before"));
            ASSERT_TRUE(store->put("album", "refused", 1));
        }
        try {
            JsonRowStore::Batch thrown(store);
            ASSERT_TRUE(store->fill("follows", {{"x", 1}}));
            throw std::runtime_error("the inner call failed");
        } catch (const std::runtime_error&) {
        }
        {
            JsonRowStore::Batch kept(store);
            ASSERT_TRUE(store->put("album", "inner", 1));
            EXPECT_TRUE(kept.commit());
        }
        EXPECT_EQ(ids(store->rows("album")), (std::vector<std::string>{"before", "outer", "inner"}));
        EXPECT_TRUE(store->put("album", "after", 1)) << "the outer batch goes on";
        EXPECT_TRUE(outer.commit());
    }
    auto reader = JsonRowStore::open(path());
    EXPECT_EQ(ids(reader->rows("album")), (std::vector<std::string>{"before", "outer", "inner", "after"}));
    EXPECT_FALSE(reader->filled("follows"));
}

// A batch knows its place among the open ones: one that ends while a batch
// opened inside it is still open fails the whole transaction at once, so no
// half of it is kept, whatever ends first and whatever commits later.
TEST_F(JsonRowStoreTest, ABatchEndedOutOfOrderFailsItsWholeTransaction)
{
    // Three batches, outermost first, each writing its row when opened; then
    // ended in `order` (indices), each committed or dropped as `commits` says.
    struct Case {
        const char* name;
        int depth;
        std::vector<int> order;
        std::vector<bool> commits;
        std::vector<bool> answers;      // what each commit() answered, in the order ended
        std::vector<std::string> kept;  // the rows kept besides "before", the late ones among them
    };
    const std::vector<Case> cases = {
        {"in order, all committed", 2, {1, 0}, {true, true}, {true, true}, {"b0", "b1", "late1"}},
        {"in order, the inner one dropped", 2, {1, 0}, {false, true}, {false, true}, {"b0", "late1"}},
        {"in order, the middle one dropped with a late write in it",
         3,
         {2, 1, 0},
         {true, false, true},
         {true, false, true},
         {"b0", "late2"}},
        {"the outer one dropped before the inner one commits", 2, {0, 1}, {false, true}, {false, false}, {}},
        {"the outer one committed before the inner one commits", 2, {0, 1}, {true, true}, {false, false}, {}},
        {"the outer one committed before the inner one is dropped", 2, {0, 1}, {true, false}, {false, false}, {}},
        {"the middle one committed before the innermost", 3, {1, 2, 0}, {true, true, true}, {false, false, false}, {}},
        {"the outermost committed first of three", 3, {0, 2, 1}, {true, true, true}, {false, false, false}, {}},
        {"innermost, then outer before middle", 3, {2, 0, 1}, {true, true, true}, {true, false, false}, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string file = home() + "/order/case" + std::to_string(i) + ".db";
        auto store = JsonRowStore::open(file);
        ASSERT_TRUE(store->put("album", "before", 1));
        {
            std::vector<std::unique_ptr<JsonRowStore::Batch>> batches;
            for (int level = 0; level < c.depth; ++level) {
                batches.push_back(std::make_unique<JsonRowStore::Batch>(store));
                ASSERT_TRUE(store->put("album", "b" + std::to_string(level), level));
            }
            std::vector<bool> answers;
            std::vector<int> open;
            for (int level = 0; level < c.depth; ++level) {
                open.push_back(level);
            }
            bool failed = false;
            for (int index : c.order) {
                failed = failed || index != open.back();
                open.erase(std::find(open.begin(), open.end(), index));
                if (c.commits[answers.size()]) {
                    answers.push_back(batches[index]->commit());
                } else {
                    batches[index].reset();
                    answers.push_back(false);
                }
                if (!open.empty()) {
                    // A write while the rest are open: refused once the transaction failed.
                    EXPECT_EQ(store->put("album", "late" + std::to_string(answers.size()), 0), !failed);
                }
            }
            EXPECT_EQ(answers, c.answers);
        }
        std::vector<std::string> expected = {"before"};
        for (const auto& id : c.kept) {
            expected.push_back(id);
        }
        // The late writes belong to the batches still open: kept only with them.
        EXPECT_EQ(ids(JsonRowStore::open(file)->rows("album")), expected);
        // The store goes on: a batch of its own is kept.
        {
            JsonRowStore::Batch batch(store);
            EXPECT_TRUE(store->put("album", "after", 1));
            EXPECT_TRUE(batch.commit());
        }
        EXPECT_TRUE(JsonRowStore::open(file)->row("album", "after"));
    }
}

// Without a file, a store in memory keeps its rows and undoes a batch not
// committed, as a file's store does.
TEST_F(JsonRowStoreTest, AStoreInMemoryUndoesABatchNotCommitted)
{
    auto store = JsonRowStore::inMemory();
    ASSERT_TRUE(store->keeps());
    EXPECT_EQ(store->path(), "");
    ASSERT_TRUE(store->put("album", "before", 1));
    {
        JsonRowStore::Batch refused(store);
        ASSERT_TRUE(store->put("album", "refused", 1));
        ASSERT_TRUE(store->erase("album", "before"));
        EXPECT_TRUE(refused.wrote());
    }
    {
        JsonRowStore::Batch kept(store);
        ASSERT_TRUE(store->fill("follows", {{"x", 1}}));
        EXPECT_TRUE(kept.commit());
    }
    EXPECT_EQ(ids(store->rows("album")), std::vector<std::string>{"before"});
    EXPECT_TRUE(store->filled("follows"));
    EXPECT_TRUE(JsonRowStore::inMemory()->rows("follows").empty()) << "each store in memory is its own";
}

// A batch belongs to the thread that opened it: a write of another thread
// made while it is open waits for its end and is written on its own, so a
// write that answered true is kept even when the batch fails.
TEST_F(JsonRowStoreTest, AnotherThreadsWriteIsNotLostWithAFailedBatch)
{
    auto store = JsonRowStore::open(path());
    ASSERT_TRUE(store->put("likes", "seed", 0));
    refuseWritesOf(path(), "bad", "ABORT");
    std::atomic<bool> written{false};
    bool answered = false;
    std::thread other;
    {
        JsonRowStore::Batch batch(store);
        ASSERT_TRUE(store->put("likes", "mine", 1));
        other = std::thread([&] {
            answered = store->put("likes", "theirs", 2);
            written = true;
        });
        // The other write either waits for the batch or (as it did) joins it.
        while (store->waiting() == 0 && !written) {
            std::this_thread::yield();
        }
        EXPECT_FALSE(store->put("likes", "bad", 3));
        EXPECT_FALSE(batch.commit());
    }
    other.join();
    auto reader = JsonRowStore::open(path());
    EXPECT_TRUE(answered);
    EXPECT_EQ(ids(reader->rows("likes")), (std::vector<std::string>{"seed", "theirs"}));
    EXPECT_EQ(store->waiting(), 0u);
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
