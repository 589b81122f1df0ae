/*
 * Keeps the user defaults as one JSON object in a process-wide Store guarded by its mutex, read
 * lazily from defaults.json in the sandbox's Preferences folder. Every accessor takes the lock and
 * then calls ready(), which loads the file on first use, reloads when the home folder has changed
 * and retries a file that could not be read. Getters convert the stored value; setters change the
 * object and mark it dirty. Nothing reaches disk until synchronize writes the whole object, and it
 * refuses while the file on disk could not be read, so such a file is not replaced.
 */
#include "platform/core/UserDefaults.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Base64.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ModelMapper.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SafeFiles.h"

namespace platform {
namespace {

// The one key of the dictionary that stands for a data value.
constexpr const char* kDataKey = "$data";

// The dictionary behind the one UserDefaults object. Never destroyed, so
// late users during process exit still find it.
struct Store {
    std::mutex mutex;
    Json values = Json::object();
    std::string path;  // the file the values were read from; empty before the first use
    bool dirty = false;
    bool unreadable = false;  // the file exists but could not be read: never written over
};

Store& store()
{
    // A heap object that is never deleted, so no destructor runs at exit; the static pointer's
    // initialization is thread-safe in C++.
    static Store* s = new Store;
    return *s;
}

std::string currentPath()
{
    return Sandbox::preferences() + "/defaults.json";
}

// Reads the file at store().path into the values. A missing file starts
// empty; a file that is not a dictionary is moved aside (its own name each
// time) and starts empty; a file that exists but cannot be read is kept, the
// store starts empty and writes nothing over it until a later read succeeds.
void load(Store& s)
{
    s.values = Json::object();
    s.dirty = false;
    s.unreadable = false;
    std::error_code ec;
    // An error from exists, such as no permission on the folder, is not the same as a missing
    // file: the file may hold values, so the store is marked unreadable instead of being treated
    // as empty.
    if (!std::filesystem::exists(s.path, ec)) {
        if (ec) {
            s.unreadable = true;
            debugLog("UserDefaults: cannot look at %s: %s; keeping it", s.path.c_str(), ec.message().c_str());
        }
        return;
    }
    std::ifstream in(s.path, std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    // A failed open or read keeps whatever the file holds: the store stays empty, and because
    // unreadable is set, synchronize will not write over it.
    if (!in || in.bad()) {
        s.unreadable = true;
        debugLog("UserDefaults: cannot read %s; keeping it and trying again later", s.path.c_str());
        return;
    }
    Json parsed = platform::parseJson(text.str());
    if (!parsed.is_object()) {
        const std::string aside = files::moveAside(s.path, "corrupt");
        debugLog("UserDefaults: %s is not a readable dictionary; starting empty (moved to %s)", s.path.c_str(),
                 aside.empty() ? "(could not be moved)" : aside.c_str());
        // When moving the bad file aside failed it is still in place, so it is kept from being
        // written over just like an unreadable one.
        s.unreadable = aside.empty();
        return;
    }
    s.values = std::move(parsed);
}

// Follows the sandbox home: a new home (another test, another run) reads its own file.
Store& ready()
{
    Store& s = store();
    std::string path = currentPath();
    // Retries a file that failed to read, but only while nothing has been set since, so a
    // successful read never discards values set in the meantime.
    if (path == s.path && s.unreadable && !s.dirty) {
        load(s);
    }
    // A different path means the sandbox home has changed; values set but not synchronized for the
    // old home are lost here.
    if (path != s.path) {
        if (s.dirty) {
            debugLog("UserDefaults: the home folder changed; unsaved values of %s are dropped", s.path.c_str());
        }
        s.path = std::move(path);
        load(s);
    }
    return s;
}

const Json* find(Store& s, const std::string& key)
{
    auto it = s.values.find(key);
    // The pointer points into s.values and stays valid only while the lock is held and the object
    // is not changed.
    return it == s.values.end() ? nullptr : &*it;
}

// "YES", "true", "1", " +7": the first significant character decides.
bool textAsBool(const std::string& text)
{
    // Leading spaces, one sign and leading zeros are skipped: " +007" reaches '7' and is true,
    // "-0" and "000" run out and are false, and "no" stops at 'n' and is false.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int64_t clampToInteger(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Converting a double outside the int64 range is undefined behaviour in C++, so values at
    // either end are clamped first, and NaN reads as 0.
    if (value >= 9.2233720368547758e18) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value <= -9.2233720368547758e18) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

}  // namespace

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

std::string UserDefaults::stringForKey(const std::string& key) const
{
    Store& s = store();
    // The lock is taken before ready() because ready() may load or reset the shared Store.
    std::lock_guard lock(s.mutex);
    const Json* value = find(ready(), key);
    if (!value) {
        return {};
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    if (value->is_boolean()) {
        // A boolean reads as "1" or "0"; dictionaries, lists and null read as empty text.
        return value->get<bool>() ? "1" : "0";
    }
    if (value->is_number()) {
        return mapping::numberText(*value);
    }
    return {};
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const Json* value = find(ready(), key);
    if (!value) {
        return false;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_number()) {
        return value->get<double>() != 0;
    }
    if (value->is_string()) {
        return textAsBool(value->get<std::string>());
    }
    return false;
}

int64_t UserDefaults::integerForKey(const std::string& key) const
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const Json* value = find(ready(), key);
    if (!value) {
        return 0;
    }
    if (value->is_boolean()) {
        return value->get<bool>() ? 1 : 0;
    }
    if (value->is_number_unsigned()) {
        const uint64_t number = value->get<uint64_t>();
        // An unsigned value above the int64 maximum saturates instead of wrapping to a negative
        // number.
        return number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                   : static_cast<int64_t>(number);
    }
    if (value->is_number_integer()) {
        return value->get<int64_t>();
    }
    if (value->is_number_float()) {
        return clampToInteger(value->get<double>());
    }
    if (value->is_string()) {
        // strtoll reads a leading number and stops at the first other character: "12abc" gives 12,
        // "abc" gives 0, and out-of-range text saturates.
        return std::strtoll(value->get_ref<const std::string&>().c_str(), nullptr, 10);
    }
    return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const Json* value = find(ready(), key);
    if (!value) {
        return 0;
    }
    if (value->is_boolean()) {
        return value->get<bool>() ? 1 : 0;
    }
    if (value->is_number()) {
        return value->get<double>();
    }
    if (value->is_string()) {
        return std::strtod(value->get_ref<const std::string&>().c_str(), nullptr);
    }
    return 0;
}

Json UserDefaults::objectForKey(const std::string& key) const
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const Json* value = find(ready(), key);
    return value ? *value : Json();
}

Json UserDefaults::dictionaryForKey(const std::string& key) const
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const Json* value = find(ready(), key);
    return value && value->is_object() ? *value : Json();
}

