/*
 * Keeps JSON objects in a per-member SQLite file, one row per id in a fixed set of named tables.
 * openForMember checks the member number, and openDatabase opens the file and checks its
 * integrity, moving a damaged file aside and starting fresh. Each operation then checks the table
 * name against the list, takes the mutex and runs a cached prepared statement. Objects are written
 * compacted with a local write time and parsed again on read. replaceAllInTable swaps a table's
 * whole content in one transaction.
 */
#include "foundation/JsonTableStore.h"

#include <sqlite3.h>

#include <array>
#include <ctime>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SafeFiles.h"

namespace {

// Only these names are ever spliced into SQL, because table names cannot be bound as parameters;
// every public operation refuses any other name.
constexpr std::array<const char*, 5> kTables = {"followingTable", "unfollowingTable", "buddyTable",
                                               "newsheader_Tabel", "newslist_Tabel"};

std::string writeTime()
{
    // Seconds come from the main run loop's clock, truncated, then formatted in local time as 19
    // characters of year-month-day and hours:minutes:seconds, which fits the 32-byte buffer.
    time_t seconds = static_cast<time_t>(platform::RunLoop::main().now());
    struct tm parts {};
    localtime_r(&seconds, &parts);
    char buffer[32];
    strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

std::string compact(const platform::Json& object)
{
    // An indent of -1 gives a single line, and invalid UTF-8 is replaced rather than throwing
    // during the dump.
    return object.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
}

std::string columnText(sqlite3_stmt* statement, int column)
{
    // A NULL column yields an empty string; using the byte count keeps embedded zero bytes in the
    // text.
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column))
                : std::string();
}

}  // namespace

bool JsonTableStore::isKnownTable(const std::string& table)
{
    for (const char* name : kTables) {
        if (table == name) {
            return true;
        }
    }
    return false;
}

bool JsonTableStore::isValidMemberNumber(const std::string& pomar)
{
    // Only 1 to 32 decimal digits pass, so the number can form a file name with no separators or
    // dots.
    if (pomar.empty() || pomar.size() > 32) {
        return false;
    }
    for (char c : pomar) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::shared_ptr<JsonTableStore> JsonTableStore::openForMember(const std::string& pomar)
{
    if (!isValidMemberNumber(pomar)) {
        platform::debugLog("JsonTableStore: refused the member number \"%s\" as a file name", pomar.c_str());
        return nullptr;
    }
    platform::files::makePrivateFolder(platform::Sandbox::documents());
    return openDatabase(platform::Sandbox::documents() + "/" + pomar + ".db");
}

namespace {

enum class OpenResult { Opened, Damaged, Unavailable };

// Opens the file and proves it is a sound database before anything writes to it.
OpenResult tryOpen(const std::string& path, sqlite3*& db, std::string& reason)
{
    db = nullptr;
    // The file is prepared with private access before SQLite opens or creates it.
    platform::files::makePrivateFile(path);
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        // The busy timeout is set before the check, so a locked file waits up to busyTimeoutMs
        // (2000 ms by default) instead of failing at once.
        sqlite3_busy_timeout(db, JsonTableStore::busyTimeoutMs);
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc == SQLITE_OK) {
            // On a sound file quick_check returns a first row reading "ok"; any other first row is
            // treated as corruption.
            rc = sqlite3_step(check);
            if (rc == SQLITE_ROW && columnText(check, 0) != "ok") {
                rc = SQLITE_CORRUPT;
            }
        }
        sqlite3_finalize(check);
        // Only a first row reading "ok" gets here with SQLITE_ROW; a prepare or step error falls
        // through carrying its own code.
        if (rc == SQLITE_ROW) {
            sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            return OpenResult::Opened;
        }
    }
    // The connection's own error is preferred when it has one; masking with 0xff turns extended
    // codes into primary ones, e.g. SQLITE_IOERR_READ (266) becomes SQLITE_IOERR (10).
    reason = db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int code = (db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errcode(db) : rc) & 0xff;
    sqlite3_close(db);
    db = nullptr;
    // Only "not a database" and corruption count as damage; busy, full-disk and I/O errors leave
    // the file where it is.
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? OpenResult::Damaged : OpenResult::Unavailable;
}

}  // namespace

