/*
 * Runs a piece of work under setjmp, so a longjmp back from a C library reports failure.
 */
#include "platform/graphics/ErrorJump.h"

namespace platform::error_jump {

bool run(std::jmp_buf& jump, void (*work)(void*), void* context)
{
    if (setjmp(jump)) {
        return false;
    }
    work(context);
    return true;
}

}  // namespace platform::error_jump
