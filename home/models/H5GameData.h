#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/ModelFwd.h"

// One H5 game of a games list.
class H5GameData {
public:
    std::string name;
    int64_t h5gameId = 0;
    std::string img;  // picture address

    static const platform::ModelSchema<H5GameData>& schema();
};

using H5GameDataPtr = std::shared_ptr<H5GameData>;
