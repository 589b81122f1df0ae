/*
 * Declares a control that holds a date as seconds between optional bounds, together with a display
 * mode, a locale string and a minute interval. Changes made by program go through setDate, which
 * only clamps. userSetDate clamps the same way and also sends value-changed to the control's
 * handlers, so only that path wakes listeners.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/core/Clock.h"
#include "platform/ui/Control.h"

namespace ui {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

// Picks a date (seconds since 1970) within optional bounds.
class DatePicker : public Control {
public:
    explicit DatePicker(Rect frame = Rect());
    std::string className() const override { return "DatePicker"; }

    DatePickerMode datePickerMode() const { return mode_; }
    // Changing the mode does not request a redraw or layout.
    void setDatePickerMode(DatePickerMode mode) { mode_ = mode; }
    platform::TimeInterval date() const { return date_; }
    // Clamped to the bounds; sends nothing.
    void setDate(platform::TimeInterval date, bool animated = false);
    std::optional<platform::TimeInterval> minimumDate() const { return min_; }
    void setMinimumDate(std::optional<platform::TimeInterval> date);
    std::optional<platform::TimeInterval> maximumDate() const { return max_; }
    void setMaximumDate(std::optional<platform::TimeInterval> date);
    const std::string& locale() const { return locale_; }
    void setLocale(const std::string& locale) { locale_ = locale; }
    int minuteInterval() const { return minuteInterval_; }
    // Any value below 1, including zero and negatives, becomes 1.
    void setMinuteInterval(int minutes) { minuteInterval_ = std::max(1, minutes); }

    // Turns the wheels as a user does: clamps and sends value-changed.
    void userSetDate(platform::TimeInterval date);

    // Keeps the current width when it has one and otherwise uses 320. The height is always 216,
    // and the size passed in is not used.
    Size sizeThatFits(Size size) const override { return {bounds().width() > 0 ? bounds().width() : 320, 216}; }
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

private:
    std::string dateText() const;
    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    platform::TimeInterval date_ = 0;
    std::optional<platform::TimeInterval> min_;
    std::optional<platform::TimeInterval> max_;
    std::string locale_;
    int minuteInterval_ = 1;
};

}  // namespace ui
