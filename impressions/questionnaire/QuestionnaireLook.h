#pragma once

#include "platform/graphics/Color.h"

// What the questionnaire's step views share in how they look.
namespace questionnaire_look {

// The white card's distance from the step view's left, right and top edges.
constexpr double kCardMargin = 20;
// The grey of a choice label while it still shows its placeholder.
inline const platform::Color kPlaceholderGrey = platform::Color::rgb(193, 193, 193);

}  // namespace questionnaire_look
