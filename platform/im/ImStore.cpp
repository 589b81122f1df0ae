/*
 * Keeps chat messages, conversations and key/value settings in one SQLite file. open checks the
 * file by switching to WAL, creating the schema and running quick_check. A damaged file is moved
 * aside and replaced with an empty store. Any other failure leaves the file alone and marks it
 * kept, so the next exec or statement call retries the open. Statements are prepared once, cached
 * by their SQL text, and reset after each use by a Reset guard. Writes go through step, which
 * works with nested Transaction objects through the shared transactions_ count and failed_ flag.
 */
#include "platform/im/ImStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/SafeFiles.h"
#include "platform/im/ImWire.h"

namespace platform {

namespace {

// seq records insertion order and breaks ties between equal timestamps. The unique id lets
// saveMessage upsert. messages_by_time serves loadEarlier and latest, and messages_unread serves
// unreadCount.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS messages ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " id TEXT NOT NULL UNIQUE,"
    " chatter TEXT NOT NULL,"
    " chat_type INTEGER NOT NULL,"
    " sender TEXT NOT NULL,"
    " receiver TEXT NOT NULL,"
    " group_sender TEXT NOT NULL,"
    " ts INTEGER NOT NULL,"
    " incoming INTEGER NOT NULL,"
    " is_read INTEGER NOT NULL,"
    " read_acked INTEGER NOT NULL,"
    " delivery_acked INTEGER NOT NULL,"
    " encrypted INTEGER NOT NULL,"
    " state INTEGER NOT NULL,"
    " ext TEXT,"
    " bodies TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS messages_by_time ON messages(chatter, ts, seq);"
    "CREATE INDEX IF NOT EXISTS messages_unread ON messages(chatter, incoming, is_read);"
    "CREATE TABLE IF NOT EXISTS conversations ("
    " chatter TEXT PRIMARY KEY,"
    " chat_type INTEGER NOT NULL,"
    " ext TEXT,"
    " created INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);";

const char* kMessageColumns =
    "id, chatter, chat_type, sender, receiver, group_sender, ts, incoming, is_read, read_acked, delivery_acked, "
    "encrypted, state, ext, bodies";

// A NULL column yields an empty string, so callers that must tell NULL from empty check
// sqlite3_column_type first. The byte count keeps any embedded NUL bytes.
std::string columnText(sqlite3_stmt* stmt, int index)
{
    auto text = sqlite3_column_text(stmt, index);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, index)) : std::string();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as freshly dumped JSON can be
// bound.
void bindText(sqlite3_stmt* stmt, int index, const std::string& text)
{
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Resets a cached statement when it goes out of scope.
struct Reset {
    // Null means nothing to reset.
    sqlite3_stmt* stmt;
    // Runs on every early return as well. Clearing bindings means an unbound parameter on the next
    // use reads NULL rather than a value left from an earlier call.
    ~Reset()
    {
        if (stmt) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
};

}  // namespace

ImStore::~ImStore()
{
    close();
}

// Every cached statement is finalized before the connection closes, since SQLite refuses to close
// a connection that still has unfinalized statements. A second call finds nothing to do.
void ImStore::close()
{
    for (auto& [sql, stmt] : statements_) {
        sqlite3_finalize(stmt);
    }
    statements_.clear();
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void ImStore::logError(const char* what)
{
    debugLog("ImStore: %s failed: %s", what, db_ ? sqlite3_errmsg(db_) : "no database");
}

// Returns false with problem_ set and db_ closed. damaged_ is set only when SQLite reports that
// the file is not a database or is corrupt.
bool ImStore::openFile(const std::string& path)
{
    damaged_ = false;
    // Never through a link: one in place of the file or its folder is refused.
    const std::string opened = files::storePath(path);
    if (opened.empty()) {
        problem_ = path + " is a link, or its folder is";
        return false;
    }
    files::makePrivateFile(path);
    // sqlite3_open_v2 can fill db_ even when it fails, which is why its error message is read
    // before close. NOFOLLOW refuses a symbolic link at the path, and FULLMUTEX serializes use of
    // the connection across threads.
    if (sqlite3_open_v2(opened.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        problem_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
        damaged_ = db_ && isDamage(sqlite3_errcode(db_));
        close();
        return false;
    }
    // Waits this long for another connection's lock instead of failing with SQLITE_BUSY at once.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // A store that is not a database fails on its first read.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") || !createSchema()) {
        problem_ = sqlite3_errmsg(db_);
        damaged_ = isDamage(sqlite3_errcode(db_));
        close();
        return false;
    }
    sqlite3_stmt* check = nullptr;
    // quick_check returns the single row "ok" for a healthy file and rows describing problems
    // otherwise.
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
    }
    // The short-circuit keeps columnText from reading a statement that produced no row. Finalizing
    // a null check (failed prepare) does nothing.
    const bool healthy = rc == SQLITE_ROW && columnText(check, 0) == "ok";
    sqlite3_finalize(check);
    if (!healthy) {
        // A check that could not run (busy, I/O) says nothing about the file.
        damaged_ = rc == SQLITE_ROW || isDamage(rc);
        // For example, a first row other than "ok" marks the file damaged, while SQLITE_BUSY
        // leaves damaged_ false and reports the busy error text.
        problem_ = rc == SQLITE_ROW ? "integrity check failed" : sqlite3_errstr(rc);
        close();
        return false;
    }
    return true;
}

// Masks extended result codes to their primary code. For example, SQLITE_CORRUPT_VTAB (267)
// becomes 267 & 0xff = 11, which is SQLITE_CORRUPT.
bool ImStore::isDamage(int code)
{
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// There are three outcomes. The store opens. Or it returns false with kept_ set after a transient
// failure. Or it is damaged: it is moved aside and an empty store is created, which returns true
// with problem_ describing the move.
bool ImStore::open(const std::string& path)
{
    close();
    path_ = path;
    problem_.clear();
    kept_ = false;
    // SQLITE_OPEN_CREATE creates the file but not its folder, so the folder is made first.
    files::makePrivateFolder(std::filesystem::path(path).parent_path().string());
    if (openFile(path)) {
        return true;
    }
    // Copied because the second openFile overwrites problem_.
    std::string reason = problem_;
    if (!damaged_) {
        // Locked by another process, a full disk, an I/O error: the file and
        // its journal stay as they are, and the next use tries again.
        kept_ = true;
        problem_ = "the store is kept as it is (" + reason + ")";
        debugLog("ImStore: cannot open %s (%s); keeping it and trying again later", path.c_str(), reason.c_str());
        return false;
    }
    // Not a database, or damaged: moved aside (with its journal) under a name
    // of its own, and a new empty store is made.
    const std::string aside = files::moveAside(path, "corrupt");
    if (aside.empty()) {
        problem_ = "the store could not be read (" + reason + ") nor moved aside";
        return false;
    }
    debugLog("ImStore: the store %s could not be read (%s); moved to %s, starting with an empty store",
             path.c_str(), reason.c_str(), aside.c_str());
    if (openFile(path)) {
        // problem_ is set even on success so the caller can report that the old messages were
        // moved away.
        problem_ = "the store could not be read (" + reason + "); it was moved to " + aside;
        return true;
    }
    debugLog("ImStore: cannot create a store at %s: %s", path.c_str(), problem_.c_str());
    return false;
}

// Retries only after an open that ended in the kept state. A damaged store that could not be
// replaced, or a store that was never opened, stays closed.
bool ImStore::reopenIfKept()
{
    if (db_) {
        return true;
    }
    if (!kept_ || path_.empty()) {
        return false;
    }
    return open(path_);
}

bool ImStore::createSchema()
{
    return exec(kSchema);
}

// sqlite3_exec runs every statement in the text, which lets kSchema create all its tables and
// indexes in one call.
bool ImStore::exec(const char* sql)
{
    if (!db_ && !reopenIfKept()) {
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        debugLog("ImStore: %s: %s", sql, message ? message : "error");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// A cached statement is reused by every later call with the same text, so each caller must reset
// it, which Reset does. The SQL built in saveMessage and the loaders is held in function statics,
// so the same text is passed on every call. Returns null when the store is not open or the SQL
// does not prepare.
sqlite3_stmt* ImStore::statement(const char* sql)
{
    if (!db_ && !reopenIfKept()) {
        return nullptr;
    }
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        logError(sql);
        return nullptr;
    }
    statements_[sql] = stmt;
    return stmt;
}

// Used for writes only. The readers call sqlite3_step directly and are not affected by failed_.
bool ImStore::step(sqlite3_stmt* stmt)
{
    if (transactions_ > 0 && failed_) {
        // Not kept with the transaction: refused before it is made.
        return false;
    }
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        logError(sqlite3_sql(stmt));
        // A failure inside a transaction poisons it: later steps are refused and the outermost end
        // rolls everything back. Outside a transaction failed_ stays false.
        failed_ = transactions_ > 0;
        return false;
    }
    return true;
}

ImStore::Transaction::Transaction(ImStore& store) : store_(store)
{
    // Only the outermost Transaction begins one. IMMEDIATE takes the write lock at once, so a busy
    // database fails here rather than partway through the writes. If BEGIN fails, failed_ makes
    // every step refuse until the end.
    if (store_.transactions_++ == 0) {
        store_.failed_ = !store_.exec("BEGIN IMMEDIATE");
    }
}

ImStore::Transaction::~Transaction()
{
    if (!ended_) {
        end(false);  // not committed: an early return, a refusal or an exception ended it
    }
}

bool ImStore::Transaction::commit()
{
    // A second call returns the first result, and the destructor then does nothing.
    return ended_ ? kept_ : end(true);
}

// noexcept because the destructor calls it. Example: outer T1 holds inner T2. T2.commit drops the
// count from 2 to 1 and writes nothing. T1.commit drops it to 0 and runs COMMIT. If T2 is
// destroyed uncommitted, failed_ is set, so T1.commit rolls back and returns false.
bool ImStore::Transaction::end(bool keep) noexcept
{
    ended_ = true;
    ImStore& store = store_;
    if (--store.transactions_ > 0) {
        // Joined an outer one: it keeps or rolls back these writes with its own.
        store.failed_ = store.failed_ || !keep;
        kept_ = !store.failed_;
        return kept_;
    }
    kept_ = keep && !store.failed_ && store.exec("COMMIT");
    if (!kept_ && store.db_ && !sqlite3_get_autocommit(store.db_)) {
        // A refused commit (busy, say) leaves the transaction open: every
        // later write would join it and none would be kept.
        if (!store.exec("ROLLBACK")) {
            debugLog(LogLevel::Warning, "ImStore: a transaction of %s could not be rolled back", store.path_.c_str());
        }
    }
    if (keep && !kept_) {
        debugLog(LogLevel::Warning, "ImStore: a transaction could not be written to %s; none of it is kept",
                 store.path_.c_str());
    }
    // Cleared so the next transaction starts clean.
    store.failed_ = false;
    return kept_;
}

// Upserts by id. An update keeps the row's existing seq, so a resaved message keeps its place
// among messages with the same timestamp.
bool ImStore::saveMessage(const ImMessage& m, bool incoming)
{
    static const std::string sql = std::string("INSERT INTO messages (") + kMessageColumns +
                                   ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15) "
                                   "ON CONFLICT(id) DO UPDATE SET chatter=?2, chat_type=?3, sender=?4, receiver=?5, "
                                   "group_sender=?6, ts=?7, incoming=?8, is_read=?9, read_acked=?10, "
                                   "delivery_acked=?11, encrypted=?12, state=?13, ext=?14, bodies=?15";
    auto stmt = statement(sql.c_str());
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, m.messageId);
    bindText(stmt, 2, m.conversationChatter);
    sqlite3_bind_int(stmt, 3, m.messageType);
    bindText(stmt, 4, m.from);
    bindText(stmt, 5, m.to);
    bindText(stmt, 6, m.groupSenderName);
    sqlite3_bind_int64(stmt, 7, m.timestamp);
    sqlite3_bind_int(stmt, 8, incoming ? 1 : 0);
    sqlite3_bind_int(stmt, 9, m.isRead ? 1 : 0);
    sqlite3_bind_int(stmt, 10, m.isReadAcked ? 1 : 0);
    sqlite3_bind_int(stmt, 11, m.isDeliveryAcked ? 1 : 0);
    sqlite3_bind_int(stmt, 12, m.requireEncryption ? 1 : 0);
    sqlite3_bind_int(stmt, 13, m.deliveryState);
    // A null ext is stored as SQL NULL, and rowToMessage leaves ext null for it.
    if (m.ext) {
        bindText(stmt, 14, imwire::dumpJson(m.ext));
    } else {
        sqlite3_bind_null(stmt, 14);
    }
    // The replace handler substitutes invalid UTF-8 instead of throwing. -1 gives compact output.
    bindText(stmt, 15, imwire::bodiesToJson(m.bodies).dump(-1, ' ', false, Json::error_handler_t::replace));
    return step(stmt);
}

// Returns true even when no row has this id, since the UPDATE still completes. The same holds for
// the other updates and deletes below.
bool ImStore::updateDelivery(const std::string& messageId, ImDeliveryState state)
{
    auto stmt = statement("UPDATE messages SET state=?2 WHERE id=?1");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, messageId);
    sqlite3_bind_int(stmt, 2, state);
    return step(stmt);
}

