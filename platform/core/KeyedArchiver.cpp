/*
 * Turns objects that write themselves as keyed fields into a CBOR archive and back. Encoding has
 * each object fill a KeyedCoder and wraps the fields in a record naming its class; a list becomes
 * an "NSArray" record holding such records. Decoding checks the archive marker, looks up each
 * record's class in a process-wide registry of factories, makes a fresh object and hands it a
 * coder over the stored fields. registerClass must have run for a class name before bytes naming
 * it are unarchived.
 */
#include "platform/core/KeyedArchiver.h"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

constexpr const char* kArchiver = "KeyedArchiver";
constexpr int kVersion = 1;

struct Registry {
    std::mutex mutex;
    std::map<std::string, KeyedArchiver::Factory> factories;
};

Registry& registry()
{
    // A heap object that is never deleted, so it stays usable while other static objects are being
    // destroyed.
    static Registry* one = new Registry;
    return *one;
}

Json encodeRecord(const KeyedCoding& object)
{
    KeyedCoder coder;
    object.encodeWithCoder(coder);
    return Json{{"$class", object.archiveClassName()}, {"$fields", coder.fields()}};
}

std::string wrap(Json root)
{
    Json archive = {{"$archiver", kArchiver}, {"$version", kVersion}, {"$top", std::move(root)}};
    std::vector<uint8_t> bytes = Json::to_cbor(archive);
    return std::string(bytes.begin(), bytes.end());
}

// The root of the archive; nothing when the bytes are not one of ours.
std::optional<Json> unwrap(const std::string& bytes)
{
    // Bytes that fail to parse give a discarded value and take the same refusal as a missing
    // marker or $top.
    Json archive = parseCbor(bytes);
    if (archive.is_discarded() || !archive.is_object() || archive.value("$archiver", Json()) != kArchiver ||
        !archive.contains("$top")) {
        debugLog("KeyedArchiver: %zu bytes that are not an archive", bytes.size());
        return std::nullopt;
    }
    return archive["$top"];
}

KeyedCodingPtr decodeRecord(const Json& value)
{
    if (!value.is_object() || !value.contains("$class") || !value["$class"].is_string() ||
        !value.contains("$fields") || !value["$fields"].is_object()) {
        debugLog("KeyedArchiver: an archived object without class or fields");
        return nullptr;
    }
    const std::string className = value["$class"].get<std::string>();
    KeyedArchiver::Factory factory;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find(className);
        if (it != r.factories.end()) {
            factory = it->second;
        }
    }
    if (!factory) {
        debugLog("KeyedArchiver: no class registered as \"%s\"", className.c_str());
        return nullptr;
    }
    KeyedCodingPtr object = factory();
    // The coder holds a copy of the fields, which initWithCoder reads by key.
    KeyedCoder coder(value["$fields"]);
    object->initWithCoder(coder);
    return object;
}

}  // namespace

KeyedCoder::KeyedCoder() : fields_(std::make_unique<Json>(Json::object())) {}
KeyedCoder::KeyedCoder(const Json& fields) : fields_(std::make_unique<Json>(fields)) {}
KeyedCoder::~KeyedCoder() = default;

void KeyedCoder::encodeObject(const std::string& text, const std::string& key)
{
    (*fields_)[key] = text;
}

// An empty optional removes the key, so decoding that key later gives nullopt. Whole numbers
// inside the bound are stored as integers, so 42.0 is written as 42, while 2.5, infinities and NaN
// stay doubles.
void KeyedCoder::encodeObject(const std::optional<double>& number, const std::string& key)
{
    if (!number) {
        fields_->erase(key);
        return;
    }
    const double value = *number;
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e15) {
        (*fields_)[key] = static_cast<int64_t>(value);
    } else {
        (*fields_)[key] = value;
    }
}

std::optional<std::string> KeyedCoder::decodeTextForKey(const std::string& key) const
{
    auto it = fields_->find(key);
    if (it == fields_->end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<double> KeyedCoder::decodeNumberForKey(const std::string& key) const
{
    auto it = fields_->find(key);
    if (it == fields_->end() || !it->is_number()) {
        return std::nullopt;
    }
    // Integers stored by encodeObject come back as doubles, so 42 reads as 42.0.
    return it->get<double>();
}

void KeyedArchiver::registerClass(const std::string& className, Factory factory)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories[className] = std::move(factory);
}

std::string KeyedArchiver::archivedDataWithRootObject(const std::vector<KeyedCodingPtr>& list)
{
    Json objects = Json::array();
    for (const auto& object : list) {
        // A null entry is archived as a JSON null. decodeRecord refuses it, so the whole list then
        // fails to unarchive.
        objects.push_back(object ? encodeRecord(*object) : Json());
    }
    return wrap(Json{{"$class", "NSArray"}, {"$objects", std::move(objects)}});
}

std::string KeyedArchiver::archivedDataWithRootObject(const KeyedCoding& object)
{
    return wrap(encodeRecord(object));
}

std::optional<std::vector<KeyedCodingPtr>> KeyedArchiver::unarchiveListWithData(const std::string& bytes)
{
    auto root = unwrap(bytes);
    if (!root) {
        return std::nullopt;
    }
    if (!root->is_object() || root->value("$class", Json()) != "NSArray" || !root->contains("$objects") ||
        !(*root)["$objects"].is_array()) {
        debugLog("KeyedArchiver: the archived root is not a list");
        return std::nullopt;
    }
    std::vector<KeyedCodingPtr> list;
    for (const Json& value : (*root)["$objects"]) {
        KeyedCodingPtr object = decodeRecord(value);
        // A single record that fails to decode fails the whole list rather than leaving a gap.
        if (!object) {
            return std::nullopt;
        }
        list.push_back(std::move(object));
    }
    return list;
}

KeyedCodingPtr KeyedArchiver::unarchiveObjectWithData(const std::string& bytes)
{
    auto root = unwrap(bytes);
    return root ? decodeRecord(*root) : nullptr;
}

}  // namespace platform
