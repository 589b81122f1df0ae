#pragma once

namespace home_notifications {

// Posted, with the new stage's code, when the signed-in user's emotional
// stage changes; the home screen and its header follow it.
inline constexpr const char* kStageNotification = "ChangeLoginUserEmotionStage";

}  // namespace home_notifications