int JsonTableStore::busyTimeoutMs = 2000;

std::shared_ptr<JsonTableStore> JsonTableStore::openDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    std::string reason;
    OpenResult result = tryOpen(path, db, reason);
    if (result == OpenResult::Unavailable) {
        // Busy beyond the timeout, a full disk, an I/O error: the file stays as it is.
        platform::debugLog("JsonTableStore: cannot open %s (%s); left untouched", path.c_str(), reason.c_str());
        return nullptr;
    }
    if (result == OpenResult::Damaged) {
        // The damaged file is moved aside, not deleted; if the move fails nothing is opened, so
        // the damaged file is never written over.
        const std::string aside = platform::files::moveAside(path, "corrupt");
        platform::debugLog("JsonTableStore: %s is not a sound database (%s); moved to %s", path.c_str(),
                           reason.c_str(), aside.empty() ? "(could not be moved)" : aside.c_str());
        // The second attempt creates a fresh file at the same path; any result other than Opened
        // gives null, with no further retries.
        if (aside.empty() || tryOpen(path, db, reason) != OpenResult::Opened) {
            return nullptr;
        }
    }
    return std::shared_ptr<JsonTableStore>(new JsonTableStore(db, path));
}

JsonTableStore::JsonTableStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

JsonTableStore::~JsonTableStore()
{
    // Cached statements must be finalized first, or sqlite3_close returns SQLITE_BUSY and leaves
    // the connection open.
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
}

void JsonTableStore::logError(const char* what)
{
    platform::debugLog("JsonTableStore: %s failed in %s: %s", what, path_.c_str(), sqlite3_errmsg(db_));
}

sqlite3_stmt* JsonTableStore::statement(const std::string& sql)
{
    // The cache is keyed by the full SQL text, so each table and operation pair is prepared once.
    // A reused statement is reset and unbound before it is returned. The cache itself has no lock;
    // callers hold mutex_.
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &prepared, nullptr) != SQLITE_OK) {
        logError("prepare");
        return nullptr;
    }
    // A failed prepare is not cached, so it is tried again on the next call.
    statements_.emplace(sql, prepared);
    return prepared;
}

bool JsonTableStore::exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        platform::debugLog("JsonTableStore: %s failed: %s", sql.c_str(), error ? error : "");
        sqlite3_free(error);
        return false;
    }
    return true;
}

bool JsonTableStore::createTableWithName(const std::string& table)
{
    if (!isKnownTable(table)) {
        platform::debugLog("JsonTableStore: refused the table name \"%s\"", table.c_str());
        return false;
    }
    // The name check runs before locking; the lock covers the connection and the statement cache.
    std::lock_guard lock(mutex_);
    return exec("CREATE TABLE IF NOT EXISTS \"" + table +
                "\" ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT NOT NULL, PRIMARY KEY(id)) ");
}

bool JsonTableStore::putLocked(const std::string& table, const std::string& id, const std::string& json,
                               const std::string& now)
{
    // The caller holds mutex_. REPLACE overwrites any row with the same id, including its
    // createdTime.
    sqlite3_stmt* s = statement("REPLACE INTO \"" + table + "\" (id, json, createdTime) values (?, ?, ?)");
    if (!s) {
        return false;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the strings need not outlive the call.
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, now.data(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
    bool ok = sqlite3_step(s) == SQLITE_DONE;
    if (!ok) {
        logError("put");
    }
    // Resetting right away ends the statement so it does not hold the database until its next use.
    sqlite3_reset(s);
    return ok;
}

bool JsonTableStore::putObject(const platform::Json& object, const std::string& id, const std::string& table)
{
    if (!isKnownTable(table)) {
        return false;
    }
    // Compaction and the time are computed before locking, to keep the locked span short.
    std::string json = compact(object);
    std::string now = writeTime();
    std::lock_guard lock(mutex_);
    return putLocked(table, id, json, now);
}

std::optional<platform::Json> JsonTableStore::getObjectById(const std::string& id, const std::string& table)
{
    if (!isKnownTable(table)) {
        return std::nullopt;
    }
    // The text is copied out so that parsing happens after the lock is released.
    std::string text;
    {
        std::lock_guard lock(mutex_);
        sqlite3_stmt* s = statement("SELECT json FROM \"" + table + "\" WHERE id = ? LIMIT 1");
        if (!s) {
            return std::nullopt;
        }
        sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(s);
        // SQLITE_DONE means no row has this id and returns nothing without a log; any other code
        // is logged as a failure.
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) {
                logError("get");
            }
            sqlite3_reset(s);
            return std::nullopt;
        }
        text = columnText(s, 0);
        sqlite3_reset(s);
    }
    // Parsing without exceptions turns a malformed stored row into nothing instead of throwing.
    auto object = platform::Json::parse(text, nullptr, false);
    if (object.is_discarded()) {
        platform::debugLog("JsonTableStore: the row \"%s\" of %s is not JSON", id.c_str(), table.c_str());
        return std::nullopt;
    }
    return object;
}

