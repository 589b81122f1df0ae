#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/JsonFwd.h"

namespace platform {

// The user defaults: a persistent dictionary of texts, numbers, booleans,
// data (bytes), dictionaries and lists, kept in Library/Preferences of the home folder.
// Writes are atomic (temporary file, then rename). A missing or corrupt file
// starts empty and is reported in the log. Thread-safe.
class UserDefaults {
public:
    static UserDefaults& standard();

    // Reading: a missing key gives the empty value. Numbers, booleans and texts
    // convert into each other as the platform does ("YES", "1", "true" read as
    // true; a number reads as its decimal text); any other type gives the empty value.
    std::string stringForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    Json objectForKey(const std::string& key) const;      // null when missing
    Json dictionaryForKey(const std::string& key) const;  // null unless a dictionary
    Json arrayForKey(const std::string& key) const;       // null unless a list
    bool hasKey(const std::string& key) const;
    // Bytes stored with setData; nothing when missing or of another type.
    std::optional<std::string> dataForKey(const std::string& key) const;

    void setString(const std::string& key, const std::string& value);
    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, int64_t value);
    void setDouble(const std::string& key, double value);
    void setObject(const std::string& key, const Json& value);  // null removes
    // Kept in the file as {"$data": the bytes in Base64}.
    void setData(const std::string& key, const std::string& bytes);
    void removeObjectForKey(const std::string& key);

    // Writes pending changes to the file now. Returns false on a write error.
    bool synchronize();
    // Forgets the in-memory values and reads the file again (a restart, in tests).
    void reload();
};

}  // namespace platform
