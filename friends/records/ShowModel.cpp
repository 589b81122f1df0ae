/*
 * Maps JSON objects onto ShowModel through a schema that ties each property name to one member;
 * fromJson builds a model with that schema.
 */
#include "friends/records/ShowModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<ShowModel>& ShowModel::schema()
{
    using M = ShowModel;
    // The schema is built once on first use and reused by every later call. Each JSON key matches
    // its member's name; "ranking" and "raking" are both listed, and each fills its own member.
    static const auto s = platform::ModelSchema<M>()
                              .property("click", &M::click)
                              .property("gender", &M::gender)
                              .property("hxKey", &M::hxKey)
                              .property("idStr", &M::idStr)
                              .property("img", &M::img)
                              .property("introduction", &M::introduction)
                              .property("occupation", &M::occupation)
                              .property("replyTimes", &M::replyTimes)
                              .property("signature", &M::signature)
                              .property("star", &M::star)
                              .property("title", &M::title)
                              .property("type", &M::type)
                              .property("url", &M::url)
                              .property("userImg", &M::userImg)
                              .property("userName", &M::userName)
                              .property("pomar", &M::pomar)
                              .property("message", &M::message)
                              .property("ranking", &M::ranking)
                              .property("raking", &M::raking);
    return s;
}

std::shared_ptr<ShowModel> ShowModel::fromJson(const platform::Json& object)
{
    // A null result is skipped by the recommendation screen's batch reader.
    return platform::modelFromJson<ShowModel>(object);
}