bool ImStore::updateReadAcked(const std::string& messageId, bool acked)
{
    auto stmt = statement("UPDATE messages SET read_acked=?2 WHERE id=?1");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, messageId);
    sqlite3_bind_int(stmt, 2, acked ? 1 : 0);
    return step(stmt);
}

bool ImStore::updateExt(const std::string& messageId, const JsonPtr& ext)
{
    auto stmt = statement("UPDATE messages SET ext=?2 WHERE id=?1");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, messageId);
    if (ext) {
        bindText(stmt, 2, imwire::dumpJson(ext));
    } else {
        sqlite3_bind_null(stmt, 2);
    }
    return step(stmt);
}

bool ImStore::updateBodies(const ImMessage& m)
{
    auto stmt = statement("UPDATE messages SET bodies=?2 WHERE id=?1");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, m.messageId);
    bindText(stmt, 2, imwire::bodiesToJson(m.bodies).dump(-1, ' ', false, Json::error_handler_t::replace));
    return step(stmt);
}

// Out-of-range stored values fall back to defaults. For example, a state of 7 is read as
// ImDeliveryStateFailed, and a chat type of 5 as ImConversationTypeChat.
ImMessagePtr ImStore::rowToMessage(sqlite3_stmt* stmt)
{
    auto m = std::make_shared<ImMessage>();
    m->messageId = columnText(stmt, 0);
    m->conversationChatter = columnText(stmt, 1);
    int type = sqlite3_column_int(stmt, 2);
    m->messageType = (type >= 0 && type <= 2) ? static_cast<ImConversationType>(type) : ImConversationTypeChat;
    m->from = columnText(stmt, 3);
    m->to = columnText(stmt, 4);
    m->groupSenderName = columnText(stmt, 5);
    m->timestamp = sqlite3_column_int64(stmt, 6);
    m->isRead = sqlite3_column_int(stmt, 8) != 0;
    m->isReadAcked = sqlite3_column_int(stmt, 9) != 0;
    m->isDeliveryAcked = sqlite3_column_int(stmt, 10) != 0;
    m->requireEncryption = sqlite3_column_int(stmt, 11) != 0;
    int state = sqlite3_column_int(stmt, 12);
    m->deliveryState = (state >= 0 && state <= 3) ? static_cast<ImDeliveryState>(state) : ImDeliveryStateFailed;
    if (sqlite3_column_type(stmt, 13) != SQLITE_NULL) {
        m->ext = imwire::parseJson(columnText(stmt, 13));
    }
    Json bodies = platform::parseJson(columnText(stmt, 14));
    // Body text that does not parse leaves m->bodies at its default.
    if (!bodies.is_discarded()) {
        m->bodies = imwire::bodiesFromJson(bodies);
    }
    return m;
}

