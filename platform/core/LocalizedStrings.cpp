/*
 * Keeps one process-wide key-to-text table behind a mutex. The table is filled lazily from the
 * bundle's JSON file on the first look-up, or directly by setLocalizedStrings. Each public
 * function holds the mutex for its whole run, file load included, so concurrent first look-ups
 * read the file once.
 */
#include "platform/core/LocalizedStrings.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {
namespace {

struct Table {
    std::mutex mutex;
    bool loaded = false;
    std::unordered_map<std::string, std::string> texts;
};

Table& table()
{
    static Table t;
    return t;
}

void fill(Table& t, const std::string& jsonText)
{
    // The table is cleared before parsing, so text that is not a JSON object leaves it empty and
    // every key reads as missing.
    t.texts.clear();
    auto json = parseJson(jsonText);
    if (!json.is_object()) {
        debugLog("Localized: the string table is not a JSON object");
        return;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        // Values that are not strings are skipped, so their keys read as missing.
        if (it.value().is_string()) {
            t.texts[it.key()] = it.value().get<std::string>();
        }
    }
}

void loadFile(Table& t)
{
    // The table is marked loaded before the read, so a missing folder or file is not retried on
    // each look-up; only reloadLocalizedStrings resets this.
    t.loaded = true;
    std::string folder = BundleInfo::resourcePath();
    if (folder.empty()) {
        return;
    }
    std::ifstream in(folder + "/strings/Localizable.json", std::ios::binary);
    if (!in) {
        return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    fill(t, buffer.str());
}

const std::string* lookUp(Table& t, const std::string& key)
{
    if (!t.loaded) {
        loadFile(t);
    }
    auto it = t.texts.find(key);
    // The pointer into the table is copied by the callers while they still hold the mutex.
    return it == t.texts.end() ? nullptr : &it->second;
}

}  // namespace

std::string localizedString(const std::string& key)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const std::string* text = lookUp(t, key);
    return text ? *text : key;
}

std::string localizedString(const std::string& key, const std::string& value)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const std::string* text = lookUp(t, key);
    return text ? *text : value;
}

void setLocalizedStrings(const std::string& jsonText)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.loaded = true;
    fill(t, jsonText);
}

void reloadLocalizedStrings()
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.loaded = false;
    t.texts.clear();
}

}  // namespace platform
