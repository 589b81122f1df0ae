#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Clock.h"

class NSDate;

// Date formatters in the device's locale and time zone (ICU patterns:
// "yyyy-MM-dd HH:mm", "YYYYMMdd" with the week-based year, "ah:mm", "EEEE").
// Every call of the class operations makes a new formatter; `formattedDate`
// formats with one kept per thread and pattern instead.
class NSDateFormatter {
public:
    NSDateFormatter();
    ~NSDateFormatter();
    NSDateFormatter(NSDateFormatter&&) noexcept;
    NSDateFormatter& operator=(NSDateFormatter&&) noexcept;

    static NSDateFormatter dateFormatter();
    static NSDateFormatter dateFormatterWithFormat(const std::string& format);
    // "yyyy-MM-dd HH:mm:ss"
    static NSDateFormatter defaultDateFormatter();

    void setDateFormat(const std::string& format);
    const std::string& dateFormat() const { return format_; }
    std::string stringFromDate(const NSDate& date) const;
    // Nothing when the text does not match the format.
    std::optional<NSDate> dateFromString(const std::string& text) const;

    // The device's locale and time zone (the process defaults of ICU). The
    // runner and tests choose them; by default they come from the environment.
    static void setDeviceLocale(const std::string& localeName);
    static std::string deviceLocale();
    static void setDeviceTimeZone(const std::string& zoneId);
    // Counts the changes of the device locale and time zone: what is kept made
    // from them is made again when it moves.
    static uint64_t deviceSettingsGeneration();
    // `date` in `format`, as a formatter of that pattern gives it; the
    // formatters are kept per thread (a few patterns) and follow the device
    // locale and time zone.
    static std::string formattedDate(const NSDate& date, const std::string& format);
    // Whether the device locale prefers a 12-hour clock: its preferred hour
    // format (the skeleton "j") contains the day-period field "a".
    static bool deviceUses12HourClock();
    // Loads the device locale's calendar, names and number formats on a
    // thread of its own, so that the first formatter of the launch finds them
    // ready. Once per process.
    static void warmUp();

private:
    struct Impl;
    std::string format_;
    std::unique_ptr<Impl> impl_;
};
