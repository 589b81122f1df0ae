/*
 * Maps the impression-list reply envelope to QSImpressionFriendModel through a schema built once,
 * whose "data" key fills the list of impression records.
 */
#include "impressions/records/QSImpressionFriendModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<QSImpressionFriendModel>& QSImpressionFriendModel::schema()
{
    using M = QSImpressionFriendModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<QSImpressionFriendModel> QSImpressionFriendModel::fromJson(const platform::Json& reply)
{
    // ImpressionTableViewCell checks the reply's success itself before it reads data from this
    // envelope.
    return platform::modelFromJson<QSImpressionFriendModel>(reply);
}
