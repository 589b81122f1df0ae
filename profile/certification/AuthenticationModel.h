#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"
#include "profile/certification/AuthenticationDataModel.h"

// The envelope of a certification read, "data" as a list of records. The
// certification screen reads the reply's "data" as one record instead and
// does not use this envelope.
class AuthenticationModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    std::vector<AuthenticationDataModelPtr> data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<AuthenticationModel>& schema();
    static std::shared_ptr<AuthenticationModel> fromJson(const platform::Json& reply);
};
