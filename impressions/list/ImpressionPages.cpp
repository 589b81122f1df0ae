/*
 * Supplies the reply-reading rules of the impression lists in two fixed variants, and the hint for
 * an answer that brought no page.
 */
#include "impressions/list/ImpressionPages.h"

#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/requests/TvReply.h"
#include "impressions/records/QSImpressionFriendModel.h"
#include "platform/core/Json.h"

namespace impression_pages {

namespace {

PageRules<QSFriendInfoModelPtr> makeRules(bool judgesSuccess)
{
    return {
        .isSuccess =
            [judgesSuccess](const platform::Json& reply) {
                // Without judgesSuccess a reply counts on its "data" list alone, whatever
                // "success" says.
                return page_rules::hasList(reply) && (!judgesSuccess || TvReply::isSuccess(reply));
            },
        .rowsOf = page_rules::dataOf<QSImpressionFriendModel>,
        .idOf = [](const QSFriendInfoModelPtr& record) { return record ? record->impressEditId : std::string(); },
    };
}

}  // namespace

void hintWithoutPage(const PageAnswer& answer)
{
    std::string hint;
    if (answer.kind == PageAnswer::Kind::Refused) {
        // A refused answer reads "message" from its reply; other answers fall back to the error's
        // description.
        hint = TvReply::text(*answer.reply, "message").value_or("");
    } else if (answer.error) {
        hint = answer.error->description;
    }
    if (!hint.empty()) {
        showHint(hint);
    }
}

const PageRules<QSFriendInfoModelPtr>& rules(bool judgesSuccess)
{
    // Both are built once, so the returned references stay valid for the program's life.
    static const PageRules<QSFriendInfoModelPtr> judged = makeRules(true);
    static const PageRules<QSFriendInfoModelPtr> unjudged = makeRules(false);
    return judgesSuccess ? judged : unjudged;
}

}  // namespace impression_pages
