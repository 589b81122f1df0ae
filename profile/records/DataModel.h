#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "platform/graphics/Color.h"

// One personal label, as the label list sends it and as the label picker
// shows it. An opener builds one (labelId and labelName) to preselect a
// label. A text the reply did not give stays absent, and an absent labelId
// equals no other.
class DataModel {
public:
    std::optional<std::string> status;
    std::optional<std::string> createTime;
    std::optional<std::string> labelId;
    std::optional<std::string> labelName;

    // Whether the label is selected, and its colour on the picker.
    bool selectStatus = false;
    platform::Color bgColor = platform::Color::white();
    int32_t page = 0;  // not used

    void setLabelId(const std::string& value) { labelId = value; }
    void setLabelName(const std::string& value) { labelName = value; }

    // Both labels carry the same id.
    bool sameLabel(const DataModel& other) const { return labelId && other.labelId && *labelId == *other.labelId; }

    static const platform::ModelSchema<DataModel>& schema();
    static std::shared_ptr<DataModel> fromJson(const platform::Json& dictionary);
    // The dictionary form: the texts that are present.
    platform::Json toJson() const;
};

using DataModelPtr = std::shared_ptr<DataModel>;