ImMessagePtr ImStore::loadMessage(const std::string& messageId)
{
    static const std::string sql = std::string("SELECT ") + kMessageColumns + " FROM messages WHERE id=?1";
    auto stmt = statement(sql.c_str());
    if (!stmt) {
        return nullptr;
    }
    Reset reset{stmt};
    bindText(stmt, 1, messageId);
    if (sqlite3_step(stmt) != SQLITE_ROW) {
        return nullptr;
    }
    return rowToMessage(stmt);
}

// Takes the newest count messages strictly before beforeTimestamp, then reverses them to
// oldest-first. Example: timestamps 10, 20, 30, 40 with before=35 and count=2 give 30, 20,
// returned as 20, 30. A count of zero or less yields an empty page.
std::vector<ImMessagePtr> ImStore::loadEarlier(const std::string& chatter, int64_t beforeTimestamp, int count)
{
    static const std::string sql = std::string("SELECT ") + kMessageColumns +
                                   " FROM messages WHERE chatter=?1 AND ts<?2 ORDER BY ts DESC, seq DESC LIMIT ?3";
    std::vector<ImMessagePtr> page;
    auto stmt = statement(sql.c_str());
    if (!stmt || count <= 0) {
        return page;
    }
    Reset reset{stmt};
    bindText(stmt, 1, chatter);
    sqlite3_bind_int64(stmt, 2, beforeTimestamp);
    sqlite3_bind_int(stmt, 3, count);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        page.push_back(rowToMessage(stmt));
    }
    std::reverse(page.begin(), page.end());
    return page;
}

