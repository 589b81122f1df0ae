#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/im/ImTypes.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The client's local store of one account: messages, conversations and a
// few keyed values (groups, buddies, blacklist, settings) in one SQLite file
// (WAL). Not thread-safe on its own: the client serialises the calls.
class ImStore {
public:
    struct ConversationRow {
        std::string chatter;
        ImConversationType type = ImConversationTypeChat;
        std::string ext;
    };

    ImStore() = default;
    ~ImStore();
    ImStore(const ImStore&) = delete;
    ImStore& operator=(const ImStore&) = delete;

    // Opens (or creates) the store file (0600, in a 0700 folder). A file that
    // SQLite finds is not a database or is damaged (or that fails the
    // integrity check) is moved aside (name + ".corrupt-<n>", a new n each
    // time, its journal along) and a new empty store is made; `problem()` then
    // tells what happened. A store that is busy beyond the busy timeout or
    // meets a full disk or an I/O error is kept untouched: open answers false
    // and every later call tries to open it again.
    bool open(const std::string& path);
    // Milliseconds SQLite waits for another connection's lock.
    int busyTimeoutMs = 2000;
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    // What went wrong at the last open ("" when nothing did).
    const std::string& problem() const { return problem_; }

    // A transaction guard, as JsonRowStore::Batch is: while it lives the
    // store's writes wait in one transaction, kept only when commit()
    // answers true. One that ends without commit() (an early return, a
    // refusal, an exception), or whose commit the database refuses (busy, a
    // full disk, a constraint checked at the end), rolls back every write
    // made since it began, so the next write is a transaction of its own
    // and never joins one left open. A write that fails inside it fails it
    // whole, and so does a transaction that could not begin (the file
    // locked by another program): its writes are refused. A guard made
    // while another lives joins it: its commit() answers whether the writes
    // so far went well, and one that ends without commit() fails the outer.
    class Transaction {
    public:
        explicit Transaction(ImStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        // Keeps the writes and ends the guard; answers whether they were
        // kept. A second call answers as the first did.
        [[nodiscard]] bool commit();

    private:
        // Ends the guard, keeping its writes or rolling them back.
        bool end(bool keep) noexcept;

        ImStore& store_;
        bool ended_ = false;
        bool kept_ = false;
    };

    // Messages. `incoming` marks messages received from others (they count
    // as unread while not read).
    bool saveMessage(const ImMessage& message, bool incoming);
    bool updateDelivery(const std::string& messageId, ImDeliveryState state);
    bool updateReadAcked(const std::string& messageId, bool acked);
    bool updateExt(const std::string& messageId, const JsonPtr& ext);
    bool updateBodies(const ImMessage& message);
    ImMessagePtr loadMessage(const std::string& messageId);
    std::vector<ImMessagePtr> loadEarlier(const std::string& chatter, int64_t beforeTimestamp, int count);
    ImMessagePtr latest(const std::string& chatter);
    int unreadCount(const std::string& chatter);
    // Answers how many messages became read.
    int markAllRead(const std::string& chatter);
    bool markRead(const std::string& messageId);
    bool deleteMessage(const std::string& messageId);
    bool deleteMessagesOf(const std::string& chatter);
    bool hasMessage(const std::string& messageId);
    // The ids of the messages sent from here that the store holds as
    // delivering, oldest first (none when the store cannot be read).
    std::vector<std::string> outgoingDelivering();

    // Conversations
    bool saveConversation(const ConversationRow& row);
    bool deleteConversation(const std::string& chatter);
    std::vector<ConversationRow> conversations();

    // Keyed values (JSON text)
    bool setValue(const std::string& key, const std::string& value);
    std::optional<std::string> value(const std::string& key);

private:
    bool openFile(const std::string& path);
    bool reopenIfKept();
    static bool isDamage(int code);
    bool createSchema();
    sqlite3_stmt* statement(const char* sql);
    bool exec(const char* sql);
    bool step(sqlite3_stmt* stmt);
    ImMessagePtr rowToMessage(sqlite3_stmt* stmt);
    void logError(const char* what);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string problem_;
    bool damaged_ = false;  // the last failed open was the file's own damage
    bool kept_ = false;     // open failed for another reason: retried on use
    int transactions_ = 0;  // the Transaction guards alive
    bool failed_ = false;   // a write (or the begin) of the open transaction failed
    std::map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace platform
