#pragma once

#include <memory>
#include <string>

#include "platform/core/ModelFwd.h"

// One broadcast as the service sends it.
class AudioModel {
public:
    std::string title;
    std::string img;  // the picture's URL ("QSBeforeAudio" on the header's own tile of past broadcasts)
    std::string url;  // the audio file's URL
    bool isSelected = false;  // the carousel's selection mark, kept on the device only

    static const platform::ModelSchema<AudioModel>& schema();
};

using AudioModelPtr = std::shared_ptr<AudioModel>;
