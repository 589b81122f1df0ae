/*
 * Maps a JSON reply onto ChatTopicModel through a single schema that binds the keys code, success,
 * data, message, height and width to the fields of the same names.
 */
#include "chat/model/ChatTopicModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<ChatTopicModel>& ChatTopicModel::schema()
{
    // A function-local static, built on the first call and shared by every later call.
    static const auto s = platform::ModelSchema<ChatTopicModel>()
                              .property("code", &ChatTopicModel::code)
                              .property("success", &ChatTopicModel::success)
                              .property("data", &ChatTopicModel::data)
                              .property("message", &ChatTopicModel::message)
                              .property("height", &ChatTopicModel::height)
                              .property("width", &ChatTopicModel::width);
    return s;
}

std::shared_ptr<ChatTopicModel> ChatTopicModel::fromReply(const platform::Json& reply)
{
    return platform::modelFromJson<ChatTopicModel>(reply);
}
