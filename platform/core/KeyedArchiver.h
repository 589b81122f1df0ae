#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace platform {

// The keyed fields of one record being archived or read back. A field is a
// text, a number or a boolean; a field without a value is written as no
// object, and a key that is absent reads as nothing.
class KeyedCoder {
public:
    KeyedCoder();
    explicit KeyedCoder(const Json& fields);
    ~KeyedCoder();
    KeyedCoder(const KeyedCoder&) = delete;
    KeyedCoder& operator=(const KeyedCoder&) = delete;

    void encodeObject(const std::string& text, const std::string& key);
    void encodeObject(const std::optional<double>& number, const std::string& key);
    // Nothing when the key is absent or holds something else than a text.
    std::optional<std::string> decodeTextForKey(const std::string& key) const;
    // Nothing when the key is absent or holds something else than a number.
    std::optional<double> decodeNumberForKey(const std::string& key) const;

    const Json& fields() const { return *fields_; }

private:
    std::unique_ptr<Json> fields_;
};

// A record that can be archived: it names its class and writes and reads its
// own fields.
class KeyedCoding {
public:
    virtual ~KeyedCoding() = default;
    virtual std::string archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedCoder& coder) const = 0;
    virtual void initWithCoder(const KeyedCoder& coder) = 0;
};

using KeyedCodingPtr = std::shared_ptr<KeyedCoding>;

// Records archived by class name into bytes (a root list of records, or one
// record) and decoded back. A class is decoded only when registered under
// its name. Malformed bytes, an unknown class or a root of another kind
// decode to nothing and are logged.
class KeyedArchiver {
public:
    using Factory = std::function<KeyedCodingPtr()>;

    static void registerClass(const std::string& className, Factory factory);
    template <class T>
    static void registerClass()
    {
        registerClass(T().archiveClassName(), [] { return std::make_shared<T>(); });
    }

    static std::string archivedDataWithRootObject(const std::vector<KeyedCodingPtr>& list);
    static std::string archivedDataWithRootObject(const KeyedCoding& object);

    static std::optional<std::vector<KeyedCodingPtr>> unarchiveListWithData(const std::string& bytes);
    static KeyedCodingPtr unarchiveObjectWithData(const std::string& bytes);

    // The records of a decoded list that are of class T, or nothing when one is not.
    template <class T>
    static std::optional<std::vector<std::shared_ptr<T>>> unarchiveListOf(const std::string& bytes)
    {
        auto list = unarchiveListWithData(bytes);
        if (!list) {
            return std::nullopt;
        }
        std::vector<std::shared_ptr<T>> typed;
        for (const auto& object : *list) {
            auto record = std::dynamic_pointer_cast<T>(object);
            if (!record) {
                return std::nullopt;
            }
            typed.push_back(std::move(record));
        }
        return typed;
    }
};

}  // namespace platform
