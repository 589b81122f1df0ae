#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One member as a list of the service shows it: a user-search result, a
// recommended member, or an item of the impression showcase (its id, page and
// counts). Every value is text; a key that is missing or null leaves it absent
// and a number arrives as its decimal text. Each property reads the key of its
// own name: the service's "id" does not reach idStr by itself.
class ShowModel {
public:
    std::optional<std::string> click;
    std::optional<std::string> gender;
    std::optional<std::string> hxKey;
    std::optional<std::string> idStr;
    std::optional<std::string> img;
    std::optional<std::string> introduction;
    std::optional<std::string> occupation;
    std::optional<std::string> replyTimes;
    std::optional<std::string> signature;
    std::optional<std::string> star;
    std::optional<std::string> title;
    std::optional<std::string> type;
    std::optional<std::string> url;
    std::optional<std::string> userImg;
    std::optional<std::string> userName;
    std::optional<std::string> pomar;
    std::optional<std::string> message;
    std::optional<std::string> ranking;
    std::optional<std::string> raking;

    void setIdStr(const std::string& value) { idStr = value; }
    void setStar(const std::string& value) { star = value; }

    static const platform::ModelSchema<ShowModel>& schema();
    // The record of one reply object; null when it is not a dictionary.
    static std::shared_ptr<ShowModel> fromJson(const platform::Json& object);
};

using ShowModelPtr = std::shared_ptr<ShowModel>;
