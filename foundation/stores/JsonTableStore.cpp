/*
 * Stores JSON objects by id in SQLite tables whose names come from a fixed list, behind one mutex
 * per store. Opening checks the file with quick_check, moves a damaged file aside and tries once
 * more, and turns on WAL. Each table keeps its prepared statements and a cache of parsed rows.
 * Every write first drops the affected cache entry and increments a counter shared by all stores
 * in the process that use the same path. Before each cached read, checkOtherWriters compares that
 * counter, and every 250 ms SQLite's data_version, and clears all caches when either has moved.
 */
#include "foundation/stores/JsonTableStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <cstdio>
#include <ctime>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SafeFiles.h"

namespace {

constexpr std::array<const char*, 5> kTables = {"followingTable", "unfollowingTable", "buddyTable",
                                               "newsheader_Tabel", "newslist_Tabel"};

// The row's createdTime: the main run loop's current time, formatted in local time as
// year-month-day hour:minute:second.
std::string writeTime()
{
    time_t seconds = static_cast<time_t>(platform::RunLoop::main().now());
    struct tm parts {};
    localtime_r(&seconds, &parts);
    char buffer[32];
    strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

// Compact text with no indentation, using the replace error handler for text that cannot be
// written as it stands.
std::string compact(const platform::Json& object)
{
    return object.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
}

// The index of a known table in kTables, or kTables.size().
size_t tableIndex(const std::string& table)
{
    for (size_t i = 0; i < kTables.size(); ++i) {
        if (table == kTables[i]) {
            return i;
        }
    }
    return kTables.size();
}

// Parsed rows kept per table; past this many the table's cache starts again.
constexpr size_t kParsedRowsPerTable = 4096;

// The row's JSON parsed straight from SQLite's column text; discarded when not JSON.
platform::Json parseColumn(sqlite3_stmt* statement, int column)
{
    // A NULL column comes back as a discarded value, the same as unparsable text, so callers test
    // one condition for both.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) {
        return platform::Json(platform::Json::value_t::discarded);
    }
    return platform::parseJson(std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))));
}

std::string columnText(sqlite3_stmt* statement, int column)
{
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

// The number becomes the database file name, so only ASCII digits are allowed, at most 32 of them.
bool JsonTableStore::isValidMemberNumber(const std::string& pomar)
{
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
    // The documents folder is created private before the database is opened inside it.
    platform::files::makePrivateFolder(platform::Sandbox::documents());
    return openDatabase(platform::Sandbox::documents() + "/" + pomar + ".db");
}

namespace {

enum class OpenResult { Opened, Damaged, Unavailable };

// Opens the file and proves it is a sound database before anything writes to it.
OpenResult tryOpen(const std::string& path, sqlite3*& db, std::string& reason)
{
    db = nullptr;
    // Never through a link: one in place of the file or its folder is refused.
    const std::string opened = platform::files::storePath(path);
    if (opened.empty()) {
        reason = path + " is a link, or its folder is";
        return OpenResult::Unavailable;
    }
    // The file is created private before SQLite opens it, so a new database never exists with
    // looser permissions.
    platform::files::makePrivateFile(path);
    int rc = sqlite3_open_v2(opened.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc == SQLITE_OK) {
        // The busy timeout is set first, so that quick_check, the first statement to read the
        // file, waits for other connections' locks instead of failing at once.
        sqlite3_busy_timeout(db, JsonTableStore::busyTimeoutMs);
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check);
            // A row other than "ok" is counted as corruption; a failed step keeps its own code,
            // and SQLITE_ROW stays only when the check passed.
            if (rc == SQLITE_ROW && columnText(check, 0) != "ok") {
                rc = SQLITE_CORRUPT;
            }
        }
        sqlite3_finalize(check);
        if (rc == SQLITE_ROW) {
            sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA mmap_size=67108864", nullptr, nullptr, nullptr);
            return OpenResult::Opened;
        }
    }
    // The connection's own error is preferred when it has one. The & 0xff turns an extended result
    // code into its primary code, so that extended NOTADB and CORRUPT codes still count as
    // Damaged.
    reason = db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int code = (db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errcode(db) : rc) & 0xff;
    // Also frees a handle that a failed sqlite3_open_v2 allocated; closing null does nothing.
    sqlite3_close(db);
    db = nullptr;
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
        // A damaged file is reopened only after it has been moved away. If the move fails, null is
        // returned and the file stays in place.
        const std::string aside = platform::files::moveAside(path, "corrupt");
        platform::debugLog("JsonTableStore: %s is not a sound database (%s); moved to %s", path.c_str(),
                           reason.c_str(), aside.empty() ? "(could not be moved)" : aside.c_str());
        if (aside.empty() || tryOpen(path, db, reason) != OpenResult::Opened) {
            return nullptr;
        }
    }
    return std::shared_ptr<JsonTableStore>(new JsonTableStore(db, path));
}

