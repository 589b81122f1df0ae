#pragma once

// Internal to the chat screen's ChatViewController*.cpp files: the helpers
// more than one of them needs. Nothing else includes it.

#include <cstdint>

#include "platform/core/RunLoop.h"

namespace chat_screen {

// The main run loop's clock in milliseconds, as message timestamps count it.
inline int64_t nowMilliseconds()
{
    return static_cast<int64_t>(platform::RunLoop::main().now() * 1000.0);
}

}  // namespace chat_screen
