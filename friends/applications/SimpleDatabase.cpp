/*
 * Opens the buddy database file and makes sure its table exists, then runs deletions and
 * table-level statements on it. Each statement runs under the handle's mutex, so calls from
 * different threads do not interleave on the shared connection.
 */
#include "friends/applications/SimpleDatabase.h"

#include "platform/core/SafeFiles.h"
#include "platform/core/Sandbox.h"

std::string SimpleDatabase::databasePath()
{
    return platform::Sandbox::documents() + "/" + kFileName;
}

std::shared_ptr<SimpleDatabase> SimpleDatabase::sharedInstance()
{
    // The lambda runs once under C++ static initialization. A null result from create is kept, so
    // later calls never retry. The Documents folder is made first so the open can create the file
    // there.
    static std::shared_ptr<SimpleDatabase> one = [] {
        platform::files::makePrivateFolder(platform::Sandbox::documents());
        return create(databasePath());
    }();
    return one;
}

std::shared_ptr<SimpleDatabase> SimpleDatabase::create(const std::string& path)
{
    auto database = std::make_unique<platform::SqlDatabase>(path);
    // Either failure drops the connection, so no half-ready handle is returned.
    if (!database->open() || !database->executeUpdate(kCreateStatement)) {
        return nullptr;
    }
    return std::make_shared<SimpleDatabase>(std::move(database));
}

SimpleDatabase::SimpleDatabase(std::unique_ptr<platform::SqlDatabase> database) : database_(std::move(database)) {}

bool SimpleDatabase::deleteModel(const std::string& hxKey)
{
    std::lock_guard lock(mutex_);
    // hxKey is bound as a parameter, so its text is matched literally.
    return database_->executeUpdate("delete from buddyTable where hxKey=?", {hxKey});
}

bool SimpleDatabase::deleteAllDataInTable()
{
    std::lock_guard lock(mutex_);
    return database_->executeUpdate("delete from buddyTable");
}

bool SimpleDatabase::dropTable()
{
    std::lock_guard lock(mutex_);
    return database_->executeUpdate("drop table buddyTable");
}

bool SimpleDatabase::closeDataBase()
{
    std::lock_guard lock(mutex_);
    return database_->close();
}
