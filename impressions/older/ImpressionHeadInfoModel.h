#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One impression head as a showcase reply would carry it; every property
// reads the JSON key of its own name. No request of the client fills it.
class ImpressionHeadInfoModel {
public:
    std::string pomar;
    int64_t recommend = 0;
    int64_t impressEditId = 0;
    int64_t star = 0;
    int64_t click = 0;
    std::string introduction;
    std::string img;
    std::string title;
    std::string replyTimes;
    int64_t createTime = 0;
    std::string remark;
    std::string url;
    int64_t impressType = 0;
    int64_t source = 0;
    int64_t reporter = 0;
    int64_t status = 0;
    std::string content;

    static const platform::ModelSchema<ImpressionHeadInfoModel>& schema();
    static std::shared_ptr<ImpressionHeadInfoModel> fromJson(const platform::Json& dictionary);
};

using ImpressionHeadInfoModelPtr = std::shared_ptr<ImpressionHeadInfoModel>;
