/*
 * Converts a comment record to and from its service dictionary, and builds one from an impression
 * comment together with its replies. The schema binds JSON keys to fields, including the nested
 * reply list, and fromJson passes the dictionary to the generic mapper with that schema.
 * fromImpressionComment fills the news-style fields and converts each reply through
 * newsReplyMutualList::fromImpressionReply.
 */
#include "news/records/replyInnerModel.h"

#include "news/records/QSImpressionDataModel.h"
#include "platform/core/ModelMapper.h"

const platform::ModelSchema<replyInnerModel>& replyInnerModel::schema()
{
    using M = replyInnerModel;
    // Built once, on the first call, and shared by every later call. Only `ID` takes a key that
    // differs from its name, through the key table.
    static const auto s = platform::ModelSchema<M>()
                              .property("star", &M::star)
                              .property("img", &M::img)
                              .property("content", &M::content)
                              .property("newsReplyMutualList", &M::newsReplyMutualList)
                              .property("hxKey", &M::hxKey)
                              .property("ID", &M::ID)
                              .property("time", &M::time)
                              .property("headImg", &M::headImg)
                              .property("name", &M::name)
                              .property("pomar", &M::pomar)
                              .property("compereScore", &M::compereScore)
                              .property("eventScore", &M::eventScore)
                              .property("oecmtId", &M::oecmtId)
                              .property("userImg", &M::userImg)
                              .property("createTime", &M::createTime)
                              .property("oeyId", &M::oeyId)
                              .property("userName", &M::userName)
                              .keyTable({{"ID", "id"}});
    return s;
}

std::shared_ptr<replyInnerModel> replyInnerModel::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<replyInnerModel>(dictionary);
}

std::shared_ptr<replyInnerModel> replyInnerModel::fromImpressionComment(const QSImpressionDataModel& comment)
{
    // The author's image goes into both `img` and `headImg`. `star`, the scores and the
    // offline-event fields (`oecmtId`, `userImg`, `userName`, `createTime`, `oeyId`) keep their
    // defaults.
    auto out = std::make_shared<replyInnerModel>();
    out->img = comment.userImg;
    out->name = comment.userName;
    out->pomar = comment.pomar;
    out->content = comment.content;
    out->hxKey = comment.hxKey;
    out->ID = comment.impressCommentId;
    out->headImg = comment.userImg;
    out->time = comment.createTime;
    for (const auto& reply : comment.impressReplyList) {
        // Null reply pointers are skipped, so the list can be shorter than the source: three
        // entries with one null give two replies.
        if (reply) {
            out->newsReplyMutualList.push_back(newsReplyMutualList::fromImpressionReply(*reply));
        }
    }
    return out;
}
