#pragma once

// The "loginStateChange" notification: posted with a bool object (true after a
// login, false after a logout) and handled by the application and the tab bar.

#include <any>

#include "platform/core/NotificationCenter.h"

inline constexpr const char* kLoginStateChange = "loginStateChange";

inline void postLoginStateChange(bool state)
{
    platform::NotificationCenter::defaultCenter().post(kLoginStateChange, std::any(state));
}
