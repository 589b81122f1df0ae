/*
 * Maps the notice list reply's code, success, message and data onto ForumNoticeModel.
 * replyViewHeight has no key here, so JSON never fills it.
 */
#include "circles/notices/ForumNoticeModel.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<ForumNoticeModel>& ForumNoticeModel::schema()
{
    using M = ForumNoticeModel;
    // Built once, on the first call, and reused after that.
    static const auto s = platform::ModelSchema<M>()
                              .property("code", &M::code)
                              .property("success", &M::success)
                              .property("message", &M::message)
                              .property("data", &M::data);
    return s;
}

std::shared_ptr<ForumNoticeModel> ForumNoticeModel::fromJson(const platform::Json& reply)
{
    return platform::modelFromJson<ForumNoticeModel>(reply);
}
