#pragma once

#include <memory>
#include <string>

#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// The like of an item page (the item detail page, the subject page). While
// the request is out the like button takes no touches, so a second tap
// sends no second like. A reply with "success" 1 turns the button to the
// liked picture with the "SHOW" bounce, keeps it from taking touches for the
// rest of the visit, shows "点赞成功" and raises the count on the label and in
// the record; any other reply shows its "message", a failed request
// "网络错误", and the button takes touches again.
class ItemLikeRequest {
public:
    static constexpr const char* kAnimationKey = "SHOW";

    // Posts `parameters` to `path`. The page is kept alive until the reply has been handled.
    static void send(const std::shared_ptr<ui::ViewController>& page, const std::string& path,
                     const platform::Json& parameters, const std::shared_ptr<ui::Button>& starBtn,
                     const std::shared_ptr<ui::Label>& likeLabel, const newsDataModelPtr& model);
    // The bounce: "transform.scale" through 1, 2, 1.5, 1 at 0, 0.5, 0.8, 1, linear, default duration.
    static std::shared_ptr<ui::LayerAnimation> likeAnimation();
};
