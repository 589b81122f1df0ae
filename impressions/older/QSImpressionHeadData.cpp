/*
 * Maps impression-head reply envelopes from JSON. schema binds each reply key to the field of the
 * same name, and fromJson hands the whole reply to the generic mapper together with that schema.
 */
#include "impressions/older/QSImpressionHeadData.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<QSImpressionHeadData>& QSImpressionHeadData::schema()
{
    using M = QSImpressionHeadData;
    // A function-local static, so the schema is built on the first call and reused by every later
    // one.
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("data", &M::data)
                              .property("message", &M::message)
                              .property("width", &M::width)
                              .property("height", &M::height);
    return s;
}

std::shared_ptr<QSImpressionHeadData> QSImpressionHeadData::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<QSImpressionHeadData>(reply);
}
