#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace ui {

// The system's general pasteboard, as far as text goes: what a copy puts
// there and a paste would take. One per process; tests read it back.
class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    // The text on the pasteboard, or nothing when it holds none.
    std::optional<std::string> string() const;
    void setString(const std::string& text);
    // How many times something was put there (tests).
    int changeCount() const;
    // Empty again (tests).
    void reset();

private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
    int changes_ = 0;
};

}  // namespace ui
