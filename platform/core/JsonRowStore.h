#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/JsonFwd.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// JSON rows by part and id in one SQLite file (WAL): what a service played
// in process keeps between runs, read at start and written as it changes.
// Rows keep the order they were first written in; writing a row again
// changes it in place. A part is "filled" once its first rows were written
// with fill(), so a service makes its starting rows once and later runs
// read what became of them.
//
// A file SQLite finds is not a database or is damaged (or that fails the
// integrity check) is moved aside (name + ".corrupt-<n>") and a new empty
// store is made. A file that cannot be opened at all (no folder, no
// permission, a busy lock) leaves a store that keeps nothing: reads find
// nothing and writes are dropped, each failure logged. Thread-safe.
//
// A write outside a batch that answers true is kept; a write inside one is
// kept when the batch is committed (Batch).
class JsonRowStore {
public:
    using Row = std::pair<std::string, Json>;  // id, value

    // The store in the file `path` (its folder is made when missing); an
    // empty path gives a store that keeps nothing.
    static std::shared_ptr<JsonRowStore> open(const std::string& path);
    // A store in memory only: it keeps its rows, and undoes a batch not
    // committed, as a file's store does, for as long as it lives (path()
    // is ""). What a service without a folder keeps while it runs.
    static std::shared_ptr<JsonRowStore> inMemory();

    ~JsonRowStore();
    JsonRowStore(const JsonRowStore&) = delete;
    JsonRowStore& operator=(const JsonRowStore&) = delete;

    const std::string& path() const { return path_; }
    // Whether writes are kept (in a file, or in memory for inMemory()).
    bool keeps() const;
    // Where an unreadable file was moved at the open ("" when none was).
    const std::string& movedAside() const { return movedAside_; }

    // Whether fill() wrote `part` before (in this run or an earlier one).
    bool filled(const std::string& part) const;
    // The rows of `part` in the order first written; rows whose text is not
    // JSON are left out (and logged).
    std::vector<Row> rows(const std::string& part) const;
    std::optional<Json> row(const std::string& part, const std::string& id) const;

    // Writes (or rewrites) one row.
    bool put(const std::string& part, const std::string& id, const Json& value);
    bool erase(const std::string& part, const std::string& id);
    // Writes `rows` under `part` and notes the part as filled, in one transaction.
    bool fill(const std::string& part, const std::vector<Row>& rows);

    // A batch is a transaction guard: while it lives the writes of the
    // thread that opened it wait in one transaction, and they are kept only
    // when the batch is committed. A batch that goes out of scope without
    // commit() (an early return, a refusal, an exception) undoes every write
    // made since it was opened; the undo cannot throw. Many changes made at
    // once cost one write, and they are kept all or none.
    //
    // Batches nest: an inner batch is a savepoint. Its commit() hands its
    // writes to the batch around it (they reach the file when the outermost
    // one is committed); ended without commit() it undoes its own writes
    // only, and the batch around it goes on. A write that fails inside a
    // batch fails the outermost one: the writes after it are refused, and
    // none of the thread's writes since the outermost batch began are kept.
    // Each batch knows its place: one that ends (committed or not) while a
    // batch opened after it is still open fails the whole transaction at
    // once: every write since the outermost batch began is undone, the
    // writes after it are refused, and every commit() of it answers false.
    //
    // A batch belongs to its thread: calls of other threads wait until it
    // ends (and then write on their own), so a write that answered true is
    // never rolled back with someone else's batch. The thread that holds a
    // batch must therefore not wait for a lock that another thread may hold
    // while it calls the store.
    class Batch {
    public:
        explicit Batch(std::shared_ptr<JsonRowStore> store);
        // Undoes the batch's writes unless commit() kept them.
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // Keeps the batch's writes and ends it. The outermost one writes what
        // its thread wrote and answers whether all of it reached the file;
        // when a write inside it failed, or the commit itself does (a full
        // disk), none of it is kept and the answer is false. An inner one
        // answers whether the writes so far went well. A store that keeps
        // nothing answers true. A second call answers as the first did.
        [[nodiscard]] bool commit();
        // Whether a write was made since the batch was opened (kept or not).
        bool wrote() const;

    private:
        // Ends the batch, keeping its writes or undoing them.
        bool end(bool keep) noexcept;

        std::shared_ptr<JsonRowStore> store_;
        bool ended_ = false;
        bool kept_ = false;
        uint64_t id_ = 0;            // its place among the thread's open batches
        int64_t changesAtOpen_ = 0;  // the file's count of changed rows when the batch was opened
    };

    // How many calls of other threads wait for a batch to end.
    size_t waiting() const;

private:
    explicit JsonRowStore(std::string path);
    bool openFile(int& failure);
    // Opens the file, or with `inMemory` an in-memory database; what failed in `failure`.
    bool openDatabase(bool inMemory, int& failure);
    // Ends the open transaction at once, undoing every write of it (a batch ended out of order).
    void failTransactionLocked() noexcept;
    // The store's lock, once no other thread's batch is open.
    std::unique_lock<std::mutex> turn() const;
    // Notes a write's outcome (a failure fails the open batch); answers `done`.
    bool noteLocked(bool done);
    bool execLocked(const char* sql);
    // Writes one row with the store's kept statement (made at the first write).
    bool putLocked(const std::string& part, const std::string& id, const std::string& text);
    void closeLocked();

    std::string path_;
    std::string movedAside_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    // The open batches, outermost first (their ids); a transaction is open while there are any.
    std::vector<uint64_t> batches_;
    uint64_t batchesMade_ = 0;
    std::thread::id owner_;  // the thread whose batches they are
    bool failed_ = false;    // a write of the open batch failed
    mutable std::condition_variable batchEnded_;
    mutable size_t waiting_ = 0;
};

}  // namespace platform
