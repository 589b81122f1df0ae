#pragma once

#include <cstdint>

#include "platform/core/NotificationCenter.h"

// A notification's object read the way the screens read it: its integer
// value (numbers, booleans and texts holding a number); 0 for anything else
// or no object.
int64_t notificationIntValue(const platform::Notification& note);
