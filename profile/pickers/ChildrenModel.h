#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/ModelFwd.h"

// An occupation: a second-level node of the occupation menu. Its own
// children (a third level) are kept as the reply gave them and not shown.
class ChildrenModel {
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
    std::vector<platform::Json> children;  // left as plain dictionaries: never shown
    bool leaf = false;
    std::string showName;  // the name shown and saved
    std::string treepath;

    static const platform::ModelSchema<ChildrenModel>& schema();
    static std::shared_ptr<ChildrenModel> fromJson(const platform::Json& dictionary);
};

using ChildrenModelPtr = std::shared_ptr<ChildrenModel>;
