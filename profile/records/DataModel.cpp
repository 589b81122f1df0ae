/*
 * Maps one label between its dictionary form and the model through a single property schema. The
 * four text fields are read and written under the same keys, while the selection flag, colour and
 * page are in neither direction.
 */
#include "profile/records/DataModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<DataModel>& DataModel::schema()
{
    using M = DataModel;
    // The schema is built on the first call and shared by every later one, since a function-local
    // static is initialised only once.
    static const auto s = platform::ModelSchema<M>()
                              .property("status", &M::status)
                              .property("createTime", &M::createTime)
                              .property("labelId", &M::labelId)
                              .property("labelName", &M::labelName);
    return s;
}

std::shared_ptr<DataModel> DataModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<DataModel>(dictionary);
}

platform::Json DataModel::toJson() const
{
    return schema().write(*this);
}
