#pragma once

#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

// A value between a minimum and a maximum chosen by dragging the thumb.
class Slider : public Control {
public:
    explicit Slider(Rect frame = Rect());
    std::string className() const override { return "Slider"; }

    double value() const { return value_; }
    void setValue(double value, bool animated = false);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }
    void setMinimumTrackTintColor(const Color& c) { minTint_ = c; }
    void setMaximumTrackTintColor(const Color& c) { maxTint_ = c; }
    // The thumb's picture for a state (normal, or highlighted while dragged).
    void setThumbImage(platform::ImagePtr image, unsigned state = ControlStateNormal);
    platform::ImagePtr thumbImageForState(unsigned state) const;
    platform::ImagePtr currentThumbImage() const;

    // Where the track and the thumb are drawn; subclasses place them their own way.
    virtual Rect trackRectForBounds(Rect bounds) const;
    virtual Rect thumbRectForBounds(Rect bounds, Rect trackRect, double value) const;

    // Moves the thumb as a user drag does (sends value-changed).
    void userSetValue(double value);

    Size sizeThatFits(Size size) const override { return {bounds().width(), 31}; }
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

private:
    double valueAt(Point p) const;
    double value_ = 0;
    double min_ = 0;
    double max_ = 1;
    bool continuous_ = true;
    std::optional<Color> minTint_;
    std::optional<Color> maxTint_;
    platform::ImagePtr thumb_;
    platform::ImagePtr highlightedThumb_;
};

}  // namespace ui
