/*
 * Declares how a JSON user record maps onto UserData's fields and builds an instance from a
 * dictionary through that mapping.
 */
#include "profile/member/UserData.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<UserData>& UserData::schema()
{
    using M = UserData;
    // "labelsList" holds labelsListModel elements (the element type of the list).
    static const auto s = platform::ModelSchema<M>()
                              .property("gender", &M::gender)
                              .property("userName", &M::userName)
                              .property("img", &M::img)
                              .property("pomar", &M::pomar)
                              .property("is", &M::is)
                              .property("tel", &M::tel)
                              .property("HxKey", &M::HxKey)
                              .property("labelsList", &M::labelsList)
                              .property("occupation", &M::occupation)
                              .property("workDescript", &M::workDescript)
                              .property("birthday", &M::birthday)
                              .property("constellation", &M::constellation)
                              .property("attentionCount", &M::attentionCount)
                              .property("emotionStage", &M::emotionStage);
    return s;
}

std::shared_ptr<UserData> UserData::fromJson(const platform::Json& dictionary)
{
    // Only the keys listed in the schema are read into the record.
    return platform::modelFromJson<UserData>(dictionary);
}
