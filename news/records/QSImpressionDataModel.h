#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "news/records/QSImpressionReplyDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// One comment on an impression, as the service sends it; the screens show
// it converted into a `replyInnerModel`.
class QSImpressionDataModel {
public:
    std::string remark;
    std::string content;
    std::string userName;
    int64_t status = 0;
    std::string hxKey;
    int64_t impressCommentId = 0;  // the comment id
    std::string userImg;
    std::vector<QSImpressionReplyDataModelPtr> impressReplyList;
    int64_t impressEditId = 0;     // the impression's id
    int64_t createTime = 0;
    std::string pomar;             // the author's member number

    static const platform::ModelSchema<QSImpressionDataModel>& schema();
    static std::shared_ptr<QSImpressionDataModel> fromJson(const platform::Json& dictionary);
};

using QSImpressionDataModelPtr = std::shared_ptr<QSImpressionDataModel>;