ImMessagePtr ImStore::latest(const std::string& chatter)
{
    static const std::string sql = std::string("SELECT ") + kMessageColumns +
                                   " FROM messages WHERE chatter=?1 ORDER BY ts DESC, seq DESC LIMIT 1";
    auto stmt = statement(sql.c_str());
    if (!stmt) {
        return nullptr;
    }
    Reset reset{stmt};
    bindText(stmt, 1, chatter);
    if (sqlite3_step(stmt) != SQLITE_ROW) {
        return nullptr;
    }
    return rowToMessage(stmt);
}

// Counts only incoming messages. A failure also returns 0, which looks the same as no unread
// messages.
int ImStore::unreadCount(const std::string& chatter)
{
    auto stmt = statement("SELECT COUNT(*) FROM messages WHERE chatter=?1 AND incoming=1 AND is_read=0");
    if (!stmt) {
        return 0;
    }
    Reset reset{stmt};
    bindText(stmt, 1, chatter);
    return sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
}

// Unlike unreadCount, this has no incoming filter. It returns the number of rows it changed, and
// rows already read are not counted.
int ImStore::markAllRead(const std::string& chatter)
{
    auto stmt = statement("UPDATE messages SET is_read=1 WHERE chatter=?1 AND is_read=0");
    if (!stmt) {
        return 0;
    }
    Reset reset{stmt};
    bindText(stmt, 1, chatter);
    return step(stmt) ? sqlite3_changes(db_) : 0;
}

