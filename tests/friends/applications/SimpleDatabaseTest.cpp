/*
 * Tests SimpleDatabase over a SQLite file holding buddyTable. It checks that rows survive a
 * reopen, that deleteModel removes every row whose hxKey matches, that statements fail once the
 * table is dropped or the handle closed, and that create returns no handle for a path it cannot
 * open or a file that is not a database. rows() reads through a separate sqlite3 connection, so
 * every check sees what was actually written to the file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "friends/applications/FriendModel.h"
#include "friends/applications/SimpleDatabase.h"
#include "tests/support/LoopTest.h"

namespace {

class SimpleDatabaseTest : public testing_support::LoopTest {
protected:
    std::string path() const { return home() + "/Documents-LocalBuddy.db"; }
    // The rows of buddyTable as "userName/hxKey", read with a connection of the test's own; "missing" without a table.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        // The open result is not checked. If prepare fails because the table is missing, "missing"
        // is pushed and s stays null, so the loop does nothing and sqlite3_finalize on null is a
        // no-op.
        sqlite3_open(path().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "select userName, hxKey from buddyTable order by Id", -1, &s, nullptr) != SQLITE_OK) {
            out.push_back("missing");
        }
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            out.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + "/" +
                          reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }
    // Inserts directly through the wrapped database with bound values, since SimpleDatabase offers
    // no insert of its own here.
    static bool insert(SimpleDatabase& db, const FriendModel& model)
    {
        return db.database().executeUpdate(
            "insert into buddyTable(userName,userImg,gender,pomar,hxKey) values(?,?,?,?,?)",
            {model.userName, model.userImg, model.gender, model.pomar, model.hxKey});
    }
};

using Lines = std::vector<std::string>;

TEST_F(SimpleDatabaseTest, TheTableKeepsItsRowsAcrossOpensAndDeletesByAccountName)
{
    FriendModel su;
    su.userName = "苏晴";
    su.hxKey = "su";
    FriendModel chen;
    chen.userName = "陈默";
    chen.hxKey = "chen";
    {
        auto first = SimpleDatabase::create(path());
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(insert(*first, su));
        ASSERT_TRUE(insert(*first, chen));
        ASSERT_TRUE(insert(*first, su)) << "the account name is not unique";
    }
    auto second = SimpleDatabase::create(path());
    ASSERT_NE(second, nullptr) << "the create statement leaves an existing table alone";
    EXPECT_EQ(rows(), (Lines{"苏晴/su", "陈默/chen", "苏晴/su"}));

    EXPECT_TRUE(second->deleteModel("nobody"));
    EXPECT_EQ(rows().size(), 3u);
    // Both rows with hxKey "su" go, which shows that deleteModel removes all matches, not just the
    // first.
    EXPECT_TRUE(second->deleteModel("su"));
    EXPECT_EQ(rows(), Lines{"陈默/chen"});
    EXPECT_TRUE(second->deleteModel("x' or '1'='1")) << "the name is bound, never spliced";
    EXPECT_EQ(rows(), Lines{"陈默/chen"});
    EXPECT_TRUE(second->deleteAllDataInTable());
    EXPECT_TRUE(rows().empty());
}

TEST_F(SimpleDatabaseTest, StatementsFailAfterTheTableWasDroppedOrTheFileClosed)
{
    auto db = SimpleDatabase::create(path());
    ASSERT_NE(db, nullptr);
    // After the drop every statement fails. Closing succeeds once; a second close and any later
    // deletion return false.
    EXPECT_TRUE(db->dropTable());
    EXPECT_EQ(rows(), Lines{"missing"});
    EXPECT_FALSE(db->deleteAllDataInTable());
    EXPECT_FALSE(db->deleteModel("su"));
    EXPECT_FALSE(db->dropTable());
    EXPECT_TRUE(db->closeDataBase());
    EXPECT_FALSE(db->deleteModel("su"));
    EXPECT_FALSE(db->closeDataBase());

    // A file that cannot be opened, or that is not a database, gives no handle (and stays as it was).
    EXPECT_EQ(SimpleDatabase::create(home() + "/no/such/folder/LocalBuddy.db"), nullptr);
    const std::string junk = home() + "/junk.db";
    {
        std::ofstream out(junk, std::ios::binary);
        out << std::string(4096, 'j');
    }
    // A file of 4096 'j' bytes is rejected, and the next lines check that its content is still
    // unchanged.
    EXPECT_EQ(SimpleDatabase::create(junk), nullptr);
    std::ifstream in(junk, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'j'));
}

TEST_F(SimpleDatabaseTest, TheSharedHandleLivesInDocuments)
{
    // "/LocalBuddy.db" is 14 characters, so this compares the tail of the shared path.
    EXPECT_EQ(SimpleDatabase::databasePath().substr(SimpleDatabase::databasePath().size() - 14), "/LocalBuddy.db");
    auto shared = SimpleDatabase::sharedInstance();
    ASSERT_NE(shared, nullptr);
    // A second call returns the same handle rather than opening a new one.
    EXPECT_EQ(SimpleDatabase::sharedInstance(), shared);
    EXPECT_TRUE(shared->deleteModel("anyone"));
}

}  // namespace
