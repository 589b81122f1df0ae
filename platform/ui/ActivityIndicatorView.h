/*
 * Declares a spinner view holding its style, an animating flag, a hide-while-stopped flag and an
 * optional colour override.
 */
#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace ui {

// WhiteLarge also selects the larger 37-point size; Gray draws gray spokes, the others white.
enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinner; hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    std::string className() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);
    std::optional<Color> color() const { return color_; }
    // An unset colour falls back to the style's colour in draw.
    void setColor(const Color& c) { color_ = c; }

    Size sizeThatFits(Size size) const override;
    std::string dumpDetails() const override { return animating_ ? "animating" : "stopped"; }
    void draw(platform::Canvas& canvas) override;

private:
    ActivityIndicatorStyle style_;
    bool animating_ = false;
    // True by default, so a new indicator stays hidden until startAnimating.
    bool hidesWhenStopped_ = true;
    std::optional<Color> color_;
};

}  // namespace ui
