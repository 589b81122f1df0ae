#pragma once

#include <functional>
#include <optional>
#include <string>

#include "impressions/questionnaire/RecommendModel.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"

// The strip of round avatars under a questionnaire step: one 65-point
// avatar every 75 points, each under a tinted button tagged with its
// position from 1.
namespace recommend_strip {

constexpr double kPitch = 75;
constexpr double kAvatarSize = 65;
constexpr double kCornerRadius = 32;
constexpr const char* kPlaceholder = "chatListCellHead";

// Empties the strip, then adds for each member an image view of its
// `userImg` (the placeholder while it loads) and over it a button whose
// touch-up inside runs `tapped`. The content is 75 points a member wide and
// as high as the strip.
void layout(ui::ScrollView& strip, const std::vector<RecommendModelPtr>& members,
            const std::function<void(ui::Control& button)>& tapped);

// The member number behind a strip button's tag (the member at tag - 1);
// nothing for a tag outside the list or a member sent without a number.
std::optional<std::string> pomarForTag(const std::vector<RecommendModelPtr>& members, int tag);

}  // namespace recommend_strip
