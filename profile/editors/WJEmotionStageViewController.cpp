/*
 * Fills in the stage screen's reply hooks: the opener hears the chosen text, a reply counts as
 * saved only when its "code" is 1, and success announces and closes.
 */
#include "profile/editors/WJEmotionStageViewController.h"

#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/NotificationCenter.h"

void WJEmotionStageViewController::tellOpener(const std::string& text)
{
    if (EmotionStageBlock) {
        EmotionStageBlock(text);
    }
}

bool WJEmotionStageViewController::isSaved(const platform::Json& reply) const
{
    return TvReply::intValue(reply, "code") == 1;
}

void WJEmotionStageViewController::announceAndClose(int, int64_t code)
{
    // The stage code is posted, and the row index is ignored.
    platform::NotificationCenter::defaultCenter().post(kNotification, code);
    popSelf();
}

void WJEmotionStageViewController::failed(const platform::HttpError& error)
{
    showHint(*this, error.description);
}
