/*
 * Sends a like for an item page and applies the answer to the button, the label and the record.
 * The button is made untouchable before the post. The success handler leaves it that way and plays
 * the bounce. Every other outcome makes the button touchable again and shows a hint. Any of the
 * button, label or record may be null.
 */
#include "news/ItemLikeRequest.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "news/ItemCounts.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"

std::shared_ptr<ui::LayerAnimation> ItemLikeRequest::likeAnimation()
{
    auto animation = std::make_shared<ui::LayerAnimation>();
    animation->kind = "keyframe";
    animation->keyPath = "transform.scale";
    animation->values = {1, 2, 1.5, 1};
    animation->keyTimes = {0, 0.5, 0.8, 1};
    animation->timingFunction = "linear";
    return animation;
}

void ItemLikeRequest::send(const std::shared_ptr<ui::ViewController>& page, const std::string& path,
                           const platform::Json& parameters, const std::shared_ptr<ui::Button>& starBtn,
                           const std::shared_ptr<ui::Label>& likeLabel, const newsDataModelPtr& model)
{
    if (starBtn) {
        starBtn->setUserInteractionEnabled(false);
    }
    TvHttpTool::requestPOSTWithURL(
        path, parameters,
        [page, starBtn, likeLabel, model](const platform::Json& reply) {
            // A reply that is not a JSON object is handled like a failed request.
            if (!reply.is_object()) {
                // Not the service's envelope: as good as no answer.
                if (starBtn) {
                    starBtn->setUserInteractionEnabled(true);
                }
                showHint("网络错误");
                return;
            }
            if (TvReply::isSuccess(reply)) {
                if (starBtn) {
                    starBtn->setImage(platform::Image::named("community_detail_like_selected"), ui::ControlStateNormal);
                    starBtn->layer().addAnimation(likeAnimation(), kAnimationKey);
                }
                showHint("点赞成功");
                if (model) {
                    // The record is raised before the label copies it; for example "7" becomes
                    // "8", and "" becomes "1".
                    model->star = ItemCounts::incremented(model->star);
                    if (likeLabel) {
                        likeLabel->setText(model->star);
                    }
                }
                // Returns without making the button touchable again.
                return;
            }
            if (starBtn) {
                starBtn->setUserInteractionEnabled(true);
            }
            showHint(TvReply::text(reply, "message").value_or(""));
        },
        [page, starBtn](const platform::HttpError&) {
            if (starBtn) {
                starBtn->setUserInteractionEnabled(true);
            }
            showHint("网络错误");
        });
}
