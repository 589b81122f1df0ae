/*
 * Holds a reply envelope: code, success and message are kept as text, beside the nested user
 * record.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "profile/member/UserData.h"

// The reply envelope of one user's full record.
class UserModel {
public:
    std::string code;
    std::string success;
    std::string message;
    UserDataPtr data;

    static const platform::ModelSchema<UserModel>& schema();
    static std::shared_ptr<UserModel> fromJson(const platform::Json& reply);
};

using UserModelPtr = std::shared_ptr<UserModel>;
