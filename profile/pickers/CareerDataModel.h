#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "profile/pickers/ChildrenModel.h"

// An occupation category: a first-level node of the occupation menu, itself
// a valid choice.
class CareerDataModel {
public:
    std::string checked;
    std::string ID;  // JSON "id"
    int64_t createDate = 0;
    std::string url;
    int64_t seat = 0;
    std::string occId;  // the occupation id that is saved
    std::string title;
    std::string code;
    std::string pcode;  // the parent's code
    std::string text;
    bool expanded = false;
    std::string icon;
    std::vector<ChildrenModelPtr> children;  // the occupations of the category
    bool leaf = false;
    std::string showName;  // the name shown and saved
    std::string treepath;

    static const platform::ModelSchema<CareerDataModel>& schema();
    static std::shared_ptr<CareerDataModel> fromJson(const platform::Json& dictionary);
};

using CareerDataModelPtr = std::shared_ptr<CareerDataModel>;
