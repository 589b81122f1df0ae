#pragma once

#include <memory>
#include <string>

namespace ui {

class Window;

// The process-wide settings of the popup sheets and alerts, which share the
// alert overlay window: prepared once at launch, changed by the screens that
// need other defaults.
class PopupOverlay {
public:
    // Creates and keeps the overlay window.
    static void prepare();
    static std::shared_ptr<Window> window();

    // A touch outside a popup's panel closes it (as its cancel button). Off by default.
    static void setHidesOnTouchOutside(bool hides);
    static bool hidesOnTouchOutside();
    // The cancel text of sheets ("取消") and the confirm text of alerts ("确定").
    static void setDefaultCancelText(const std::string& text);
    static std::string defaultCancelText();
    static void setDefaultConfirmText(const std::string& text);
    static std::string defaultConfirmText();

    // Back to the defaults (tests).
    static void reset();
};

}  // namespace ui
