#pragma once

// JSON-to-model mapping. Include from .cpp files only (it pulls in the JSON library).
//
// A model class lists its properties once:
//
//   const platform::ModelSchema<Topic>& Topic::schema() {
//       static const auto s = platform::ModelSchema<Topic>()
//           .property("ID", &Topic::ID)
//           .property("title", &Topic::title)
//           .property("content", &Topic::content, &Topic::setContent)  // set through its setter
//           .property("imgs", &Topic::imgs)                           // list of texts
//           .property("frList", &Topic::frList)                       // list of models: element class from the type
//           .keyTable({{"ID", "id"}});                                // property ID from the key "id"
//       return s;
//   }
//
// Conversions follow the platform facility: a JSON null is an absent value;
// a number where text is expected becomes its decimal text, text holding a
// number becomes the number; any other mismatch leaves the property's default.
// Mapping never throws.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/ModelFwd.h"

namespace platform {

namespace mapping {

template <class U>
concept Mappable = requires { U::schema(); };

template <class V>
struct IsSharedModel : std::false_type {};
template <Mappable U>
struct IsSharedModel<std::shared_ptr<U>> : std::true_type {};

// An optional property is absent until the JSON gives it a value, and an absent
// one has no entry in the dictionary form.
template <class V>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

// Scalars and texts. Each returns false (and leaves `out` alone) on a mismatch.
bool convert(const Json& in, std::string& out);
bool convert(const Json& in, bool& out);
bool convert(const Json& in, int& out);
bool convert(const Json& in, int64_t& out);
bool convert(const Json& in, double& out);
bool convert(const Json& in, Json& out);
// The decimal text of a JSON number ("3", "1.5").
std::string numberText(const Json& number);

void emit(Json& out, const std::string& v);
void emit(Json& out, bool v);
void emit(Json& out, int v);
void emit(Json& out, int64_t v);
void emit(Json& out, double v);
void emit(Json& out, const Json& v);

template <class V>
bool convertValue(const Json& in, V& out);
template <class V>
void emitValue(Json& out, const V& v);

template <class V>
bool convertValue(const Json& in, V& out)
{
    if (in.is_null()) {
        return false;
    }
    if constexpr (IsSharedModel<V>::value) {
        using U = typename V::element_type;
        if (!in.is_object()) {
            return false;
        }
        auto model = std::make_shared<U>();
        U::schema().read(*model, in);
        out = std::move(model);
        return true;
    } else if constexpr (IsOptional<V>::value) {
        typename V::value_type inner{};
        if (!convertValue(in, inner)) {
            return false;
        }
        out = std::move(inner);
        return true;
    } else if constexpr (requires { typename V::value_type; } && !std::is_same_v<V, std::string> &&
                         !std::is_same_v<V, Json>) {
        if (!in.is_array()) {
            return false;
        }
        V list;
        for (const auto& element : in) {
            typename V::value_type item{};
            if (convertValue(element, item)) {
                list.push_back(std::move(item));
            }
        }
        out = std::move(list);
        return true;
    } else {
        return convert(in, out);
    }
}

template <class V>
void emitValue(Json& out, const V& v)
{
    if constexpr (IsSharedModel<V>::value) {
        if (v) {
            out = V::element_type::schema().write(*v);
        } else {
            out = nullptr;
        }
    } else if constexpr (IsOptional<V>::value) {
        if (v) {
            emitValue(out, *v);
        } else {
            out = Json(Json::value_t::discarded);
        }
    } else if constexpr (requires { typename V::value_type; } && !std::is_same_v<V, std::string> &&
                         !std::is_same_v<V, Json>) {
        out = Json::array();
        for (const auto& item : v) {
            Json element;
            emitValue(element, item);
            out.push_back(std::move(element));
        }
    } else {
        emit(out, v);
    }
}

// As convertValue, from a value the caller gives up: texts are moved out of it.
template <class V>
bool convertOwned(Json& in, V& out)
{
    if constexpr (std::is_same_v<V, std::string>) {
        if (in.is_string()) {
            out = std::move(in.get_ref<std::string&>());
            return true;
        }
        return convertValue(in, out);
    } else if constexpr (IsSharedModel<V>::value) {
        using U = typename V::element_type;
        if (!in.is_object()) {
            return false;
        }
        auto model = std::make_shared<U>();
        U::schema().readOwned(*model, in);
        out = std::move(model);
        return true;
    } else if constexpr (IsOptional<V>::value) {
        if (in.is_null()) {
            return false;
        }
        typename V::value_type inner{};
        if (!convertOwned(in, inner)) {
            return false;
        }
        out = std::move(inner);
        return true;
    } else if constexpr (requires { typename V::value_type; } && !std::is_same_v<V, Json>) {
        if (!in.is_array()) {
            return false;
        }
        V list;
        for (auto& element : in) {
            typename V::value_type item{};
            if (convertOwned(element, item)) {
                list.push_back(std::move(item));
            }
        }
        out = std::move(list);
        return true;
    } else if constexpr (std::is_same_v<V, Json>) {
        if (in.is_null()) {
            return false;  // absent, as in convertValue
        }
        out = std::move(in);
        return true;
    } else {
        return convertValue(in, out);
    }
}

}  // namespace mapping

template <class T>
class ModelSchema {
public:
    // A property mapped from the JSON key of the same name (unless the key table says otherwise).
    template <class V>
    ModelSchema& property(const std::string& name, V T::*member)
    {
        fields_.push_back({name, {},
                           [member](T& model, const Json& in) {
                               V value{};
                               if (mapping::convertValue(in, value)) {
                                   model.*member = std::move(value);
                               }
                           },
                           [member](T& model, Json& in) {
                               V value{};
                               if (mapping::convertOwned(in, value)) {
                                   model.*member = std::move(value);
                               }
                           },
                           [member](const T& model, Json& out) { mapping::emitValue(out, model.*member); }});
        resolveKeys();
        return *this;
    }

