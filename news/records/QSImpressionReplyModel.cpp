/*
 * Maps the envelope of the impression comment list, whose data entries are impression comments
 * rather than common comment records.
 */
#include "news/records/QSImpressionReplyModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<QSImpressionReplyModel>& QSImpressionReplyModel::schema()
{
    using M = QSImpressionReplyModel;
    // Built once on the first call; the six keys match those of the other list envelopes.
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data)
                              .property("height", &M::height)
                              .property("width", &M::width);
    return s;
}

std::shared_ptr<QSImpressionReplyModel> QSImpressionReplyModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<QSImpressionReplyModel>(reply);
}
