/*
 * Declares the games-list reply envelope: status fields, the list of game records under data, and
 * two size fields, filled through fromJson and schema.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "home/models/H5GameData.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of a games list.
class H5GameModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    // Each entry is a shared game record, in the order the reply lists them.
    std::vector<H5GameDataPtr> data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<H5GameModel>& schema();
    static std::shared_ptr<H5GameModel> fromJson(const platform::Json& reply);
};

using H5GameModelPtr = std::shared_ptr<H5GameModel>;
