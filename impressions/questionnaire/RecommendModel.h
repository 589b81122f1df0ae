#pragma once

#include <memory>
#include <string>

#include "platform/core/ModelFwd.h"

// A member who shares one profile value with the questionnaire's answer
// (the same birthday, constellation, place or relationship state), as the
// strips of the questionnaire steps show it. Every field is text.
class RecommendModel {
public:
    std::string pomar;    // member number
    std::string headImg;  // an avatar address the strips do not show
    std::string userName;
    std::string signature;
    std::string hxKey;    // instant-messaging account name
    std::string userImg;  // the avatar address the strips show
    std::string gender;   // the gender code as text

    static const platform::ModelSchema<RecommendModel>& schema();
};

using RecommendModelPtr = std::shared_ptr<RecommendModel>;
