/*
 * Declares the banner window class. Its style fields (background colour, text colour, alignment
 * and font) are mirrored onto the window and its label by the setters. It also holds the tap
 * action and the pending hide timer.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include "platform/core/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

// The in-app banner for notices that arrive while the application runs: a
// 44-point window above the status bar that slides in, stays 3.5 seconds and
// slides out. A tap hides it and runs touchGes.
class WHCustomStatusBar : public ui::Window {
public:
    // Banner height in points. It is also how far above the screen the banner rests when hidden.
    static constexpr double kHeight = 44;
    // Durations in seconds: slide in, stay, slide out.
    static constexpr double kShowDuration = 0.4;
    static constexpr double kStayDuration = 3.5;
    static constexpr double kHideDuration = 1.0;

    // The only path that runs setUp.
    static std::shared_ptr<WHCustomStatusBar> create();
    WHCustomStatusBar();
    std::string className() const override { return "WHCustomStatusBar"; }

    void showStatusWithMessage(const std::string& message);
    void hideWindow();
    void tapClick();
    // Places the label over the status bar's height, centred in the banner. setUp calls it once.
    void createLabel();

    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const platform::Color& statusColor() const { return statusColor_; }
    void setStatusColor(const platform::Color& color);
    const platform::Color& textColor() const { return textColor_; }
    void setTextColor(const platform::Color& color);
    ui::TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(ui::TextAlignment alignment);
    const platform::Font& textFont() const { return textFont_; }
    void setTextFont(const platform::Font& font);
    // Run after a tap has started hiding the banner. It may be empty.
    const std::function<void()>& touchGes() const { return touchGes_; }
    void setTouchGes(std::function<void()> action) { touchGes_ = std::move(action); }

private:
    void setUp();
    std::shared_ptr<ui::Label> label_;
    platform::Color statusColor_;
    platform::Color textColor_;
    ui::TextAlignment textAlignment_{};
    platform::Font textFont_;
    std::function<void()> touchGes_;
    // The hide scheduled after a slide-in. It is empty when no hide is pending.
    platform::TimerPtr hideTimer_;
};
