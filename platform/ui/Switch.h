/*
 * Declares the on/off control, which keeps a fixed 51×31 size. It holds the on state and optional
 * tints for the track and thumb; draw uses fixed colours for any tint left unset.
 */
#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace ui {

// An on/off switch; a tap flips it and sends value-changed.
class Switch : public Control {
public:
    explicit Switch(Rect frame = Rect());
    std::string className() const override { return "Switch"; }

    bool isOn() const { return on_; }
    // Setting the state here sends no value-changed, unlike a tap, and `animated` is ignored.
    void setOn(bool on, bool animated = false) { on_ = on; }
    std::optional<Color> onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& color) { onTint_ = color; }
    std::optional<Color> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(const Color& color) { thumbTint_ = color; }

    // The size asked for is ignored.
    Size sizeThatFits(Size size) const override { return {51, 31}; }
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

protected:
    void tappedInside(Point location) override;

private:
    bool on_ = false;
    std::optional<Color> onTint_;
    std::optional<Color> thumbTint_;
};

}  // namespace ui
