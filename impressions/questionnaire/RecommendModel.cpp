/*
 * Describes how a recommended member's JSON reply maps onto RecommendModel: each key fills the
 * field of the same name, and ModelMapper uses this description to build models.
 */
#include "impressions/questionnaire/RecommendModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<RecommendModel>& RecommendModel::schema()
{
    // The function-local static is built on the first call and shared by every later call, so all
    // mapping uses one schema.
    static const auto s = platform::ModelSchema<RecommendModel>()
                              .property("pomar", &RecommendModel::pomar)
                              .property("headImg", &RecommendModel::headImg)
                              .property("userName", &RecommendModel::userName)
                              .property("signature", &RecommendModel::signature)
                              .property("hxKey", &RecommendModel::hxKey)
                              .property("userImg", &RecommendModel::userImg)
                              .property("gender", &RecommendModel::gender);
    return s;
}
