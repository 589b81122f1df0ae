/*
 * Declares how one impression comment maps from the service's JSON, nested replies included, and
 * builds a comment from a decoded dictionary.
 */
#include "news/records/QSImpressionDataModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<QSImpressionDataModel>& QSImpressionDataModel::schema()
{
    using M = QSImpressionDataModel;
    // Built once and shared by every call, with keys equal to the property names; impressReplyList
    // fills a list of reply records, and the two ids and createTime are numbers here.
    static const auto s = platform::ModelSchema<M>()
                              .property("remark", &M::remark)
                              .property("content", &M::content)
                              .property("userName", &M::userName)
                              .property("status", &M::status)
                              .property("hxKey", &M::hxKey)
                              .property("impressCommentId", &M::impressCommentId)
                              .property("userImg", &M::userImg)
                              .property("impressReplyList", &M::impressReplyList)
                              .property("impressEditId", &M::impressEditId)
                              .property("createTime", &M::createTime)
                              .property("pomar", &M::pomar);
    return s;
}

std::shared_ptr<QSImpressionDataModel> QSImpressionDataModel::fromJson(const platform::Json& dictionary)
{
    // The mapping itself belongs to the shared mapper; this call only supplies the type.
    return platform::modelFromJson<QSImpressionDataModel>(dictionary);
}
