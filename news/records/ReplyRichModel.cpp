/*
 * Maps the envelope of the news and review comment lists, whose data entries already come in the
 * common comment form.
 */
#include "news/records/ReplyRichModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<ReplyRichModel>& ReplyRichModel::schema()
{
    using M = ReplyRichModel;
    // Built once on the first call; keys equal the property names, so "data" fills the comment
    // list directly.
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("data", &M::data)
                              .property("message", &M::message)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<ReplyRichModel> ReplyRichModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<ReplyRichModel>(reply);
}
