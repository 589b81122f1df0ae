/*
 * Checks JsonTableStore, which keeps JSON rows under string ids in tables of a per-member SQLite
 * file, where the table names must come from a fixed set. Each test opens the store for a member
 * number, which names the file in the sandbox documents folder, and checks puts, replaces, reads
 * and deletes against the file. Some tests write through a second store or a raw sqlite3
 * connection on the same path to see that the store notices. Later tests cover input it must
 * refuse or survive: bad member numbers and table names, rows it cannot parse, a corrupt file, a
 * lock held elsewhere and a zero file size limit.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "foundation/stores/JsonTableStore.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "tests/support/FileLimits.h"
#include "tests/support/LoopTest.h"

namespace {

using platform::Json;

class JsonTableStoreTest : public testing_support::LoopTest {};

TEST_F(JsonTableStoreTest, RowsArePutReplacedReadAndDeletedInAFile)
{
    auto store = JsonTableStore::openForMember("1001");
    ASSERT_TRUE(store);
    // The file is named by the member number plus .db, inside the documents folder.
    EXPECT_EQ(store->path(), platform::Sandbox::documents() + "/1001.db");
    ASSERT_TRUE(store->createTableWithName("followingTable"));
    ASSERT_TRUE(store->createTableWithName("followingTable"));  // again: nothing changes

    EXPECT_TRUE(store->putObject(Json{{"userName", "甲"}}, "a", "followingTable"));
    EXPECT_TRUE(store->putObject(Json{{"userName", "乙"}}, "b", "followingTable"));
    EXPECT_TRUE(store->putObject(Json{{"userName", "甲2"}}, "a", "followingTable"));  // replaces
    EXPECT_EQ(store->getObjectById("a", "followingTable"), Json({{"userName", "甲2"}}));
    // An unknown id reads as an empty result, not an error.
    EXPECT_FALSE(store->getObjectById("zz", "followingTable"));
    // An id that looks like SQL is just a value.
    EXPECT_TRUE(store->putObject(Json{{"x", 1}}, "'); DROP TABLE followingTable; --", "followingTable"));
    // Three rows: a, b and the SQL-looking id, since the second put of a replaced the row instead
    // of adding one.
    EXPECT_EQ(store->getCountFromTable("followingTable"), 3);

    EXPECT_TRUE(store->deleteObjectById("b", "followingTable"));
    auto items = store->getAllItemsFromTable("followingTable");
    ASSERT_EQ(items.size(), 2u);
    // The remaining rows are a and the SQL-looking id; a comes first here and carries a creation
    // time the store filled in.
    EXPECT_EQ(items[0].id, "a");
    EXPECT_FALSE(items[0].createdTime.empty());

    // Another handle on the same file sees the rows (they are on disk).
    store.reset();
    auto reopened = JsonTableStore::openForMember("1001");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getCountFromTable("followingTable"), 2);
    EXPECT_TRUE(reopened->clearTable("followingTable"));
    EXPECT_EQ(reopened->getCountFromTable("followingTable"), 0);
}

// Parsed rows are served from the store's cache; every write of the table,
// through this handle or another connection on the file, is seen by the next read.
TEST_F(JsonTableStoreTest, CachedRowsFollowEveryWrite)
{
    auto store = JsonTableStore::openForMember("1002");
    auto other = JsonTableStore::openForMember("1002");
    ASSERT_TRUE(store && other);
    ASSERT_TRUE(store->createTableWithName("buddyTable"));
    ASSERT_TRUE(store->createTableWithName("newslist_Tabel"));
    const char* table = "buddyTable";
    ASSERT_TRUE(store->putObject(Json{{"v", 1}}, "a", table));
    ASSERT_TRUE(store->putObject(Json{{"w", 1}}, "a", "newslist_Tabel"));
    // Shared reads hand out the cached parsed object itself, which the steps below must keep
    // current after every write.
    auto first = store->getSharedObjectById("a", table);
    ASSERT_TRUE(first);
    EXPECT_EQ(store->getSharedObjectById("a", table), first);  // the same parsed object

    struct Step {
        const char* what;
        std::function<void()> write;
        std::optional<Json> expected;
    };
    // Each step changes row a through one of the two handles by put, delete, replace or clear, and
    // both handles must then read the new value, so no write may leave a stale cached row.
    const std::vector<Step> steps = {
        {"put here", [&] { store->putObject(Json{{"v", 2}}, "a", table); }, Json{{"v", 2}}},
        {"put by the other connection", [&] { other->putObject(Json{{"v", 3}}, "a", table); }, Json{{"v", 3}}},
        {"delete here", [&] { store->deleteObjectById("a", table); }, std::nullopt},
        {"replace by the other connection", [&] { other->replaceAllInTable(table, {{"a", Json{{"v", 4}}}}); },
         Json{{"v", 4}}},
        {"clear by the other connection", [&] { other->clearTable(table); }, std::nullopt},
        {"replace here", [&] { store->replaceAllInTable(table, {{"a", Json{{"v", 5}}}}); }, Json{{"v", 5}}},
        {"clear here", [&] { store->clearTable(table); }, std::nullopt},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Reading first puts a in this handle's cache, so each step tests that the write updates
        // or drops the cached copy.
        store->getObjectById("a", table);  // cached before the write
        step.write();
        EXPECT_EQ(store->getObjectById("a", table), step.expected);
        EXPECT_EQ(other->getObjectById("a", table), step.expected);
    }
    // Another table's rows stayed as they were.
    EXPECT_EQ(store->getObjectById("a", "newslist_Tabel"), Json({{"w", 1}}));
}

// Rows another program wrote that are not JSON, or nest far too deep, are
// left out of every read; the table's other rows are served as before.
TEST_F(JsonTableStoreTest, RowsThatCannotBeReadAreLeftOut)
{
    auto store = JsonTableStore::openForMember("1003");
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->createTableWithName("newslist_Tabel"));
    ASSERT_TRUE(store->putObject(Json{{"title", "好"}}, "good", "newslist_Tabel"));
    // Rows written past the store: a cut-off object, and two values nested 100000 levels deep, one
    // inside an object and one bare.
    const std::pair<const char*, std::string> damaged[] = {
        {"half", "{\"title\":"},
        {"deep", "{\"title\":" + std::string(100000, '[') + std::string(100000, ']') + "}"},
        {"deep archive", std::string(100000, '[') + std::string(100000, ']')},
    };
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store->path().c_str(), &other), SQLITE_OK);
    for (const auto& [id, text] : damaged) {
        sqlite3_stmt* insert = nullptr;
        // The insert fills all three columns by position: id, JSON text and a creation time, in
        // that order.
        ASSERT_EQ(sqlite3_prepare_v2(other, "INSERT INTO newslist_Tabel VALUES (?, ?, '2024-01-01')", -1, &insert,
                                     nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(insert, 1, id, -1, SQLITE_STATIC);
        // SQLITE_STATIC tells SQLite not to copy the bytes, which works because text lives until
        // after finalize.
        sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    sqlite3_close(other);

    for (const auto& [id, text] : damaged) {
        // Each damaged row reads as absent.
        EXPECT_FALSE(store->getObjectById(id, "newslist_Tabel")) << id;
    }
    const auto items = store->getAllItemsFromTable("newslist_Tabel");
    // Listing the table leaves out all three and keeps the good row with its parsed object.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, "good");
    EXPECT_EQ(*items[0].object, Json({{"title", "好"}}));
}

TEST_F(JsonTableStoreTest, OnlyDigitMemberNumbersNameAFile)
{
    // Refused: path parts, empty text, a space, letters, a file name, an absolute path and
    // full-width digits; only ASCII digits are accepted.
    const char* refused[] = {"../1001", "1001/../../x", "", "12 3", "abc", "1001.db", "/etc/passwd", "１２３"};
    for (const char* pomar : refused) {
        SCOPED_TRACE(pomar);
        EXPECT_FALSE(JsonTableStore::openForMember(pomar));
    }
    // Nothing was created anywhere near the home folder.
    EXPECT_TRUE(std::filesystem::is_empty(platform::Sandbox::documents()));
    EXPECT_FALSE(std::filesystem::exists(platform::Sandbox::home() + "/1001.db"));
    // Leading zeros are still digits, so this number opens.
    EXPECT_TRUE(JsonTableStore::openForMember("0012345"));
}

TEST_F(JsonTableStoreTest, TableNamesComeFromTheFixedSet)
{
    auto store = JsonTableStore::openForMember("1001");
    ASSERT_TRUE(store);
    // Names outside the set, including one with a space, SQL text and SQLite's own table, are
    // refused by every call, not only by createTableWithName.
    for (const char* name : {"buddy Table", "followingTable; DROP TABLE x", "sqlite_master", "other"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store->createTableWithName(name));
        EXPECT_FALSE(store->putObject(Json{{"a", 1}}, "id", name));
        EXPECT_FALSE(store->getObjectById("id", name));
        EXPECT_TRUE(store->getAllItemsFromTable(name).empty());
    }
    // The names the store accepts, spelled exactly as here.
    for (const char* name : {"followingTable", "unfollowingTable", "buddyTable", "newsheader_Tabel", "newslist_Tabel"}) {
        EXPECT_TRUE(store->createTableWithName(name)) << name;
    }
}

TEST_F(JsonTableStoreTest, CorruptFileIsMovedAsideIntactUnderItsOwnName)
{
    std::string path = platform::Sandbox::documents() + "/2002.db";
    // 8192 bytes with a 16-byte text header that SQLite does not recognise, so the open meets a
    // file that is not a database.
    std::string garbage(8192, '\x5a');
    garbage.replace(0, 16, "not a database!!");
    // Run twice so the second corrupt file takes the next suffix: the first is moved to .corrupt-1
    // and the second to .corrupt-2, each byte for byte, and no third appears.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << garbage;
        auto store = JsonTableStore::openForMember("2002");
        ASSERT_TRUE(store);
        // After moving the damaged file aside, the store starts a fresh file that takes tables and
        // rows.
        EXPECT_TRUE(store->createTableWithName("followingTable"));
        EXPECT_TRUE(store->putObject(Json{{"n", n}}, "x", "followingTable"));
        std::ifstream in(path + ".corrupt-" + std::to_string(n), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        EXPECT_EQ(content.str(), garbage);
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-3"));
}

TEST_F(JsonTableStoreTest, ALockedStoreIsLeftAsItIs)
{
    {
        auto store = JsonTableStore::openForMember("3003");
        ASSERT_TRUE(store);
        store->createTableWithName("followingTable");
        store->putObject(Json{{"hxKey", "a"}}, "a", "followingTable");
    }
    const std::string path = platform::Sandbox::documents() + "/3003.db";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // An exclusive lock on another connection keeps the store from reading the file.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const int saved = JsonTableStore::busyTimeoutMs;
    // A 20 ms busy timeout makes the refused open return quickly; the saved value is put back
    // right after.
    JsonTableStore::busyTimeoutMs = 20;
    EXPECT_FALSE(JsonTableStore::openForMember("3003"));
    JsonTableStore::busyTimeoutMs = saved;
    // A locked file is not taken for a corrupt one: nothing is moved aside.
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Once the lock is released, the same file opens with its one row.
    auto store = JsonTableStore::openForMember("3003");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getCountFromTable("followingTable"), 1);
}

TEST_F(JsonTableStoreTest, AFullDiskKeepsTheRowsAndTheFilePrivate)
{
    // A 022 umask leaves read bits for group and others, so the 0600 and 0700 checks below hold
    // only if the store sets those modes itself.
    testing_support::Umask open(022);
    auto store = JsonTableStore::openForMember("4004");
    ASSERT_TRUE(store);
    store->createTableWithName("followingTable");
    ASSERT_TRUE(store->replaceAllInTable("followingTable", {{"a", Json{{"n", 1}}}, {"b", Json{{"n", 2}}}}));
    std::vector<std::pair<std::string, Json>> many;
    // 200 rows of about 1000 bytes each, far more than a zero size limit allows.
    for (int i = 0; i < 200; ++i) {
        many.emplace_back("k" + std::to_string(i), Json{{"text", std::string(1000, 'x')}});
    }
    {
        // No file may grow inside this scope, so the replace must fail.
        testing_support::FileSizeLimit full(0);
        EXPECT_FALSE(store->replaceAllInTable("followingTable", many));
    }
    // The failed replace keeps the two earlier rows, both in this handle and after reopening, and
    // the file is not moved aside as corrupt.
    EXPECT_EQ(store->getCountFromTable("followingTable"), 2);
    store.reset();
    auto reopened = JsonTableStore::openForMember("4004");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getCountFromTable("followingTable"), 2);
    const std::string path = platform::Sandbox::documents() + "/4004.db";
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
    EXPECT_EQ(testing_support::modeOf(path), 0600);
    EXPECT_EQ(testing_support::modeOf(platform::Sandbox::documents()), 0700);
}

TEST_F(JsonTableStoreTest, ReplacingATableIsAllOrNothing)
{
    auto store = JsonTableStore::openForMember("1001");
    ASSERT_TRUE(store);
    store->createTableWithName("buddyTable");
    store->putObject(Json{{"old", true}}, "old", "buddyTable");
    // Replacing removes the old row and writes the new ones, read back here in the given order.
    EXPECT_TRUE(store->replaceAllInTable("buddyTable", {{"x", Json{{"n", 1}}}, {"y", Json{{"n", 2}}}}));
    auto items = store->getAllItemsFromTable("buddyTable");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, "x");
    EXPECT_EQ(*items[1].object, Json({{"n", 2}}));
    // An empty list is a valid replace that leaves the table empty.
    EXPECT_TRUE(store->replaceAllInTable("buddyTable", {}));
    EXPECT_EQ(store->getCountFromTable("buddyTable"), 0);
}

}  // namespace
