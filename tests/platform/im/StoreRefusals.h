#pragma once

// Commits an ImStore cannot make, on demand. While a CommitRefusals lives,
// every connection opened (the store's too) checks foreign keys; refuse()
// then breaks a deferred key in each transaction that stores a message whose
// bodies hold a word. The key is checked at the commit, which SQLite refuses
// and leaves open, as a commit refused as busy is.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace im_test {

class CommitRefusals {
public:
    CommitRefusals() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&turnOn)); }
    ~CommitRefusals() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&turnOn)); }
    CommitRefusals(const CommitRefusals&) = delete;
    CommitRefusals& operator=(const CommitRefusals&) = delete;

    // Runs `sql` on the store at `path` through a connection of its own.
    static void onTheFile(const std::string& path, const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The commits of the store at `path` that store a message with `word`
    // in its bodies are refused from now on.
    static void refuse(const std::string& path, const std::string& word)
    {
        onTheFile(path,
                  "CREATE TABLE IF NOT EXISTS refusal_parent (id INTEGER PRIMARY KEY);"
                  "CREATE TABLE IF NOT EXISTS refusal_child (id INTEGER REFERENCES refusal_parent(id) "
                  "DEFERRABLE INITIALLY DEFERRED);"
                  "CREATE TRIGGER refusal AFTER INSERT ON messages WHEN NEW.bodies LIKE '%" +
                      word + "%' BEGIN INSERT INTO refusal_child VALUES (1); END;");
    }
    static void allow(const std::string& path) { onTheFile(path, "DROP TRIGGER refusal;"); }

private:
    static int turnOn(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        return sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    }
};

}  // namespace im_test
