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

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ModelMapper.h"
#include "platform/core/Sandbox.h"

namespace platform {
namespace {

// The dictionary behind the one UserDefaults object. Never destroyed, so
// late users during process exit still find it.
struct Store {
    std::mutex mutex;
    Json values = Json::object();
    std::string path;  // the file the values were read from; empty before the first use
    bool dirty = false;
};

Store& store()
{
    static Store* s = new Store;
    return *s;
}

std::string currentPath()
{
    return Sandbox::preferences() + "/defaults.json";
}

// Reads the file at store().path into the values; missing or corrupt starts empty.
void load(Store& s)
{
    s.values = Json::object();
    s.dirty = false;
    std::ifstream in(s.path, std::ios::binary);
    if (!in) {
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    Json parsed = Json::parse(text.str(), nullptr, false);
    if (!parsed.is_object()) {
        debugLog("UserDefaults: %s is not a readable dictionary; starting empty (a copy is kept as defaults.json.corrupt)",
                 s.path.c_str());
        std::error_code ec;
        std::filesystem::copy_file(s.path, s.path + ".corrupt", std::filesystem::copy_options::overwrite_existing,
                                   ec);
        return;
    }
    s.values = std::move(parsed);
}

// Follows the sandbox home: a new home (another test, another run) reads its own file.
Store& ready()
{
    Store& s = store();
    std::string path = currentPath();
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
    return it == s.values.end() ? nullptr : &*it;
}

// "YES", "true", "1", " +7": the first significant character decides.
bool textAsBool(const std::string& text)
{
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
    if (value >= 9.2233720368547758e18) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value <= -9.2233720368547758e18) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

bool writeFile(const std::string& path, const std::string& contents)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) {
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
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
    std::lock_guard lock(s.mutex);
    const Json* value = find(ready(), key);
    if (!value) {
        return {};
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    if (value->is_boolean()) {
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
    const std::string text = loaded.values.dump(1, '\t', false, Json::error_handler_t::replace);
    if (!writeFile(loaded.path, text)) {
        debugLog("UserDefaults: cannot write %s", loaded.path.c_str());
        return false;
    }
    loaded.dirty = false;
    return true;
}

void UserDefaults::reload()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.path = currentPath();
    load(s);
}

}  // namespace platform
