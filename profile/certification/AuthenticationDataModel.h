#pragma once

#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The member's certification as the service keeps it: the real-name and job
// states ("0" not passed, "1" passed) with the addresses of the card
// pictures on record ("" when none). The other fields are carried, not shown.
class AuthenticationDataModel {
public:
    std::string autID;
    std::string createTime;
    std::string lastUpdateTime;
    std::string status;
    std::string remark;
    std::string pomar;
    std::string realName;
    std::string realNameUrl;
    std::string job;
    std::string jobUrl;

    static const platform::ModelSchema<AuthenticationDataModel>& schema();
    // Null for anything but a dictionary.
    static std::shared_ptr<AuthenticationDataModel> fromJson(const platform::Json& dictionary);
};

using AuthenticationDataModelPtr = std::shared_ptr<AuthenticationDataModel>;