// True only when this call turned an unread message read. An already-read or missing id gives
// false.
bool ImStore::markRead(const std::string& messageId)
{
    auto stmt = statement("UPDATE messages SET is_read=1 WHERE id=?1 AND is_read=0");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, messageId);
    return step(stmt) && sqlite3_changes(db_) > 0;
}

bool ImStore::deleteMessage(const std::string& messageId)
{
    auto stmt = statement("DELETE FROM messages WHERE id=?1");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, messageId);
    return step(stmt);
}

// Removes the messages only. The conversations row is left in place.
bool ImStore::deleteMessagesOf(const std::string& chatter)
{
    auto stmt = statement("DELETE FROM messages WHERE chatter=?1");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, chatter);
    return step(stmt);
}

bool ImStore::hasMessage(const std::string& messageId)
{
    auto stmt = statement("SELECT 1 FROM messages WHERE id=?1");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, messageId);
    return sqlite3_step(stmt) == SQLITE_ROW;
}

// Ids of outgoing messages still in the delivering state, in insertion order.
std::vector<std::string> ImStore::outgoingDelivering()
{
    auto stmt = statement("SELECT id FROM messages WHERE incoming=0 AND state=?1 ORDER BY seq");
    std::vector<std::string> ids;
    if (!stmt) {
        return ids;
    }
    Reset reset{stmt};
    sqlite3_bind_int(stmt, 1, ImDeliveryStateDelivering);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ids.push_back(columnText(stmt, 0));
    }
    return ids;
}

