/*
 * Maps a certification record's JSON to AuthenticationDataModel. schema pairs each JSON key with
 * the string field of the same name, and fromJson runs the shared mapper with that table.
 */
#include "profile/certification/AuthenticationDataModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<AuthenticationDataModel>& AuthenticationDataModel::schema()
{
    using M = AuthenticationDataModel;
    // There is no key table: every field reads the key of its own name, so autID comes from
    // "autID" and never from "id". The table is built once and reused.
    static const auto s = platform::ModelSchema<M>()
                              .property("autID", &M::autID)
                              .property("createTime", &M::createTime)
                              .property("lastUpdateTime", &M::lastUpdateTime)
                              .property("status", &M::status)
                              .property("remark", &M::remark)
                              .property("pomar", &M::pomar)
                              .property("realName", &M::realName)
                              .property("realNameUrl", &M::realNameUrl)
                              .property("job", &M::job)
                              .property("jobUrl", &M::jobUrl);
    return s;
}

std::shared_ptr<AuthenticationDataModel> AuthenticationDataModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<AuthenticationDataModel>(dictionary);
}
