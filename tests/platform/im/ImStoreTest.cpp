/*
 * Exercises ImStore against a real SQLite file under the test home. Each test first writes a short
 * conversation with alice through one store, then locks, overwrites, fills or edits that file from
 * outside, and checks what a store opened afterwards reads back. The helpers all share one path,
 * so writeHistory runs before the store under test opens it, and asideCopies inspects the same
 * folder for copies the store renamed out of the way. Histories are compared as lists of texts, so
 * a message whose body could not be read shows up as a question mark in its place.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/im/ImStore.h"
#include "platform/im/ImTypes.h"
#include "tests/platform/im/StoreRefusals.h"
#include "tests/support/FileLimits.h"
#include "tests/support/LoopTest.h"

namespace {

using platform::ImStore;

class ImStoreTest : public testing_support::LoopTest {
protected:
    std::string path() const { return home() + "/Documents/ImClient/bob/im.sqlite"; }

    // Builds a text from alice in the conversation with alice, addressed to bob; its timestamp
    // also becomes the ts column that the nesting test edits by hand.
    static platform::ImMessagePtr text(const std::string& words, int64_t timestamp)
    {
        auto message = platform::makeImMessage("bob", {platform::makeImTextBody(words)});
        message->conversationChatter = "alice";
        message->from = "alice";
        message->timestamp = timestamp;
        return message;
    }

    // The texts of the conversation with alice, oldest first.
    static std::vector<std::string> history(ImStore& store)
    {
        std::vector<std::string> texts;
        // INT64_MAX as the bound means no message is too recent to load, and a limit of 100 is
        // more than any history written here.
        for (const auto& message : store.loadEarlier("alice", INT64_MAX, 100)) {
            auto body = message->firstBody();
            // A message with no first body, as when its bodies column could not be read, records a
            // question mark so its position stays visible.
            texts.push_back(body ? static_cast<platform::ImTextBody&>(*body).text : "?");
        }
        return texts;
    }

    void writeHistory(const std::vector<std::string>& texts)
    {
        // The store is a local, so it is destroyed when this returns, before the test opens its
        // own store on the same file.
        ImStore store;
        ASSERT_TRUE(store.open(path()));
        // Timestamps start at 1000 and rise by one: the first text gets ts 1000 and the second
        // 1001, the rows the nesting test targets.
        int64_t t = 1000;
        for (const auto& words : texts) {
            ASSERT_TRUE(store.saveMessage(*text(words, t++), true));
        }
    }

    std::vector<std::string> asideCopies() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path()).parent_path())) {
            const std::string name = entry.path().filename().string();
            // Keeps only the renamed database itself and leaves out any -wal or -shm files beside
            // it; sorting makes the result independent of directory order.
            if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ImStoreTest, AStoreLockedByAnotherConnectionIsKeptAndReadOnceTheLockEnds)
{
    writeHistory({"one", "two"});
    sqlite3* other = nullptr;
    // EXCLUSIVE locking mode with an open exclusive transaction holds the file locked until the
    // COMMIT below, so the store cannot read it meanwhile.
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    ImStore store;
    // A short busy timeout makes the refused open return quickly instead of waiting on the lock.
    store.busyTimeoutMs = 20;
    // A lock is not damage: the open fails, the problem says the file was kept, and no copy is
    // moved aside.
    EXPECT_FALSE(store.open(path()));
    EXPECT_NE(store.problem().find("kept"), std::string::npos) << store.problem();
    EXPECT_TRUE(asideCopies().empty());
    EXPECT_TRUE(history(store).empty());  // still locked: nothing, and nothing lost

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the lock is gone, loading reaches the file without another open call, and the store
    // then counts as open and accepts writes.
    EXPECT_EQ(history(store), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(store.saveMessage(*text("three", 2000), true));
    EXPECT_TRUE(asideCopies().empty());
}

TEST_F(ImStoreTest, ADamagedStoreIsMovedAsideOncePerDamageUnderItsOwnName)
{
    // Two rounds show that each new damage gets the next suffix, 1 then 2, and the first copy is
    // not overwritten.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        writeHistory({"before"});
        {
            std::ofstream out(path(), std::ios::binary | std::ios::trunc);
            // 8192 bytes of one letter (B in round 1, C in round 2) are no SQLite header, so the
            // file reads as damaged, and the letter tells the copies apart.
            out << std::string(8192, static_cast<char>('A' + round));
        }
        // Removing the journal leaves only the overwritten file for the store to judge.
        std::filesystem::remove(path() + "-wal");
        ImStore store;
        // The open still succeeds, on a fresh empty store, and problem() names the copy that was
        // moved aside.
        ASSERT_TRUE(store.open(path()));
        EXPECT_NE(store.problem().find(".corrupt-" + std::to_string(round)), std::string::npos) << store.problem();
        EXPECT_TRUE(history(store).empty());
        store.close();
        // Opening the new store again moves nothing more.
        ImStore again;
        ASSERT_TRUE(again.open(path()));
        EXPECT_EQ(again.problem(), "");
        // Deleting the new store lets the next round's writeHistory start a fresh file at the same
        // path.
        std::filesystem::remove(path());
    }
    ASSERT_EQ(asideCopies(), (std::vector<std::string>{"im.sqlite.corrupt-1", "im.sqlite.corrupt-2"}));
    std::ifstream first(path() + ".corrupt-1", std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    // The first copy holds round 1's bytes unchanged.
    EXPECT_EQ(kept, std::string(8192, 'B'));
}

// A kept message whose extension or bodies another program made too deep to
// read loads without them; the store and the other messages are kept.
TEST_F(ImStoreTest, PartsOfAMessageNestedTooDeepAreLeftOut)
{
    writeHistory({"one", "two", "three"});
    {
        ImStore store;
        ASSERT_TRUE(store.open(path()));
        auto latest = store.loadEarlier("alice", INT64_MAX, 100);
        ASSERT_EQ(latest.size(), 3u);
        latest[0]->ext = std::make_shared<const platform::Json>(platform::Json{{"isPlayed", true}});
        ASSERT_TRUE(store.saveMessage(*latest[0], true));
    }
    // Balanced brackets nested 100000 deep: JSON of valid shape that is too deep to read.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
    // The row at ts 1000 ("one") gets the deep ext, and the row at 1001 ("two") gets the deep
    // bodies.
    const std::string sql = "UPDATE messages SET ext = '{\"isPlayed\":" + deep + "}' WHERE ts = 1000;" +
                            "UPDATE messages SET bodies = '" + deep + "' WHERE ts = 1001;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    ImStore store;
    ASSERT_TRUE(store.open(path()));
    // Only the second message loses its text; the first keeps its text, but its ext reads as
    // absent.
    EXPECT_EQ(history(store), (std::vector<std::string>{"one", "?", "three"}));
    const auto messages = store.loadEarlier("alice", INT64_MAX, 100);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_FALSE(messages[0]->ext);
    EXPECT_TRUE(asideCopies().empty());
}

TEST_F(ImStoreTest, AFullDiskKeepsTheStoreAndItsJournal)
{
    writeHistory({"one"});
    ImStore store;
    ASSERT_TRUE(store.open(path()));
    {
        // A file size limit of zero makes any write that grows a file fail while this guard is in
        // scope.
        testing_support::FileSizeLimit full(0);
        // A 100000-character text needs new space in the file, so the save fails.
        EXPECT_FALSE(store.saveMessage(*text(std::string(100000, 'x'), 5000), true));
        // A second store opened under the same limit must not take the write errors for damage.
        ImStore second;
        second.busyTimeoutMs = 20;
        second.open(path());  // may open or not; never moves the file aside
    }
    EXPECT_TRUE(std::filesystem::exists(path()));
    EXPECT_TRUE(asideCopies().empty());
    // The failed save leaves the earlier history intact and readable through the same store.
    EXPECT_EQ(history(store), std::vector<std::string>{"one"});
    store.close();

    ImStore reopened;
    ASSERT_TRUE(reopened.open(path()));
    EXPECT_EQ(reopened.problem(), "");
    EXPECT_EQ(history(reopened), std::vector<std::string>{"one"});
}

// A commit the database refuses keeps nothing of its transaction and does
// not leave it open: the next write is a transaction of its own, kept and
// seen by another connection (the commit refused as StoreRefusals.h
// refuses it, left open by SQLite as a busy one is). A guard that ends
// without commit() keeps nothing either, nor does one whose write failed (a
// trigger refuses it); one made inside another joins it.
TEST_F(ImStoreTest, ACommitTheDatabaseRefusesKeepsNothingAndTheNextWriteIsItsOwn)
{
    writeHistory({"one"});
    const im_test::CommitRefusals refusals;
    ImStore store;
    ASSERT_TRUE(store.open(path()));
    im_test::CommitRefusals::refuse(path(), "refused");
    // The trigger aborts any insert whose bodies contain the word unwritable, so the save at ts
    // 3003 fails inside its transaction.
    im_test::CommitRefusals::onTheFile(path(),
                                       "CREATE TRIGGER unwritable BEFORE INSERT ON messages WHEN NEW.bodies LIKE "
                                       "'%unwritable%' BEGIN SELECT RAISE(ABORT, 'unwritable'); END;");

    {
        ImStore::Transaction transaction(store);
        // Saves inside the guard report success; the refusal comes only at commit.
        EXPECT_TRUE(store.saveMessage(*text("refused", 2000), true));
        EXPECT_TRUE(store.saveMessage(*text("with it", 2001), true));
        EXPECT_FALSE(transaction.commit());
        EXPECT_FALSE(transaction.commit()) << "a second call answers as the first";
    }
    EXPECT_TRUE(store.saveMessage(*text("after", 3000), true));
    {
        ImStore::Transaction dropped(store);
        EXPECT_TRUE(store.saveMessage(*text("dropped", 3001), true));
    }
    {
        ImStore::Transaction failing(store);
        EXPECT_TRUE(store.saveMessage(*text("before the failure", 3002), true));
        // After the trigger's refusal, the guard's later saves also report failure.
        EXPECT_FALSE(store.saveMessage(*text("unwritable", 3003), true));
        EXPECT_FALSE(store.saveMessage(*text("after the failure", 3004), true)) << "refused: not kept with it";
        EXPECT_FALSE(failing.commit());
    }
    {
        ImStore::Transaction kept(store);
        EXPECT_TRUE(store.saveMessage(*text("kept", 4000), true));
        {
            // A guard made while another is active joins it, so its commit reports success and the
            // outer commit keeps both rows.
            ImStore::Transaction joined(store);
            EXPECT_TRUE(store.saveMessage(*text("joined", 4001), true));
            EXPECT_TRUE(joined.commit());
        }
        EXPECT_TRUE(kept.commit());
    }

    ImStore reader;
    ASSERT_TRUE(reader.open(path()));
    // Of everything written after "one", only the lone write and the joined pair remain.
    EXPECT_EQ(history(reader), (std::vector<std::string>{"one", "after", "kept", "joined"}));
}

TEST_F(ImStoreTest, TheStoreIsPrivateWhateverTheUmask)
{
    // Under umask 022, new files would get mode 0644 and folders 0755, so the checks below show
    // the store sets its own modes.
    testing_support::Umask open(022);
    writeHistory({"one"});
    ImStore store;
    ASSERT_TRUE(store.open(path()));
    EXPECT_EQ(testing_support::modeOf(path()), 0600);
    EXPECT_EQ(testing_support::modeOf(path() + "-wal"), 0600);
    EXPECT_EQ(testing_support::modeOf(std::filesystem::path(path()).parent_path().string()), 0700);
}

}  // namespace
