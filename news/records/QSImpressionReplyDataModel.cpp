/*
 * Declares how one reply under an impression comment maps from JSON, and builds a reply from a
 * decoded dictionary.
 */
#include "news/records/QSImpressionReplyDataModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<QSImpressionReplyDataModel>& QSImpressionReplyDataModel::schema()
{
    using M = QSImpressionReplyDataModel;
    // Keys equal the property names; here impressCommentId and impressReplyId are text, while the
    // comment record holds impressCommentId as a number, so the two do not compare directly.
    static const auto s = platform::ModelSchema<M>()
                              .property("status", &M::status)
                              .property("content", &M::content)
                              .property("impressReplyId", &M::impressReplyId)
                              .property("toPomar", &M::toPomar)
                              .property("userName", &M::userName)
                              .property("toUserName", &M::toUserName)
                              .property("userImg", &M::userImg)
                              .property("toUserImg", &M::toUserImg)
                              .property("impressCommentId", &M::impressCommentId)
                              .property("createTime", &M::createTime)
                              .property("pomar", &M::pomar);
    return s;
}

std::shared_ptr<QSImpressionReplyDataModel> QSImpressionReplyDataModel::fromJson(const platform::Json& dictionary)
{
    // Hands the dictionary to the shared mapper along with this schema.
    return platform::modelFromJson<QSImpressionReplyDataModel>(dictionary);
}
