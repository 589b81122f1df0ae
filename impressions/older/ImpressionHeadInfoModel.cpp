/*
 * Binds each member of an impression head to the JSON key of the same name, and builds the model
 * from a JSON object through that binding.
 */
#include "impressions/older/ImpressionHeadInfoModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<ImpressionHeadInfoModel>& ImpressionHeadInfoModel::schema()
{
    using M = ImpressionHeadInfoModel;
    // The function-local static is built once, on the first call, and every later call returns
    // that same schema.
    static const auto s = platform::ModelSchema<M>()
                              .property("pomar", &M::pomar)
                              .property("recommend", &M::recommend)
                              .property("impressEditId", &M::impressEditId)
                              .property("star", &M::star)
                              .property("click", &M::click)
                              .property("introduction", &M::introduction)
                              .property("img", &M::img)
                              .property("title", &M::title)
                              .property("replyTimes", &M::replyTimes)
                              .property("createTime", &M::createTime)
                              .property("remark", &M::remark)
                              .property("url", &M::url)
                              .property("impressType", &M::impressType)
                              .property("source", &M::source)
                              .property("reporter", &M::reporter)
                              .property("status", &M::status)
                              .property("content", &M::content);
    // Returning a reference is sound because the static outlives every caller.
    return s;
}

std::shared_ptr<ImpressionHeadInfoModel> ImpressionHeadInfoModel::fromJson(const platform::Json& dictionary)
{
    // The conversion itself belongs to the mapper; this only names the model type for it.
    return platform::modelFromJson<ImpressionHeadInfoModel>(dictionary);
}
