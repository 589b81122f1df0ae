#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Clock.h"

class NSDate;

// Date formatters in the device's locale and time zone (ICU patterns:
// "yyyy-MM-dd HH:mm", "YYYYMMdd" with the week-based year, "ah:mm", "EEEE").
// Every call of the class operations makes a new formatter; nothing is cached.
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
    // Whether the device locale prefers a 12-hour clock: its preferred hour
    // format (the skeleton "j") contains the day-period field "a".
    static bool deviceUses12HourClock();

private:
    struct Impl;
    std::string format_;
    std::unique_ptr<Impl> impl_;
};