JsonTableStore::JsonTableStore(sqlite3* db, std::string path)
    : db_(db), path_(std::move(path)), tables_(kTables.size()), writes_(writeCounter(path_)), seenWrites_(writes_->load())
{
}

JsonTableStore::~JsonTableStore()
{
    for (Table& table : tables_) {
        // Statements never prepared are still null, and finalizing null does nothing.
        for (sqlite3_stmt* statement : {table.put, table.get, table.all, table.count, table.remove}) {
            sqlite3_finalize(statement);
        }
    }
    sqlite3_finalize(dataVersion_);
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
}

void JsonTableStore::logError(const char* what)
{
    platform::debugLog("JsonTableStore: %s failed in %s: %s", what, path_.c_str(), sqlite3_errmsg(db_));
}

// Prepared statements for arbitrary SQL, cached by exact text and handed back reset and with
// bindings cleared. They live until the destructor.
sqlite3_stmt* JsonTableStore::statement(const std::string& sql)
{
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
    statements_.emplace(sql, prepared);
    return prepared;
}

// Each table's five statements are prepared once, on first use, and reused afterwards. The caller
// must hold mutex_ and pass an index below kTables.size().
sqlite3_stmt* JsonTableStore::tableStatement(size_t index, Kind kind)
{
    Table& table = tables_[index];
    sqlite3_stmt** slot = nullptr;
    const char* pattern = nullptr;
    switch (kind) {
    case Kind::Put:
        slot = &table.put;
        pattern = "REPLACE INTO \"%s\" (id, json, createdTime) values (?, ?, ?)";
        break;
    case Kind::Get:
        slot = &table.get;
        pattern = "SELECT json FROM \"%s\" WHERE id = ? LIMIT 1";
        break;
    case Kind::All:
        slot = &table.all;
        pattern = "SELECT id, json, createdTime FROM \"%s\"";
        break;
    case Kind::Count:
        slot = &table.count;
        pattern = "SELECT count(*) FROM \"%s\"";
        break;
    case Kind::Remove:
        slot = &table.remove;
        pattern = "DELETE FROM \"%s\" WHERE id = ?";
        break;
    }
    if (*slot) {
        sqlite3_reset(*slot);
        sqlite3_clear_bindings(*slot);
        return *slot;
    }
    // Table names come from the fixed set: they are safe to quote into the text.
    char sql[160];
    // The longest pattern plus the longest fixed table name fits well within 160 bytes.
    std::snprintf(sql, sizeof sql, pattern, kTables[index]);
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
        logError("prepare");
        *slot = nullptr;
    }
    return *slot;
}

// Writes to each database file by the stores of this process, counted.
std::shared_ptr<std::atomic<uint64_t>> JsonTableStore::writeCounter(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<std::atomic<uint64_t>>> counters;
    std::lock_guard lock(mutex);
    auto& slot = counters[path];
    auto counter = slot.lock();
    if (!counter) {
        counter = std::make_shared<std::atomic<uint64_t>>(0);
        slot = counter;
    }
    return counter;
}

void JsonTableStore::noteOwnWrite()
{
    // Another store's write since the last look leaves seenWrites_ behind: the next read drops everything.
    const uint64_t before = writes_->fetch_add(1);
    if (before == seenWrites_) {
        seenWrites_ = before + 1;
    }
}

