#pragma once

// Private to the graphics library: the C libraries' errors (libjpeg's,
// libpng's) jump back to where their work began.

#include <csetjmp>

namespace platform::error_jump {

// Runs `work` with `jump` set to land here: false when an error jumped back.
// The jump lands in this frame alone, which holds nothing that changes after
// setjmp; what the work reads and writes lives in its caller's frame, so no
// value is left indeterminate by the jump. The work itself keeps no object
// with a destructor alive across a library call (the jump would skip it).
bool run(std::jmp_buf& jump, void (*work)(void*), void* context);

// The same for a callable (a lambda that captures by reference).
template <class Work>
bool guarded(std::jmp_buf& jump, Work& work)
{
    return run(
        jump, [](void* context) { (*static_cast<Work*>(context))(); }, &work);
}

}  // namespace platform::error_jump
