#pragma once

#include <optional>
#include <utility>

// A layout height that a record measures from its texts the first time a
// row asks for it, not when the texts are set: mapping a reply of many
// records measures nothing, and a list measures the rows it is about to show.
// The width it is measured at is taken when the texts are set, so the record
// measures for the screen it was made on.
class TvLazyHeight {
public:
    // The texts changed: the height is measured again, at `width`.
    void reset(double width)
    {
        width_ = width;
        height_.reset();
    }
    // A height known without measuring (no text takes no room).
    void set(double height) { height_ = height; }

    double width() const { return width_; }
    bool isMeasured() const { return height_.has_value(); }

    // The height when it has been measured, else `estimate` (measuring nothing).
    double valueOr(double estimate) const { return height_ ? *height_ : estimate; }

    // The height: `measure(width)` the first time, what it gave afterwards.
    template <class Measure>
    double get(Measure&& measure) const
    {
        if (!height_) {
            height_ = std::forward<Measure>(measure)(width_);
        }
        return *height_;
    }

private:
    double width_ = 0;
    mutable std::optional<double> height_;
};
