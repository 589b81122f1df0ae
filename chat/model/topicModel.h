#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/ModelFwd.h"

// One ice-breaker question of the card service.
class topicModel {
public:
    std::string remark;
    int64_t status = 0;
    int64_t topicSubType = 0;
    // The question, sent as the card.
    std::string topicQuestion;
    int64_t lastUpdateTime = 0;
    int64_t topicId = 0;
    // The answer; the chat screen sends it later and then empties it.
    std::string topicAnswer;
    int64_t createTime = 0;
    int64_t topicType = 0;

    static const platform::ModelSchema<topicModel>& schema();
};

using topicModelPtr = std::shared_ptr<topicModel>;
