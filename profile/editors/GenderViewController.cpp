/*
 * Supplies the gender hooks: the opener's block gets the tapped text, TvReply decides success, a
 * saved choice posts the row number and then closes, and a failure shows "网络故障".
 */
#include "profile/editors/GenderViewController.h"

#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

void GenderViewController::tellOpener(const std::string& text)
{
    if (block) {
        block(text);
    }
}

bool GenderViewController::isSaved(const platform::Json& reply) const
{
    return TvReply::isSuccess(reply);
}

void GenderViewController::announceAndClose(int row, int64_t)
{
    platform::NotificationCenter::defaultCenter().post(kNotification, int64_t(row));
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // Posted with zero delay, so the pop runs after this turn; a screen that is already gone is
    // skipped.
    platform::RunLoop::main().postDelayed(0, [weak] {
        if (auto self = std::static_pointer_cast<GenderViewController>(weak.lock())) {
            self->popSelf();
        }
    });
}

void GenderViewController::failed(const platform::HttpError&)
{
    showHint(*this, "网络故障");
}
