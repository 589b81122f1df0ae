/*
 * Maps every topic-list reply onto ForumListModel. Each "data" element becomes a
 * ForumListDataModel, whose setters derive the row heights as the list is decoded.
 */
#include "circles/records/ForumListModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<ForumListModel>& ForumListModel::schema()
{
    static const auto s = platform::ModelSchema<ForumListModel>()
                              .property("code", &ForumListModel::code)
                              .property("success", &ForumListModel::success)
                              .property("message", &ForumListModel::message)
                              .property("data", &ForumListModel::data)
                              .property("height", &ForumListModel::height)
                              .property("width", &ForumListModel::width);
    return s;
}

// Returns the envelope as the mapper built it. Unlike ForumModel::fromJson, nothing is filled in
// when "data" is missing.
std::shared_ptr<ForumListModel> ForumListModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<ForumListModel>(reply);
}