// A new chatter gets created = largest existing + 1 (1 for an empty table, 4 after 1, 2, 3). The
// update path keeps created, so a conversation keeps its place in the list.
bool ImStore::saveConversation(const ConversationRow& row)
{
    auto stmt = statement(
        "INSERT INTO conversations (chatter, chat_type, ext, created) VALUES (?1, ?2, ?3, "
        "(SELECT COALESCE(MAX(created), 0) + 1 FROM conversations)) "
        "ON CONFLICT(chatter) DO UPDATE SET chat_type=?2, ext=?3");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, row.chatter);
    sqlite3_bind_int(stmt, 2, row.type);
    // An empty ext is stored as NULL, which conversations() reads back as an empty string again.
    if (row.ext.empty()) {
        sqlite3_bind_null(stmt, 3);
    } else {
        bindText(stmt, 3, row.ext);
    }
    return step(stmt);
}

bool ImStore::deleteConversation(const std::string& chatter)
{
    auto stmt = statement("DELETE FROM conversations WHERE chatter=?1");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, chatter);
    return step(stmt);
}

std::vector<ImStore::ConversationRow> ImStore::conversations()
{
    std::vector<ConversationRow> rows;
    auto stmt = statement("SELECT chatter, chat_type, ext FROM conversations ORDER BY created");
    if (!stmt) {
        return rows;
    }
    Reset reset{stmt};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ConversationRow row;
        row.chatter = columnText(stmt, 0);
        int type = sqlite3_column_int(stmt, 1);
        row.type = (type >= 0 && type <= 2) ? static_cast<ImConversationType>(type) : ImConversationTypeChat;
        row.ext = columnText(stmt, 2);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool ImStore::setValue(const std::string& key, const std::string& value)
{
    auto stmt = statement("INSERT INTO meta (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value=?2");
    if (!stmt) {
        return false;
    }
    Reset reset{stmt};
    bindText(stmt, 1, key);
    bindText(stmt, 2, value);
    return step(stmt);
}

// nullopt covers both a missing key and a store that could not be opened.
std::optional<std::string> ImStore::value(const std::string& key)
{
    auto stmt = statement("SELECT value FROM meta WHERE key=?1");
    if (!stmt) {
        return std::nullopt;
    }
    Reset reset{stmt};
    bindText(stmt, 1, key);
    if (sqlite3_step(stmt) != SQLITE_ROW) {
        return std::nullopt;
    }
    return columnText(stmt, 0);
}

}  // namespace platform