std::vector<JsonTableStore::Item> JsonTableStore::getAllItemsFromTable(const std::string& table)
{
    std::vector<Item> items;
    if (!isKnownTable(table)) {
        return items;
    }
    std::lock_guard lock(mutex_);
    sqlite3_stmt* s = statement("SELECT id, json, createdTime FROM \"" + table + "\"");
    if (!s) {
        return items;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto object = platform::Json::parse(columnText(s, 1), nullptr, false);
        // Rows that fail to parse are dropped without a log, so the result can be shorter than
        // getCountFromTable.
        if (object.is_discarded()) {
            continue;
        }
        items.push_back({columnText(s, 0), std::make_shared<const platform::Json>(std::move(object)), columnText(s, 2)});
    }
    if (rc != SQLITE_DONE) {
        logError("read all");
    }
    sqlite3_reset(s);
    return items;
}

int64_t JsonTableStore::getCountFromTable(const std::string& table)
{
    if (!isKnownTable(table)) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    sqlite3_stmt* s = statement("SELECT count(*) FROM \"" + table + "\"");
    if (!s) {
        return 0;
    }
    // A failed step counts as 0, the same as an empty table or an unknown name.
    int64_t count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    return count;
}

bool JsonTableStore::deleteObjectById(const std::string& id, const std::string& table)
{
    if (!isKnownTable(table)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    sqlite3_stmt* s = statement("DELETE FROM \"" + table + "\" WHERE id = ?");
    if (!s) {
        return false;
    }
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    // Deleting an id that is not present still succeeds.
    bool ok = sqlite3_step(s) == SQLITE_DONE;
    if (!ok) {
        logError("delete");
    }
    sqlite3_reset(s);
    return ok;
}

bool JsonTableStore::clearTable(const std::string& table)
{
    if (!isKnownTable(table)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    return exec("DELETE FROM \"" + table + "\"");
}

bool JsonTableStore::replaceAllInTable(const std::string& table,
                                       const std::vector<std::pair<std::string, platform::Json>>& rows)
{
    if (!isKnownTable(table)) {
        return false;
    }
    std::vector<std::string> texts;
    texts.reserve(rows.size());
    for (const auto& row : rows) {
        texts.push_back(compact(row.second));
    }
    std::string now = writeTime();
    std::lock_guard lock(mutex_);
    // BEGIN IMMEDIATE takes the write lock at the start, waiting up to the busy timeout, so a
    // conflict fails before the table is touched.
    if (!exec("BEGIN IMMEDIATE")) {
        return false;
    }
    bool ok = exec("DELETE FROM \"" + table + "\"");
    // The first failed put stops the loop; an empty rows vector simply empties the table.
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        ok = putLocked(table, rows[i].first, texts[i], now);
    }
    if (ok) {
        ok = exec("COMMIT");  // a full disk may refuse the commit itself
    }
    // Any failure rolls back, leaving the table's earlier rows in place.
    if (!ok) {
        exec("ROLLBACK");
    }
    return ok;
}