void JsonTableStore::checkOtherWriters()
{
    bool changed = false;
    const uint64_t writes = writes_->load();
    if (writes != seenWrites_) {
        seenWrites_ = writes;
        changed = true;
    }
    // Another process's writes show in PRAGMA data_version, which costs a
    // lock of the file: looked at no more than four times a second.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastVersionCheck_ >= std::chrono::milliseconds(250)) {
        lastVersionCheck_ = now;
        int64_t version = -1;
        if (dataVersion_ || sqlite3_prepare_v3(db_, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT,
                                               &dataVersion_, nullptr) == SQLITE_OK) {
            // The statement is reset right after the read so that it does not keep a read
            // transaction open on the file between checks.
            if (sqlite3_step(dataVersion_) == SQLITE_ROW) {
                version = sqlite3_column_int64(dataVersion_, 0);
            }
            sqlite3_reset(dataVersion_);
        } else {
            // If prepare fails, it is tried again at the next check.
            dataVersion_ = nullptr;
        }
        // An unreadable version (-1) counts as a change every time, so the caches are never
        // trusted without a version.
        if (version != lastDataVersion_ || version < 0) {
            lastDataVersion_ = version;
            changed = true;
        }
    }
    if (changed) {
        for (size_t i = 0; i < tables_.size(); ++i) {
            forgetParsed(i);
        }
    }
}

void JsonTableStore::forgetParsed(size_t table)
{
    tables_[table].parsed.clear();
}

// Runs SQL without bound values; callers pass only fixed statements or names from the known list.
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
    // The name has already been checked against the fixed list, so pasting it into the SQL text
    // keeps it to those names.
    std::lock_guard lock(mutex_);
    return exec("CREATE TABLE IF NOT EXISTS \"" + table +
                "\" ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT NOT NULL, PRIMARY KEY(id)) ");
}

// The caller holds mutex_. The cache entry is dropped and the write counted before the step, so
// even a write that fails is followed by a fresh read.
bool JsonTableStore::putLocked(const std::string& table, const std::string& id, const std::string& json,
                               const std::string& now)
{
    const size_t index = tableIndex(table);
    if (index >= tables_.size()) {
        return false;
    }
    tables_[index].parsed.erase(id);
    noteOwnWrite();
    sqlite3_stmt* s = tableStatement(index, Kind::Put);
    if (!s) {
        return false;
    }
    // The texts outlive the step: SQLite reads them in place, and the
    // bindings are cleared before they go.
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 3, now.data(), static_cast<int>(now.size()), SQLITE_STATIC);
    bool ok = sqlite3_step(s) == SQLITE_DONE;
    if (!ok) {
        logError("put");
    }
    // The bindings point into the caller's strings, so they are cleared before those strings can
    // go away.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return ok;
}

bool JsonTableStore::putObject(const platform::Json& object, const std::string& id, const std::string& table)
{
    if (!isKnownTable(table)) {
        return false;
    }
    // Serialization and the timestamp are made before the lock is taken, which keeps the locked
    // section to the write itself.
    std::string json = compact(object);
    std::string now = writeTime();
    std::lock_guard lock(mutex_);
    return putLocked(table, id, json, now);
}

std::optional<platform::Json> JsonTableStore::getObjectById(const std::string& id, const std::string& table)
{
    const size_t index = tableIndex(table);
    if (index >= kTables.size()) {
        return std::nullopt;
    }
    std::optional<platform::Json> fresh;
    std::lock_guard lock(mutex_);
    // The first copying read of an id returns the parsed object in fresh without caching it. A
    // later read of the same id, or a read of an id already cached, returns the cached object,
    // which is then copied.
    if (platform::JsonPtr kept = readLocked(index, id, false, &fresh)) {
        return *kept;
    }
    return fresh;
}

platform::JsonPtr JsonTableStore::getSharedObjectById(const std::string& id, const std::string& table)
{
    const size_t index = tableIndex(table);
    if (index >= kTables.size()) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    return readLocked(index, id, true, nullptr);
}

// A 65536-bit filter kept as 1024 words. An id sets bit hash & 65535; for example, bit 130 is word
// 2, mask 1 << 2. A hash collision can make an unread id look read, which only caches it early.
// After 4096 marks, the whole filter is wiped before the next mark is set.
bool JsonTableStore::readBefore(Table& table, const std::string& id)
{
    constexpr size_t kBits = 1u << 16;
    if (table.readOnce.empty()) {
        table.readOnce.assign(kBits / 64, 0);
    }
    const size_t bit = std::hash<std::string>()(id) & (kBits - 1);
    uint64_t& word = table.readOnce[bit / 64];
    const uint64_t mask = uint64_t{1} << (bit % 64);
    if (word & mask) {
        return true;
    }
    if (table.readOnceMarks >= kParsedRowsPerTable) {
        std::fill(table.readOnce.begin(), table.readOnce.end(), 0);
        table.readOnceMarks = 0;
    }
    word |= mask;
    ++table.readOnceMarks;
    return false;
}

