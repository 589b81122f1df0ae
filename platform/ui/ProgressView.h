/*
 * Declares a non-interactive bar view whose progress and optional tint colours are read by draw.
 */
#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace ui {

// A bar filled to `progress` (0..1).
class ProgressView : public View {
public:
    explicit ProgressView(Rect frame = Rect());
    std::string className() const override { return "ProgressView"; }

    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);
    void setProgressTintColor(const Color& c) { progressTint_ = c; }
    void setTrackTintColor(const Color& c) { trackTint_ = c; }

    // Keeps the current width and asks for a height of 2.
    Size sizeThatFits(Size size) const override { return {bounds().width(), 2}; }
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

private:
    double progress_ = 0;
    // Unset tints fall back in draw: the track to a fixed gray and the fill to the view's tint
    // colour.
    std::optional<Color> progressTint_;
    std::optional<Color> trackTint_;
};

}  // namespace ui
