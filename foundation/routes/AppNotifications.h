#pragma once

#include <any>

#include "platform/core/NotificationCenter.h"

// The names of the notifications that pass between the subsystems, or
// between several files of one, each spelled here once; the poster and every
// observer use these names.
namespace app_notifications {

// Posted with a bool object: true after a login, false after a logout.
inline constexpr const char* kLoginStateChange = "loginStateChange";
// Posted once a registration is through (the mascot's welcome waits for it).
inline constexpr const char* kRegisterSuccessful = "registerSuccessful";
// Posted when an impression application has been sent.
inline constexpr const char* kApplySubmitComplete = "applySubmitComplete";
// Posted with the chatter (a member number or a group id) whose history was cleared.
inline constexpr const char* kRemoveAllMessages = "RemoveAllMessages";
// Posted with the id of the group the member left.
inline constexpr const char* kExitGroup = "ExitGroup";
// Posted with true once the members followed were fetched again.
inline constexpr const char* kReloadFollowingUser = "reloadFollowingUser";
// Posted with the code of a confirmed WeChat authorisation.
inline constexpr const char* kWXLoginSuccess = "WXLoginSuccess";
// Posted when the settings screens are to close back to their root.
inline constexpr const char* kPopToRoot = "PopToRoot";
// Posted with the signed-in member's new gender ("1" or "2" as a number).
inline constexpr const char* kChangeLoginUserGender = "ChangeLoginUserGender";
// Posted with the code of the signed-in member's new emotional stage.
inline constexpr const char* kChangeLoginUserEmotionStage = "ChangeLoginUserEmotionStage";

inline void postLoginStateChange(bool state)
{
    platform::NotificationCenter::defaultCenter().post(kLoginStateChange, std::any(state));
}

}  // namespace app_notifications
