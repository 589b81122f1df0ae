#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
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
class JsonRowStore {
public:
    using Row = std::pair<std::string, Json>;  // id, value

    // The store in the file `path` (its folder is made when missing); an
    // empty path gives a store that keeps nothing.
    static std::shared_ptr<JsonRowStore> open(const std::string& path);

    ~JsonRowStore();
    JsonRowStore(const JsonRowStore&) = delete;
    JsonRowStore& operator=(const JsonRowStore&) = delete;

    const std::string& path() const { return path_; }
    // Whether writes reach a file.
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

    // While a batch lives the store's writes (from any thread) wait in one
    // transaction, written when the outermost batch ends: many changes made
    // at once cost one write.
    class Batch {
    public:
        explicit Batch(std::shared_ptr<JsonRowStore> store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        std::shared_ptr<JsonRowStore> store_;
    };

private:
    explicit JsonRowStore(std::string path);
    bool openFile(int& failure);
    bool execLocked(const char* sql);
    // Writes one row with the store's kept statement (made at the first write).
    bool putLocked(const std::string& part, const std::string& id, const std::string& text);
    void closeLocked();

    std::string path_;
    std::string movedAside_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    int batches_ = 0;  // batches alive; a transaction is open while there are any
};

}  // namespace platform
