/*
 * Converts a reply record to and from its service dictionary, and builds one from an impression
 * reply. The schema binds each JSON key to the field of the same name, and fromJson hands the
 * dictionary to the generic mapper with that schema. fromImpressionReply copies fields one by one,
 * so impression replies end up in the same form as news replies.
 */
#include "news/records/newsReplyMutualList.h"

#include "news/records/QSImpressionReplyDataModel.h"
#include "platform/core/ModelMapper.h"

const platform::ModelSchema<newsReplyMutualList>& newsReplyMutualList::schema()
{
    using M = newsReplyMutualList;
    // Built once, on the first call, as a function-local static; every later call returns the same
    // schema. Each key is spelled like its field, so no key table is needed.
    static const auto s = platform::ModelSchema<M>()
                              .property("toUserName", &M::toUserName)
                              .property("newsReplyId", &M::newsReplyId)
                              .property("nrmId", &M::nrmId)
                              .property("content", &M::content)
                              .property("toUserImg", &M::toUserImg)
                              .property("userName", &M::userName)
                              .property("createTime", &M::createTime)
                              .property("toPomar", &M::toPomar)
                              .property("userImg", &M::userImg)
                              .property("fromPomar", &M::fromPomar)
                              .property("status", &M::status)
                              .property("pomar", &M::pomar)
                              .property("oecmtId", &M::oecmtId)
                              .property("oecmtrId", &M::oecmtrId);
    return s;
}

std::shared_ptr<newsReplyMutualList> newsReplyMutualList::fromJson(const platform::Json& dictionary)
{
    return platform::modelFromJson<newsReplyMutualList>(dictionary);
}

std::shared_ptr<newsReplyMutualList> newsReplyMutualList::fromImpressionReply(const QSImpressionReplyDataModel& reply)
{
    auto out = std::make_shared<newsReplyMutualList>();
    out->toUserName = reply.toUserName;
    out->toUserImg = reply.toUserImg;
    // Both id fields take the impression reply id, so code that reads either `newsReplyId` or
    // `nrmId` finds it.
    out->newsReplyId = reply.impressReplyId;
    out->nrmId = reply.impressReplyId;
    out->content = reply.content;
    out->userName = reply.userName;
    out->userImg = reply.userImg;
    // The replier's member number fills both `fromPomar` and `pomar`; `oecmtId` and `oecmtrId`
    // keep their empty defaults.
    out->fromPomar = reply.pomar;
    out->createTime = reply.createTime;
    out->toPomar = reply.toPomar;
    out->status = reply.status;
    out->pomar = reply.pomar;
    return out;
}
