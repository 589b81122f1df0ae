/*
 * Wraps one SQLite connection behind a mutex. open stores the handle in db_, executeUpdate checks
 * it and hands the statement to runLocked under the same lock, and close releases it and clears
 * db_. Each statement is prepared, bound, stepped to the end and finalized within one call, so no
 * statement outlives the call that made it.
 */
#include "platform/core/SqlDatabase.h"

#include <sqlite3.h>

#include "platform/core/Log.h"

namespace platform {

SqlDatabase::SqlDatabase(std::string path) : path_(std::move(path)) {}

SqlDatabase::~SqlDatabase()
{
    // A destroyed handle never leaves the file open; close simply answers false when the file was
    // never opened.
    close();
}

bool SqlDatabase::open()
{
    std::lock_guard lock(mutex_);
    // Opening twice keeps the first connection and answers true.
    if (db_) {
        return true;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so its message is preferred and
        // that handle is still closed; with no handle, only the text for the result code is
        // available.
        debugLog("SqlDatabase: cannot open %s: %s", path_.c_str(), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    return true;
}

bool SqlDatabase::isOpen() const
{
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

bool SqlDatabase::executeUpdate(const std::string& sql, const std::vector<Value>& arguments)
{
    std::lock_guard lock(mutex_);
    if (!db_) {
        debugLog("SqlDatabase: %s is closed; not running \"%s\"", path_.c_str(), sql.c_str());
        return false;
    }
    return runLocked(sql, arguments);
}

// executeUpdate takes mutex_ and checks that db_ is open before calling this.
bool SqlDatabase::runLocked(const std::string& sql, const std::vector<Value>& arguments)
{
    sqlite3_stmt* statement = nullptr;
    // Only the first statement of `sql` is compiled and any text after it is ignored; empty or
    // comment-only text yields no statement and fails here.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK || !statement) {
        debugLog("SqlDatabase: \"%s\" in %s: %s", sql.c_str(), path_.c_str(), sqlite3_errmsg(db_));
        sqlite3_finalize(statement);
        return false;
    }
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(arguments.size())) {
        debugLog("SqlDatabase: \"%s\" takes %d arguments, %zu given", sql.c_str(),
                 sqlite3_bind_parameter_count(statement), arguments.size());
        sqlite3_finalize(statement);
        return false;
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Placeholders are numbered from 1, so arguments[0] binds to parameter 1.
        const int index = static_cast<int>(i) + 1;
        const Value& value = arguments[i];
        if (const auto* text = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else if (const auto* integer = std::get_if<int64_t>(&value)) {
            sqlite3_bind_int64(statement, index, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            sqlite3_bind_double(statement, index, *real);
        } else {
            // The nullptr_t alternative falls through to here and binds SQL NULL.
            sqlite3_bind_null(statement, index);
        }
    }
    int rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        debugLog("SqlDatabase: \"%s\" in %s: %s", sql.c_str(), path_.c_str(), sqlite3_errmsg(db_));
    }
    sqlite3_finalize(statement);
    return ok;
}

bool SqlDatabase::close()
{
    std::lock_guard lock(mutex_);
    if (!db_) {
        return false;
    }
    // Closing can fail, for example while statements are still open; sqlite3_close_v2 then defers
    // the close until they finish, and db_ is cleared either way so later calls see a closed
    // handle.
    const bool ok = sqlite3_close(db_) == SQLITE_OK;
    if (!ok) {
        debugLog("SqlDatabase: closing %s: %s", path_.c_str(), sqlite3_errmsg(db_));
        sqlite3_close_v2(db_);
    }
    db_ = nullptr;
    return ok;
}

}  // namespace platform
