#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "home/records/AudioModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The reply envelope of "broadcast/files".
class QSAudioDataModel {
public:
    int64_t code = 0;
    bool success = false;
    std::string message;
    std::vector<AudioModelPtr> data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<QSAudioDataModel>& schema();
    // Never null: a reply that is no object maps to an empty envelope.
    static std::shared_ptr<QSAudioDataModel> modelFromJson(const platform::Json& reply);
};

using QSAudioDataModelPtr = std::shared_ptr<QSAudioDataModel>;
