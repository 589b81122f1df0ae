/*
 * Holds one process-wide optional text under a mutex, and counts each set so readers can tell when
 * it changed.
 */
#include "platform/ui/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard()
{
    // Created once and never deleted, so the reference stays valid even while statics are
    // destroyed at exit.
    static Pasteboard* pasteboard = new Pasteboard();
    return *pasteboard;
}

std::optional<std::string> Pasteboard::string() const
{
    std::lock_guard lock(mutex_);
    return text_;
}

void Pasteboard::setString(const std::string& text)
{
    std::lock_guard lock(mutex_);
    text_ = text;
    // Counts every set, even one that stores the same text again.
    ++changes_;
}

int Pasteboard::changeCount() const
{
    std::lock_guard lock(mutex_);
    return changes_;
}

void Pasteboard::reset()
{
    std::lock_guard lock(mutex_);
    text_.reset();
    // Reset sets the change count back to 0 as well as clearing the text.
    changes_ = 0;
}

}  // namespace ui