platform::JsonPtr JsonTableStore::readLocked(size_t index, const std::string& id, bool keep,
                                             std::optional<platform::Json>* fresh)
{
    // Other writers are checked before the cache is consulted, so a cached row that another
    // connection replaced is not returned.
    checkOtherWriters();
    auto& parsed = tables_[index].parsed;
    if (auto found = parsed.find(id); found != parsed.end()) {
        return found->second;
    }
    sqlite3_stmt* s = tableStatement(index, Kind::Get);
    if (!s) {
        return nullptr;
    }
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) {
            logError("get");
        }
        // The statement is reset on every exit so that no read stays open on the file.
        sqlite3_reset(s);
        return nullptr;
    }
    auto object = parseColumn(s, 0);
    sqlite3_reset(s);
    if (object.is_discarded()) {
        platform::debugLog("JsonTableStore: the row \"%s\" of %s is not JSON", id.c_str(), kTables[index]);
        return nullptr;
    }
    if (!keep && !readBefore(tables_[index], id)) {
        *fresh = std::move(object);
        return nullptr;
    }
    // A full cache is emptied all at once rather than evicted row by row. The shared objects
    // already handed out stay valid.
    if (parsed.size() >= kParsedRowsPerTable) {
        parsed.clear();
    }
    auto shared = std::make_shared<const platform::Json>(std::move(object));
    parsed.emplace(id, shared);
    return shared;
}

// Rows are read straight from the table without touching the parsed cache. Rows that are not JSON
// are skipped without a log entry.
std::vector<JsonTableStore::Item> JsonTableStore::getAllItemsFromTable(const std::string& table)
{
    std::vector<Item> items;
    if (!isKnownTable(table)) {
        return items;
    }
    std::lock_guard lock(mutex_);
    sqlite3_stmt* s = tableStatement(tableIndex(table), Kind::All);
    if (!s) {
        return items;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto object = parseColumn(s, 1);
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
    sqlite3_stmt* s = tableStatement(tableIndex(table), Kind::Count);
    if (!s) {
        return 0;
    }
    // A failed step also gives 0, the same as an empty table.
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
    const size_t index = tableIndex(table);
    tables_[index].parsed.erase(id);
    noteOwnWrite();
    sqlite3_stmt* s = tableStatement(index, Kind::Remove);
    if (!s) {
        return false;
    }
    // SQLITE_TRANSIENT has SQLite copy the id when it is bound.
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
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
    // The cache is cleared and the write counted even if the DELETE then fails.
    forgetParsed(tableIndex(table));
    noteOwnWrite();
    return exec("DELETE FROM \"" + table + "\"");
}

bool JsonTableStore::replaceAllInTable(const std::string& table,
                                       const std::vector<std::pair<std::string, platform::Json>>& rows)
{
    if (!isKnownTable(table)) {
        return false;
    }
    // All rows are serialized before replaceAllTextsInTable takes the lock.
    std::vector<std::pair<std::string, std::string>> texts;
    texts.reserve(rows.size());
    for (const auto& row : rows) {
        texts.emplace_back(row.first, compact(row.second));
    }
    return replaceAllTextsInTable(table, texts);
}

bool JsonTableStore::replaceAllTextsInTable(const std::string& table,
                                            const std::vector<std::pair<std::string, std::string>>& rows)
{
    if (!isKnownTable(table)) {
        return false;
    }
    std::string now = writeTime();
    std::lock_guard lock(mutex_);
    forgetParsed(tableIndex(table));
    noteOwnWrite();
    // BEGIN IMMEDIATE takes the write lock at the start, so a busy file fails here, before
    // anything has been deleted.
    if (!exec("BEGIN IMMEDIATE")) {
        return false;
    }
    bool ok = exec("DELETE FROM \"" + table + "\"");
    // The first failed insert stops the loop; ok stays false and the whole transaction is rolled
    // back, so the old rows remain.
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        ok = putLocked(table, rows[i].first, rows[i].second, now);
    }
    if (ok) {
        ok = exec("COMMIT");  // a full disk may refuse the commit itself
    }
    if (!ok) {
        // The ROLLBACK result is ignored: after a failed COMMIT, SQLite may already have ended the
        // transaction.
        exec("ROLLBACK");
    }
    return ok;
}
