/*
 * Maps one JSON label entry onto labelsListModel through a schema built once, on first use.
 */
#include "profile/member/labelsListModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<labelsListModel>& labelsListModel::schema()
{
    using M = labelsListModel;
    // keyTable ties the field ID to the JSON key "id". The other five keys match their fields as
    // spelled.
    static const auto s = platform::ModelSchema<M>()
                              .property("createTime", &M::createTime)
                              .property("ID", &M::ID)
                              .property("labelId", &M::labelId)
                              .property("labelName", &M::labelName)
                              .property("status", &M::status)
                              .property("userId", &M::userId)
                              .keyTable({{"ID", "id"}});
    return s;
}

std::shared_ptr<labelsListModel> labelsListModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<labelsListModel>(dictionary);
}
