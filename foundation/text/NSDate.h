#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Clock.h"

// Calendar components between two dates (`componentsWithOffsetFromDate`).
struct DateComponents {
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
    int64_t weekday = 0;
    int64_t weekdayOrdinal = 0;
    int64_t weekOfYear = 0;
};

// An absolute moment (seconds since 1970) with the date conversions, the
// relative display texts and the small arithmetic and comparisons of the
// program. "Now" is the main run loop's clock; the current calendar is the
// device's, in the device's time zone (see NSDateFormatter).
class NSDate {
public:
    constexpr NSDate() = default;
    constexpr explicit NSDate(platform::TimeInterval secondsSince1970) : t_(secondsSince1970) {}

    static NSDate date();  // now
    platform::TimeInterval timeIntervalSince1970() const { return t_; }
    platform::TimeInterval timeIntervalSinceNow() const;
    platform::TimeInterval timeIntervalSinceDate(const NSDate& other) const { return t_ - other.t_; }
    bool operator==(const NSDate& other) const { return t_ == other.t_; }

    // The service's timestamps: values above 1.4e11 are milliseconds, others seconds.
    static NSDate dateWithTimeIntervalInMilliSecondSince1970(double timestamp);
    static std::string formattedTimeFromTimeInterval(int64_t timestamp);
    double timeIntervalSince1970InMilliSecond() const { return t_ * 1000.0; }

    // Relative texts.
    std::string formattedTime() const;
    std::string timeIntervalDescription() const;
    std::string minuteDescription() const;
    std::string formattedDateDescription() const;

    // Arithmetic in fixed steps (a day is 86400 seconds, whatever the clock change).
    static NSDate dateWithDaysFromNow(int64_t days);
    static NSDate dateWithDaysBeforeNow(int64_t days);
    static NSDate dateTomorrow();
    static NSDate dateYesterday();
    static NSDate dateWithHoursFromNow(int64_t hours);
    static NSDate dateWithHoursBeforeNow(int64_t hours);
    static NSDate dateWithMinutesFromNow(int64_t minutes);
    static NSDate dateWithMinutesBeforeNow(int64_t minutes);
    NSDate dateByAddingDays(int64_t days) const;
    NSDate dateBySubtractingDays(int64_t days) const;
    NSDate dateByAddingHours(int64_t hours) const;
    NSDate dateBySubtractingHours(int64_t hours) const;
    NSDate dateByAddingMinutes(int64_t minutes) const;
    NSDate dateBySubtractingMinutes(int64_t minutes) const;
    NSDate dateAtStartOfDay() const;

    // Comparisons.
    bool isEqualToDateIgnoringTime(const NSDate& other) const;
    bool isToday() const;
    bool isTomorrow() const;
    bool isYesterday() const;
    bool isSameWeekAsDate(const NSDate& other) const;
    bool isThisWeek() const;
    bool isNextWeek() const;
    bool isLastWeek() const;
    bool isSameMonthAsDate(const NSDate& other) const;
    bool isThisMonth() const;
    bool isSameYearAsDate(const NSDate& other) const;
    bool isThisYear() const;
    bool isNextYear() const;
    bool isLastYear() const;
    bool isEarlierThanDate(const NSDate& other) const { return t_ < other.t_; }
    bool isLaterThanDate(const NSDate& other) const { return t_ > other.t_; }
    bool isInFuture() const;
    bool isInPast() const;
    bool isTypicallyWeekend() const;
    bool isTypicallyWorkday() const;

    // Differences.
    DateComponents componentsWithOffsetFromDate(const NSDate& other) const;
    int64_t minutesAfterDate(const NSDate& other) const;
    int64_t hoursAfterDate(const NSDate& other) const;
    int64_t daysAfterDate(const NSDate& other) const;
    int64_t minutesBeforeDate(const NSDate& other) const;
    int64_t hoursBeforeDate(const NSDate& other) const;
    int64_t daysBeforeDate(const NSDate& other) const;
    // Whole Gregorian calendar days from the receiver to the date.
    int64_t distanceInDaysToDate(const NSDate& other) const;

    // Components in the current calendar.
    int64_t nearestHour() const;
    int64_t hour() const;
    int64_t minute() const;
    int64_t seconds() const;
    int64_t day() const;
    int64_t month() const;
    int64_t week() const;
    int64_t weekday() const;
    int64_t nthWeekday() const;
    int64_t year() const;

private:
    platform::TimeInterval t_ = 0;
};
