#include "circles/ForumNoticeViewController.h"

#include "foundation/TvHttpTool.h"
#include "foundation/TvReply.h"
#include "platform/core/Json.h"

void ForumNoticeViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Content below the bars, as every screen of this kind lays itself out.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    setTitle("消息通知");
    loadNotices();
}

const platform::Json& ForumNoticeViewController::notices() const
{
    static const platform::Json empty = platform::Json::array();
    return notices_ ? *notices_ : empty;
}

void ForumNoticeViewController::loadNotices()
{
    loading_ = true;
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kNoticesPath, platform::Json::object(),
        [weak](const platform::Json& reply) {
            auto self = std::static_pointer_cast<ForumNoticeViewController>(weak.lock());
            if (!self) {
                return;
            }
            self->loading_ = false;
            if (TvReply::isSuccess(reply) && reply.contains("data") &&
                reply["data"].is_array()) {
                self->notices_ = std::make_shared<platform::Json>(reply["data"]);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto self = std::static_pointer_cast<ForumNoticeViewController>(weak.lock())) {
                self->loading_ = false;
            }
        });
}
