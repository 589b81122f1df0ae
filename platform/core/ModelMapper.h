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

}  // namespace mapping

template <class T>
class ModelSchema {
public:
    // A property mapped from the JSON key of the same name (unless the key table says otherwise).
    template <class V>
    ModelSchema& property(const std::string& name, V T::*member)
    {
        fields_.push_back({name,
                           [member](T& model, const Json& in) {
                               V value{};
                               if (mapping::convertValue(in, value)) {
                                   model.*member = std::move(value);
                               }
                           },
                           [member](const T& model, Json& out) { mapping::emitValue(out, model.*member); }});
        return *this;
    }

    // A property whose setter runs when the mapping sets it (records that compute
    // layout heights from their texts).
    template <class V, class Arg>
    ModelSchema& property(const std::string& name, V T::*member, void (T::*setter)(Arg))
    {
        fields_.push_back({name,
                           [setter](T& model, const Json& in) {
                               V value{};
                               if (mapping::convertValue(in, value)) {
                                   (model.*setter)(std::move(value));
                               }
                           },
                           [member](const T& model, Json& out) { mapping::emitValue(out, model.*member); }});
        return *this;
    }

    // The key table: property name to JSON key (property `ID` from "id").
    ModelSchema& keyTable(std::map<std::string, std::string> table)
    {
        keys_ = std::move(table);
        return *this;
    }

    const std::string& jsonKey(const std::string& property) const
    {
        auto it = keys_.find(property);
        return it == keys_.end() ? property : it->second;
    }

    void read(T& model, const Json& dictionary) const
    {
        if (!dictionary.is_object()) {
            return;
        }
        for (const auto& field : fields_) {
            auto it = dictionary.find(jsonKey(field.name));
            if (it != dictionary.end()) {
                field.read(model, *it);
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
                out[jsonKey(field.name)] = std::move(value);
            }
        }
        return out;
    }

private:
    struct Field {
        std::string name;
        std::function<void(T&, const Json&)> read;
        std::function<void(const T&, Json&)> write;
    };
    std::vector<Field> fields_;
    std::map<std::string, std::string> keys_;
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

template <mapping::Mappable T>
Json jsonFromModel(const T& model)
{
    return T::schema().write(model);
}

}  // namespace platform
