#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/JsonFwd.h"

struct sqlite3;
struct sqlite3_stmt;

// A key-value table store over SQLite: JSON texts by id in named tables, each
// "( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT NOT NULL, PRIMARY KEY(id))".
// Values are always bound; table names come from a fixed set. Statements run one
// at a time (the store's own lock), so a handle may be shared between threads.
class JsonTableStore {
public:
    struct Item {
        std::string id;
        platform::JsonPtr object;  // never null
        std::string createdTime;
    };

    // The tables of the program's stores.
    static bool isKnownTable(const std::string& table);

    // Opens or creates the database file (0600). A file SQLite finds is not a
    // database or is damaged (or that fails the integrity check) is moved aside
    // under a name of its own and a new one is made; a file that is busy
    // beyond the busy timeout or meets a full disk or an I/O error is left as
    // it is and null is answered (the next open tries again).
    static std::shared_ptr<JsonTableStore> openDatabase(const std::string& path);
    // The per-user store of a member: Documents/<member number>.db. The member
    // number must be digits only; anything else is refused (null) and logged.
    static std::shared_ptr<JsonTableStore> openForMember(const std::string& pomar);
    static bool isValidMemberNumber(const std::string& pomar);
    // Milliseconds SQLite waits for another connection's lock.
    static int busyTimeoutMs;

    ~JsonTableStore();
    JsonTableStore(const JsonTableStore&) = delete;
    JsonTableStore& operator=(const JsonTableStore&) = delete;

    const std::string& path() const { return path_; }

    bool createTableWithName(const std::string& table);
    // Stores (replacing) the object under the id.
    bool putObject(const platform::Json& object, const std::string& id, const std::string& table);
    // The object of the id; nothing when absent or unreadable.
    std::optional<platform::Json> getObjectById(const std::string& id, const std::string& table);
    // The same object shared with the store's cache of parsed rows (null when
    // absent or unreadable): repeated reads neither query nor parse again.
    platform::JsonPtr getSharedObjectById(const std::string& id, const std::string& table);
    // All rows in stored order.
    std::vector<Item> getAllItemsFromTable(const std::string& table);
    int64_t getCountFromTable(const std::string& table);
    bool deleteObjectById(const std::string& id, const std::string& table);
    bool clearTable(const std::string& table);
    // Empties the table and stores the rows, in one transaction.
    bool replaceAllInTable(const std::string& table, const std::vector<std::pair<std::string, platform::Json>>& rows);
    // The same with each object already written as compact JSON text.
    bool replaceAllTextsInTable(const std::string& table, const std::vector<std::pair<std::string, std::string>>& rows);

private:
    // The prepared statements of one table (made on first use) and its parsed rows.
    struct Table {
        sqlite3_stmt* put = nullptr;
        sqlite3_stmt* get = nullptr;
        sqlite3_stmt* all = nullptr;
        sqlite3_stmt* count = nullptr;
        sqlite3_stmt* remove = nullptr;
        std::unordered_map<std::string, platform::JsonPtr> parsed;
        // Ids read once by a copying get (hashed, a bit each): a row joins the
        // parsed rows on its second read, so one-off reads of many rows neither
        // copy the object nor push the rows in use out.
        std::vector<uint64_t> readOnce;
        size_t readOnceMarks = 0;
    };
    enum class Kind { Put, Get, All, Count, Remove };

    JsonTableStore(sqlite3* db, std::string path);
    // The table's statement of that kind, reset and unbound; null when it cannot be prepared.
    sqlite3_stmt* tableStatement(size_t table, Kind kind);
    // Drops the parsed rows of every table when another connection wrote the
    // file: at once for the stores of this process, within a quarter second
    // for other processes.
    void checkOtherWriters();
    void noteOwnWrite();
    static std::shared_ptr<std::atomic<uint64_t>> writeCounter(const std::string& path);
    void forgetParsed(size_t table);
    // The row of the id, parsed; null when absent or unreadable. Kept among the
    // parsed rows when `keep` or read before; otherwise handed over in `fresh`.
    platform::JsonPtr readLocked(size_t table, const std::string& id, bool keep, std::optional<platform::Json>* fresh);
    bool readBefore(Table& table, const std::string& id);
    sqlite3_stmt* statement(const std::string& sql);
    bool exec(const std::string& sql);
    bool putLocked(const std::string& table, const std::string& id, const std::string& json, const std::string& now);
    void logError(const char* what);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string path_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::vector<Table> tables_;
    sqlite3_stmt* dataVersion_ = nullptr;
    int64_t lastDataVersion_ = -1;
    std::shared_ptr<std::atomic<uint64_t>> writes_;  // this file's writes by the stores of the process
    uint64_t seenWrites_ = 0;
    std::chrono::steady_clock::time_point lastVersionCheck_{};
};

using JsonTableStorePtr = std::shared_ptr<JsonTableStore>;
