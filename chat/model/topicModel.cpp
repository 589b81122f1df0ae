/*
 * Maps the keys of a topic dictionary onto topicModel's fields, one key per field under the
 * field's own name.
 */
#include "chat/model/topicModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<topicModel>& topicModel::schema()
{
    // The function-local static builds the schema once, with thread-safe initialization on the
    // first call, and every later call returns the same object.
    static const auto s = platform::ModelSchema<topicModel>()
                              .property("remark", &topicModel::remark)
                              .property("status", &topicModel::status)
                              .property("topicSubType", &topicModel::topicSubType)
                              .property("topicQuestion", &topicModel::topicQuestion)
                              .property("lastUpdateTime", &topicModel::lastUpdateTime)
                              .property("topicId", &topicModel::topicId)
                              .property("topicAnswer", &topicModel::topicAnswer)
                              .property("createTime", &topicModel::createTime)
                              .property("topicType", &topicModel::topicType);
    return s;
}