    // A property whose setter runs when the mapping sets it (records that compute
    // layout heights from their texts).
    template <class V, class Arg>
    ModelSchema& property(const std::string& name, V T::*member, void (T::*setter)(Arg))
    {
        fields_.push_back({name, {},
                           [setter](T& model, const Json& in) {
                               V value{};
                               if (mapping::convertValue(in, value)) {
                                   (model.*setter)(std::move(value));
                               }
                           },
                           [setter](T& model, Json& in) {
                               V value{};
                               if (mapping::convertOwned(in, value)) {
                                   (model.*setter)(std::move(value));
                               }
                           },
                           [member](const T& model, Json& out) { mapping::emitValue(out, model.*member); }});
        resolveKeys();
        return *this;
    }

    // The key table: property name to JSON key (property `ID` from "id").
    ModelSchema& keyTable(std::map<std::string, std::string> table)
    {
        keys_ = std::move(table);
        resolveKeys();
        return *this;
    }

    const std::string& jsonKey(const std::string& property) const
    {
        auto it = keys_.find(property);
        return it == keys_.end() ? property : it->second;
    }

    // Sets the properties the dictionary has, in the order the properties are
    // listed (setters may read what an earlier property set). The dictionary is
    // walked once; each of its keys is looked up among the resolved keys.
    void read(T& model, const Json& dictionary) const
    {
        if (!dictionary.is_object()) {
            return;
        }
        Slots<const Json*> found(fields_.size());
        if (!collect(dictionary, found.data)) {
            return;
        }
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (found.data[i]) {
                fields_[i].read(model, *found.data[i]);
            }
        }
    }

    // The same from a dictionary the caller gives up: texts are moved, not copied.
    void readOwned(T& model, Json& dictionary) const
    {
        if (!dictionary.is_object()) {
            return;
        }
        Slots<Json*> found(fields_.size());
        if (!collect(dictionary, found.data)) {
            return;
        }
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (!found.data[i]) {
                continue;
            }
            // A key read by two properties is copied for the first.
            bool shared = false;
            for (size_t j = i + 1; j < fields_.size() && !shared; ++j) {
                shared = found.data[j] == found.data[i];
            }
            if (shared) {
                fields_[i].read(model, *found.data[i]);
            } else {
                fields_[i].readOwned(model, *found.data[i]);
            }
        }
    }

    Json write(const T& model) const
    {
        Json out = Json::object();
        for (const auto& field : fields_) {
            Json value;
            field.write(model, value);
            if (!value.is_discarded()) {
                out[field.key] = std::move(value);
            }
        }
        return out;
    }

private:
    struct Field {
        std::string name;
        std::string key;  // the JSON key, resolved through the key table
        std::function<void(T&, const Json&)> read;
        std::function<void(T&, Json&)> readOwned;
        std::function<void(const T&, Json&)> write;
    };

    // Per-read slots for the fields: on the stack for the usual sizes.
    template <class P>
    struct Slots {
        P local[48] = {};
        std::vector<P> heap;
        P* data;
        explicit Slots(size_t count) : data(local)
        {
            if (count > 48) {
                heap.assign(count, nullptr);
                data = heap.data();
            }
        }
    };

    template <class Dictionary, class P>
    bool collect(Dictionary& dictionary, P* found) const
    {
        bool any = false;
        for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
            auto hit = byKey_.find(it.key());
            if (hit == byKey_.end()) {
                continue;
            }
            for (size_t index : hit->second) {
                found[index] = &it.value();
                any = true;
            }
        }
        return any;
    }

    void resolveKeys()
    {
        byKey_.clear();
        for (size_t i = 0; i < fields_.size(); ++i) {
            fields_[i].key = jsonKey(fields_[i].name);
            byKey_[fields_[i].key].push_back(i);
        }
    }

    std::vector<Field> fields_;
    std::map<std::string, std::string> keys_;
    std::unordered_map<std::string, std::vector<size_t>> byKey_;
};

// A model object from a dictionary; null when `json` is not a dictionary.
template <mapping::Mappable T>
std::shared_ptr<T> modelFromJson(const Json& json)
{
    if (!json.is_object()) {
        return nullptr;
    }
    auto model = std::make_shared<T>();
    T::schema().read(*model, json);
    return model;
}

// Model objects from a list of dictionaries; entries that are not dictionaries are skipped.
template <mapping::Mappable T>
std::vector<std::shared_ptr<T>> modelsFromJson(const Json& json)
{
    std::vector<std::shared_ptr<T>> models;
    if (!json.is_array()) {
        return models;
    }
    models.reserve(json.size());
    for (const auto& element : json) {
        if (auto model = modelFromJson<T>(element)) {
            models.push_back(std::move(model));
        }
    }
    return models;
}

// The same from a reply the caller gives up (texts move into the models).
template <mapping::Mappable T>
std::shared_ptr<T> modelFromJson(Json&& json)
{
    if (!json.is_object()) {
        return nullptr;
    }
    auto model = std::make_shared<T>();
    T::schema().readOwned(*model, json);
    return model;
}

template <mapping::Mappable T>
std::vector<std::shared_ptr<T>> modelsFromJson(Json&& json)
{
    std::vector<std::shared_ptr<T>> models;
    if (!json.is_array()) {
        return models;
    }
    models.reserve(json.size());
    for (auto& element : json) {
        if (auto model = modelFromJson<T>(std::move(element))) {
            models.push_back(std::move(model));
        }
    }
    return models;
}

template <mapping::Mappable T>
Json jsonFromModel(const T& model)
{
    return T::schema().write(model);
}

}  // namespace platform
