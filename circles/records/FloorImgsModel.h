#pragma once

#include <memory>
#include <string>

#include "platform/core/ModelFwd.h"

// One picture of a topic or of a floor: the full and the small address, the
// size the service sends, and the height-to-width ratio worked out on the
// device by whoever lays the picture out.
class FloorImgsModel {
public:
    std::string originalImg;  // the full picture (opened in the full-screen viewer)
    std::string miniImg;      // the small picture (shown in lists)
    double height = 0;
    double width = 0;
    double ratio = 0;         // height ÷ width; never sent

    static const platform::ModelSchema<FloorImgsModel>& schema();
};

using FloorImgsModelPtr = std::shared_ptr<FloorImgsModel>;
