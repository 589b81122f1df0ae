/*
 * Maps a page-of-floors reply onto ForumFloorModel. The "data" array fills a vector of
 * FloorDataModel records, each decoded through that type's schema and its setters.
 */
#include "circles/records/ForumFloorModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<ForumFloorModel>& ForumFloorModel::schema()
{
    using M = ForumFloorModel;
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

// Hands the whole reply to the generic mapper. Nothing is checked here, so "success" and "code"
// are left for the caller to read.
std::shared_ptr<ForumFloorModel> ForumFloorModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<ForumFloorModel>(reply);
}
