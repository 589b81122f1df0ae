/*
 * Keeps the picked date as a number of seconds, clamped into the optional minimum and maximum, and
 * draws it as one centred line of text formatted by the mode.
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <ctime>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Canvas.h"

namespace ui {

// An empty frame gets the default size of 320 by 216. The date starts at the main run loop's
// current time.
DatePicker::DatePicker(Rect frame) : Control(frame.isEmpty() ? Rect(0, 0, 320, 216) : frame)
{
    date_ = platform::RunLoop::main().now();
    setBackgroundColor(Color::white());
}

void DatePicker::setDate(platform::TimeInterval date, bool animated)
{
    // The minimum is applied before the maximum, so if the bounds cross, the maximum wins.
    if (min_) {
        date = std::max(date, *min_);
    }
    if (max_) {
        date = std::min(date, *max_);
    }
    date_ = date;
}

void DatePicker::setMinimumDate(std::optional<platform::TimeInterval> date)
{
    min_ = date;
    // Re-clamps the current date against the new bound; no event is sent.
    setDate(date_);
}

void DatePicker::setMaximumDate(std::optional<platform::TimeInterval> date)
{
    max_ = date;
    setDate(date_);
}

void DatePicker::userSetDate(platform::TimeInterval date)
{
    setDate(date);
    sendActionsForControlEvents(ControlEventValueChanged);
}

std::string DatePicker::dateText() const
{
    // Formats in local time. Date mode shows only the day, Time mode only hours and minutes, and
    // every other mode shows both.
    std::time_t t = std::time_t(date_);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    const char* fmt = mode_ == DatePickerMode::Date ? "%Y-%m-%d" : mode_ == DatePickerMode::Time ? "%H:%M" : "%Y-%m-%d %H:%M";
    std::strftime(buf, sizeof buf, fmt, &tm);
    return buf;
}

std::string DatePicker::dumpDetails() const
{
    return "date=" + dateText();
}

void DatePicker::draw(platform::Canvas& canvas)
{
    Rect b = bounds();
    canvas.drawText(dateText(), Rect(0, b.midY() - 12, b.width(), 24), platform::Font::systemFont(20), Color::black(),
                    platform::TextAlignment::Center);
}

}  // namespace ui