Json UserDefaults::arrayForKey(const std::string& key) const
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const Json* value = find(ready(), key);
    return value && value->is_array() ? *value : Json();
}

bool UserDefaults::hasKey(const std::string& key) const
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return find(ready(), key) != nullptr;
}

std::optional<std::string> UserDefaults::dataForKey(const std::string& key) const
{
    // objectForKey takes and releases the lock itself, so the checks and the decoding below run on
    // a copy, without it.
    Json value = objectForKey(key);
    // Only a dictionary holding exactly the one "$data" text counts as data; a dictionary that has
    // that key among others does not.
    if (!value.is_object() || value.size() != 1 || !value.contains(kDataKey) || !value[kDataKey].is_string()) {
        return std::nullopt;
    }
    return crypto::base64Decode(value[kDataKey].get<std::string>());
}

void UserDefaults::setData(const std::string& key, const std::string& bytes)
{
    setObject(key, Json{{kDataKey, crypto::base64Encode(bytes)}});
}

void UserDefaults::setString(const std::string& key, const std::string& value)
{
    setObject(key, Json(value));
}

void UserDefaults::setBool(const std::string& key, bool value)
{
    setObject(key, Json(value));
}

void UserDefaults::setInteger(const std::string& key, int64_t value)
{
    setObject(key, Json(value));
}

void UserDefaults::setDouble(const std::string& key, double value)
{
    // JSON has no NaN or infinity: they would come back as null.
    setObject(key, Json(std::isfinite(value) ? value : 0.0));
}

void UserDefaults::setObject(const std::string& key, const Json& value)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Store& loaded = ready();
    // Setting null removes the key; the store becomes dirty only when a key was really erased, so
    // removing a missing key leaves a clean store clean.
    if (value.is_null()) {
        loaded.dirty = loaded.values.erase(key) > 0 || loaded.dirty;
        return;
    }
    loaded.values[key] = value;
    loaded.dirty = true;
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
    setObject(key, Json());
}

bool UserDefaults::synchronize()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Store& loaded = ready();
    if (!loaded.dirty) {
        return true;
    }
    if (loaded.unreadable) {
        debugLog("UserDefaults: %s could not be read; not writing over it", loaded.path.c_str());
        return false;
    }
    // Indents with one tab, keeps non-ASCII characters as they are, and replaces invalid UTF-8 in
    // texts instead of throwing.
    const std::string text = loaded.values.dump(1, '\t', false, Json::error_handler_t::replace);
    // Makes sure the folder exists before writing; its result is not checked, and a failure shows
    // up in the write below.
    files::makePrivateFolder(std::filesystem::path(loaded.path).parent_path().string());
    std::string error;
    if (!files::writeAtomically(loaded.path, text, &error)) {
        debugLog("UserDefaults: %s; the previous file is kept", error.c_str());
        return false;
    }
    // Only a completed write clears dirty, so a failed synchronize can be retried with the same
    // values.
    loaded.dirty = false;
    return true;
}

void UserDefaults::reload()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // Unlike ready(), this reads even when the path is unchanged, and it drops any unsaved values.
    s.path = currentPath();
    load(s);
}

}  // namespace platform
