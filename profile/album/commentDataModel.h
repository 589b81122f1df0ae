#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "platform/graphics/Font.h"

// One comment under an album post, as the album reply sends it (or as the
// post cell makes it after the member published one).
class commentDataModel {
public:
    std::string gender;
    std::string userName;
    std::string hxKey;    // the commenter's instant-messaging account name
    std::string message;  // the comment, emoji codes as the service sends them
    std::string userImg;
    int64_t ranking = 0;
    std::string pomar;    // the commenter's member number

    // The line a comment shows: "name: message", the message's emoji codes
    // turned into emoji, the name and the message each isolated from the rest.
    std::string displayText() const;
    // The name as the line shows it: cut with "…" when it and its ": " would
    // not fit on the line's first row.
    std::string shownName() const;
    // The font of a comment line.
    static const platform::Font& lineFont();

    static const platform::ModelSchema<commentDataModel>& schema();
    static std::shared_ptr<commentDataModel> fromJson(const platform::Json& dictionary);
};

using commentDataModelPtr = std::shared_ptr<commentDataModel>;
