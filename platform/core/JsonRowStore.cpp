/*
 * Keeps JSON text in SQLite rows keyed by part and id, with a second table that marks the parts
 * fill() wrote. open() and inMemory() open the database under the store's mutex. A damaged file is
 * moved aside and made again, and any other failure leaves db_ null, so reads find nothing and
 * writes answer false. Each public call first takes turn(), which waits while another thread's
 * batch is open. Batch begins a transaction for the outermost batch and a named savepoint for each
 * inner one, and failed_ refuses further writes until the outermost batch ends.
 */
#include "platform/core/JsonRowStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/SafeFiles.h"

namespace platform {

namespace {

// Rowid order in kept is the first-written order that rows() reads back. The upsert in putLocked
// updates a row without changing its rowid, so a rewritten row keeps its place.
const char* kRowSchema =
    "CREATE TABLE IF NOT EXISTS kept ("
    " part TEXT NOT NULL,"
    " id TEXT NOT NULL,"
    " json TEXT NOT NULL,"
    " PRIMARY KEY(part, id));"
    "CREATE TABLE IF NOT EXISTS filled (part TEXT PRIMARY KEY);";

// An extended code carries its primary code in the low byte, so the mask lets every variant of
// SQLITE_CORRUPT count as damage. Only these two codes make open() move the file aside.
bool isDamageCode(int code)
{
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// One statement with text arguments, finalized when it goes out of scope.
class Statement {
public:
    // A failed prepare leaves ok() false and step() answering SQLITE_ERROR. SQLITE_TRANSIENT makes
    // SQLite copy each argument, so the strings need not outlive the bind.
    Statement(sqlite3* db, const char* sql, std::initializer_list<const std::string*> arguments)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            stmt_ = nullptr;
            return;
        }
        int index = 1;
        for (const std::string* argument : arguments) {
            sqlite3_bind_text(stmt_, index++, argument->data(), static_cast<int>(argument->size()), SQLITE_TRANSIENT);
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    std::string text(int column) const
    {
        // A NULL column reads as an empty string. The length comes from sqlite3_column_bytes, so
        // embedded zero bytes are kept.
        auto text = sqlite3_column_text(stmt_, column);
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column))
                    : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

// An empty path returns at once with no database, which gives the store that keeps nothing.
// Otherwise the mutex is held through the open and the single retry. Only a damage code (not a
// database, corrupt, or a failed quick_check) moves the file aside. If that move fails, the store
// is left without a database.
std::shared_ptr<JsonRowStore> JsonRowStore::open(const std::string& path)
{
    auto store = std::shared_ptr<JsonRowStore>(new JsonRowStore(path));
    if (path.empty()) {
        return store;
    }
    std::lock_guard lock(store->mutex_);
    files::makePrivateFolder(std::filesystem::path(path).parent_path().string());
    int failure = SQLITE_OK;
    if (store->openFile(failure)) {
        return store;
    }
    if (!isDamageCode(failure)) {
        // A busy lock, a full disk, no permission: the file stays as it is,
        // and this run keeps nothing.
        debugLog(LogLevel::Warning, "JsonRowStore: cannot open %s (%s); nothing is kept this run", path.c_str(),
                 sqlite3_errstr(failure));
        return store;
    }
    store->movedAside_ = files::moveAside(path, "corrupt");
    if (store->movedAside_.empty()) {
        return store;
    }
    debugLog(LogLevel::Warning, "JsonRowStore: %s could not be read (%s); moved to %s, starting afresh", path.c_str(),
             sqlite3_errstr(failure), store->movedAside_.c_str());
    // The retry makes a fresh file at the old path; if it fails too, db_ stays null.
    if (!store->openFile(failure)) {
        debugLog(LogLevel::Warning, "JsonRowStore: cannot create %s (%s); nothing is kept this run", path.c_str(),
                 sqlite3_errstr(failure));
    }
    return store;
}

std::shared_ptr<JsonRowStore> JsonRowStore::inMemory()
{
    // No file is involved, so the path stays empty and openFile's folder and link checks are
    // skipped.
    auto store = std::shared_ptr<JsonRowStore>(new JsonRowStore(std::string()));
    std::lock_guard lock(store->mutex_);
    int failure = SQLITE_OK;
    if (!store->openDatabase(true, failure)) {
        debugLog(LogLevel::Warning, "JsonRowStore: cannot make a store in memory (%s); nothing is kept",
                 sqlite3_errstr(failure));
    }
    return store;
}

JsonRowStore::JsonRowStore(std::string path) : path_(std::move(path)) {}

// closeLocked finalizes the kept insert before closing, because sqlite3_close refuses while a
// statement is still unfinalized.
JsonRowStore::~JsonRowStore()
{
    std::lock_guard lock(mutex_);
    closeLocked();
}

void JsonRowStore::closeLocked()
{
    sqlite3_finalize(put_);
    put_ = nullptr;
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

bool JsonRowStore::openFile(int& failure)
{
    // An empty storePath is reported as SQLITE_CANTOPEN_SYMLINK. isDamageCode does not count that
    // code, so open() leaves the file where it is.
    if (files::storePath(path_).empty()) {
        failure = SQLITE_CANTOPEN_SYMLINK;
        return false;
    }
    files::makePrivateFile(path_);
    return openDatabase(false, failure);
}

bool JsonRowStore::openDatabase(bool inMemory, int& failure)
{
    // Never through a link: one in place of the file or its folder is refused.
    const std::string opened = inMemory ? ":memory:" : files::storePath(path_);
    if (opened.empty()) {
        failure = SQLITE_CANTOPEN_SYMLINK;
        return false;
    }
    // On failure SQLite may still hand back a handle; it carries the error code and has to be
    // closed.
    if (sqlite3_open_v2(opened.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        failure = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
        closeLocked();
        return false;
    }
    // Another connection's lock is waited on for up to 2000 ms before a call answers busy.
    sqlite3_busy_timeout(db_, 2000);
    // A file that is not a database fails at its first read. Making a new
    // file (WAL, the tables) needs no syncs: a crash leaves an empty store.
    // Commits in WAL then sync only at checkpoints.
    if (!execLocked("PRAGMA synchronous=OFF") || (!inMemory && !execLocked("PRAGMA journal_mode=WAL")) ||
        !execLocked(kRowSchema) || !execLocked("PRAGMA synchronous=NORMAL")) {
        // The extended code goes back to open(), which decides from it whether the file counts as
        // damaged.
        failure = sqlite3_extended_errcode(db_);
        closeLocked();
        return false;
    }
    // A sound file answers a first row of "ok". Any other first row is taken as damage
    // (SQLITE_CORRUPT), while a step that yields no row passes its own code on.
    Statement check(db_, "PRAGMA quick_check", {});
    const int rc = check.step();
    if (rc != SQLITE_ROW || check.text(0) != "ok") {
        // A check that could not run (busy, I/O) says nothing about the file.
        failure = rc == SQLITE_ROW ? SQLITE_CORRUPT : rc;
        closeLocked();
        return false;
    }
    return true;
}

// May run several statements in sequence. The error message is logged with the SQL and freed, and
// the caller sees only false.
bool JsonRowStore::execLocked(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        debugLog("JsonRowStore: %s in %s: %s", sql, path_.c_str(), message ? message : "error");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// The owner thread passes straight through, so a batch's own thread keeps using the store. Other
// threads count themselves in waiting_ and sleep until batches_ is empty. The lock is returned
// held, so the caller's whole call runs under it.
std::unique_lock<std::mutex> JsonRowStore::turn() const
{
    std::unique_lock lock(mutex_);
    const auto self = std::this_thread::get_id();
    if (!batches_.empty() && owner_ != self) {
        ++waiting_;
        batchEnded_.wait(lock, [this] { return batches_.empty(); });
        --waiting_;
    }
    return lock;
}

// Only a failure inside an open batch sets failed_. Outside a batch, a failed write just answers
// false.
bool JsonRowStore::noteLocked(bool done)
{
    if (!done && !batches_.empty()) {
        failed_ = true;
    }
    return done;
}

size_t JsonRowStore::waiting() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

bool JsonRowStore::keeps() const
{
    const auto lock = turn();
    return db_ != nullptr;
}

bool JsonRowStore::filled(const std::string& part) const
{
    const auto lock = turn();
    if (!db_) {
        return false;
    }
    Statement query(db_, "SELECT 1 FROM filled WHERE part = ?", {&part});
    return query.step() == SQLITE_ROW;
}

std::vector<JsonRowStore::Row> JsonRowStore::rows(const std::string& part) const
{
    const auto lock = turn();
    std::vector<Row> out;
    if (!db_) {
        return out;
    }
    // A row whose text does not parse is logged and skipped; the read goes on with the next row.
    Statement query(db_, "SELECT id, json FROM kept WHERE part = ? ORDER BY rowid", {&part});
    while (query.step() == SQLITE_ROW) {
        Json value = platform::parseJson(query.text(1));
        if (value.is_discarded()) {
            debugLog(LogLevel::Warning, "JsonRowStore: row %s of %s in %s is not JSON; left out", query.text(0).c_str(),
                     part.c_str(), path_.c_str());
            continue;
        }
        out.emplace_back(query.text(0), std::move(value));
    }
    return out;
}

// A missing row and a row whose stored text does not parse both answer nullopt.
std::optional<Json> JsonRowStore::row(const std::string& part, const std::string& id) const
{
    const auto lock = turn();
    if (!db_) {
        return std::nullopt;
    }
    Statement query(db_, "SELECT json FROM kept WHERE part = ? AND id = ?", {&part, &id});
    if (query.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    Json value = platform::parseJson(query.text(0));
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

bool JsonRowStore::put(const std::string& part, const std::string& id, const Json& value)
{
    // Serialized before the lock is taken, with invalid UTF-8 replaced so dump does not throw.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    const auto lock = turn();
    // Once failed_ is set inside a batch, later writes answer false without touching the database
    // until the outermost batch ends and clears it.
    if (!db_ || (!batches_.empty() && failed_)) {
        return false;
    }
    if (!putLocked(part, id, text)) {
        debugLog(LogLevel::Warning, "JsonRowStore: cannot write %s of %s in %s: %s", id.c_str(), part.c_str(),
                 path_.c_str(), sqlite3_errmsg(db_));
        return noteLocked(false);
    }
    return true;
}

bool JsonRowStore::putLocked(const std::string& part, const std::string& id, const std::string& text)
{
    // Prepared once and kept in put_. A failed prepare leaves put_ null, so the next call tries
    // again.
    if (!put_ && sqlite3_prepare_v2(db_,
                                    "INSERT INTO kept (part, id, json) VALUES (?, ?, ?) "
                                    "ON CONFLICT(part, id) DO UPDATE SET json = excluded.json",
                                    -1, &put_, nullptr) != SQLITE_OK) {
        put_ = nullptr;
        return false;
    }
    int index = 1;
    for (const std::string* value : {&part, &id, &text}) {
        sqlite3_bind_text(put_, index++, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    }
    const bool done = sqlite3_step(put_) == SQLITE_DONE;
    // Reset and clear_bindings return the kept statement to a clean state for the next row.
    sqlite3_reset(put_);
    sqlite3_clear_bindings(put_);
    return done;
}

bool JsonRowStore::erase(const std::string& part, const std::string& id)
{
    const auto lock = turn();
    if (!db_ || (!batches_.empty() && failed_)) {
        return false;
    }
    Statement remove(db_, "DELETE FROM kept WHERE part = ? AND id = ?", {&part, &id});
    if (remove.step() != SQLITE_DONE) {
        debugLog(LogLevel::Warning, "JsonRowStore: cannot erase %s of %s in %s: %s", id.c_str(), part.c_str(),
                 path_.c_str(), sqlite3_errmsg(db_));
        return noteLocked(false);
    }
    return true;
}

bool JsonRowStore::fill(const std::string& part, const std::vector<Row>& rows)
{
    // Texts are made before turn(), so no JSON work runs under the lock. Each pair points at the
    // caller's id, which has to stay alive for the call.
    std::vector<std::pair<const std::string*, std::string>> texts;
    texts.reserve(rows.size());
    for (const auto& [id, value] : rows) {
        texts.emplace_back(&id, value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    const auto lock = turn();
    if (!db_ || (!batches_.empty() && failed_)) {
        return false;
    }
    // A savepoint: a transaction of its own, or a part of a batch's.
    if (!execLocked("SAVEPOINT fill")) {
        return noteLocked(false);
    }
    bool ok = true;
    for (const auto& [id, text] : texts) {
        // putLocked comes before && ok, so every row is still tried after one fails; a single
        // failure is enough to undo the savepoint.
        ok = putLocked(part, *id, text) && ok;
    }
    // INSERT OR IGNORE lets a part be filled again without a key error, and the mark shares the
    // rows' savepoint.
    Statement mark(db_, "INSERT OR IGNORE INTO filled (part) VALUES (?)", {&part});
    ok = mark.step() == SQLITE_DONE && ok;
    if (!ok) {
        debugLog(LogLevel::Warning, "JsonRowStore: cannot fill %s in %s: %s", part.c_str(), path_.c_str(),
                 sqlite3_errmsg(db_));
        // A failed write may already have rolled back the transaction and dropped the savepoint,
        // turning autocommit back on; ROLLBACK TO is then skipped.
        if (!sqlite3_get_autocommit(db_)) {
            execLocked("ROLLBACK TO fill");
            execLocked("RELEASE fill");
        }
        return noteLocked(false);
    }
    // Releasing an outermost savepoint commits it; inside a batch it merges into the batch's
    // transaction.
    return noteLocked(execLocked("RELEASE fill"));
}

namespace {

// For example, ("SAVEPOINT", 7) gives "SAVEPOINT batch7". Ids come from batchesMade_, so no two
// batches of a store share a name.
std::string savepointSql(const char* verb, uint64_t id)
{
    return std::string(verb) + " batch" + std::to_string(id);
}

}  // namespace

JsonRowStore::Batch::Batch(std::shared_ptr<JsonRowStore> store) : store_(std::move(store))
{
    if (!store_) {
        return;
    }
    // The constructor waits its turn like any call, so another thread's batch starts only after
    // this thread's outermost batch has ended.
    const auto lock = store_->turn();
    // Saved so that wrote() can compare against SQLite's running count of changed rows.
    changesAtOpen_ = store_->db_ ? sqlite3_total_changes64(store_->db_) : 0;
    id_ = ++store_->batchesMade_;
    // The thread's first batch sets owner_ and begins the transaction. With no database, failed_
    // stays false and the batch only tracks nesting.
    if (store_->batches_.empty()) {
        store_->owner_ = std::this_thread::get_id();
        store_->failed_ = store_->db_ && !store_->execLocked("BEGIN");
    } else if (store_->db_ && !store_->failed_) {
        // An inner batch is a savepoint of its thread's transaction, named after the batch.
        store_->failed_ = !store_->execLocked(savepointSql("SAVEPOINT", id_).c_str());
    }
    store_->batches_.push_back(id_);
}

JsonRowStore::Batch::~Batch()
{
    // Not committed: an early return, a refusal or an exception ended it.
    end(false);
}

bool JsonRowStore::Batch::commit()
{
    // After end() has run, a repeat call answers the stored kept_; with no store it answers true.
    if (!store_ || ended_) {
        return !store_ || kept_;
    }
    return end(true);
}

bool JsonRowStore::Batch::wrote() const
{
    if (!store_) {
        return false;
    }
    // Takes the mutex directly rather than turn(), so it does not wait for another thread's batch.
    std::lock_guard lock(store_->mutex_);
    return store_->db_ && sqlite3_total_changes64(store_->db_) != changesAtOpen_;
}

// Logs only the first failure of a transaction. ROLLBACK runs only while a transaction is still
// open, because SQLite may have ended it already.
void JsonRowStore::failTransactionLocked() noexcept
{
    if (!failed_) {
        debugLog(LogLevel::Warning,
                 "JsonRowStore: a batch of %s ended before one opened inside it; none of their "
                 "transaction is kept",
                 path_.c_str());
    }
    failed_ = true;
    if (db_ && !sqlite3_get_autocommit(db_)) {
        execLocked("ROLLBACK");
    }
}

// Answers true for a batch already ended or one without a store. A batch found below the top of
// batches_ is removed and fails the whole transaction. The batches still open stay refused until
// the last of them ends.
bool JsonRowStore::Batch::end(bool keep) noexcept
{
    if (!store_ || ended_) {
        return true;
    }
    ended_ = true;
    JsonRowStore& store = *store_;
    std::lock_guard lock(store.mutex_);  // the batch's own thread: no turn to wait for
    auto& open = store.batches_;
    const auto place = std::find(open.begin(), open.end(), id_);
    if (place == open.end()) {
        return false;  // not this thread's (cannot happen): nothing to end
    }
    if (place + 1 != open.end()) {
        // Ended while a batch opened inside it is still open: half of one
        // transaction cannot be kept, so none of it is.
        open.erase(place);
        store.failTransactionLocked();
        kept_ = false;
        return false;
    }
    // For example, with batches 1 and 2 open, ending 2 without commit rolls back to batch2 and
    // releases it, and batch 1 goes on. A savepoint step that fails sets failed_, so the outermost
    // batch will not commit.
    open.pop_back();
    if (!open.empty()) {
        // An inner batch: released into the outer one, or rolled back to where it began.
        if (store.db_ && !store.failed_) {
            if (keep) {
                store.failed_ = !store.execLocked(savepointSql("RELEASE", id_).c_str());
            } else {
                store.failed_ = !(store.execLocked(savepointSql("ROLLBACK TO", id_).c_str()) &&
                                  store.execLocked(savepointSql("RELEASE", id_).c_str()));
            }
        }
        kept_ = keep && !store.failed_;
        return kept_;
    }
    // COMMIT runs only while a transaction is still open.
    bool kept = keep && !store.failed_;
    if (store.db_) {
        // A write that failed may have ended the transaction already (SQLite
        // rolls back at once on some errors); the writes before it are gone too.
        if (kept && !sqlite3_get_autocommit(store.db_)) {
            kept = store.execLocked("COMMIT");
        }
        if (!kept) {
            // The warning appears only when a commit was asked for or a write failed; a batch that
            // is simply not committed rolls back quietly.
            if (keep || store.failed_) {
                debugLog(LogLevel::Warning, "JsonRowStore: a batch could not be written to %s; none of it is kept",
                         store.path_.c_str());
            }
            if (!sqlite3_get_autocommit(store.db_)) {
                store.execLocked("ROLLBACK");
            }
        }
    }
    // owner_ and failed_ are cleared before notify_all, so the next thread's call starts from a
    // clean state.
    store.owner_ = {};
    store.failed_ = false;
    store.batchEnded_.notify_all();
    kept_ = kept;
    return kept;
}

}  // namespace platform
