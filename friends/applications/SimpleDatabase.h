#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/core/SqlDatabase.h"

// A process-wide handle on "LocalBuddy.db" in Documents with one table,
// buddyTable, meant for the profiles of the member's instant-messaging
// buddies. It creates the file and the table, deletes one buddy or all of
// them, drops the table and closes the file; each statement holds the
// handle's lock while it runs.
class SimpleDatabase {
public:
    static constexpr const char* kFileName = "LocalBuddy.db";
    static constexpr const char* kCreateStatement =
        "create table if not exists buddyTable(Id integer primary key autoincrement,userName text,userImg text,"
        "gender text,pomar text,hxKey text)";

    // The one handle; null for the rest of the process when creating it failed.
    static std::shared_ptr<SimpleDatabase> sharedInstance();
    // A handle on the file at `path`: null when the file cannot be opened or
    // the table cannot be created.
    static std::shared_ptr<SimpleDatabase> create(const std::string& path);
    // Documents/LocalBuddy.db.
    static std::string databasePath();

    bool deleteModel(const std::string& hxKey);
    bool deleteAllDataInTable();
    bool dropTable();
    bool closeDataBase();

    platform::SqlDatabase& database() { return *database_; }

    explicit SimpleDatabase(std::unique_ptr<platform::SqlDatabase> database);

private:
    std::mutex mutex_;
    std::unique_ptr<platform::SqlDatabase> database_;
};
