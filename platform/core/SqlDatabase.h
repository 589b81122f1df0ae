#pragma once

#include <mutex>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace platform {

// A thin handle on one SQLite database file: open (creating it when
// missing), run one statement with bound arguments, close. Every call
// answers success or failure; failures are logged, never thrown. Calls from
// several threads take turns (the handle's own lock).
class SqlDatabase {
public:
    // A bound argument: a text, an integer, a real or null.
    using Value = std::variant<std::nullptr_t, std::string, int64_t, double>;

    explicit SqlDatabase(std::string path);
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    const std::string& path() const { return path_; }

    // Opens the file, creating it (and not its folder) when missing.
    bool open();
    bool isOpen() const;
    // Runs one statement with `arguments` bound to its placeholders in order;
    // rows it gives are stepped over. Fails when the handle is closed.
    bool executeUpdate(const std::string& sql, const std::vector<Value>& arguments = {});
    // Closes the file; later statements fail. Answers false when it was not open.
    bool close();

private:
    bool runLocked(const std::string& sql, const std::vector<Value>& arguments);

    std::string path_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace platform
