/*
 * NSDate holds seconds since 1970 in t_ and answers calendar questions and relative descriptions
 * through ICU calendars in the device's locale and time zone. Every "now" comes from the main run
 * loop's clock. Four per-thread caches hold the prototype calendar, today's bounds, a kept
 * calendar for reads and the digit check. Each cache is rebuilt when
 * NSDateFormatter::deviceSettingsGeneration changes, so each thread sees a locale or zone change
 * on its next call. Arithmetic in days, hours and minutes uses fixed second counts, while day
 * comparisons go through calendar fields.
 */
#include "foundation/text/NSDate.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numsys.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "foundation/text/Localized.h"
#include "foundation/text/NSDateFormatter.h"
#include "platform/core/RunLoop.h"

namespace {

// Fixed lengths, so adding kDay across a 23- or 25-hour day lands an hour off the same wall-clock
// time.
constexpr double kDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr double kMinute = 60.0;
constexpr double kWeek = 604800.0;

double nowSeconds()
{
    return platform::RunLoop::main().now();
}

// The device's calendar in the device's time zone, set to `t`: a copy of one
// made per thread (making a calendar looks up locale and zone data; copying
// one does not), made again when the device locale or time zone changes.
std::unique_ptr<icu::Calendar> calendarAt(double t)
{
    thread_local std::unique_ptr<icu::Calendar> prototype;
    thread_local uint64_t prototypeGeneration = 0;
    const uint64_t generation = NSDateFormatter::deviceSettingsGeneration();
    UErrorCode status = U_ZERO_ERROR;
    if (!prototype || prototypeGeneration != generation) {
        // Uses ICU's default calendar type, locale and zone; if making it fails, a Gregorian
        // calendar is used instead.
        prototype.reset(icu::Calendar::createInstance(status));
        if (U_FAILURE(status) || !prototype) {
            status = U_ZERO_ERROR;
            prototype = std::make_unique<icu::GregorianCalendar>(status);
        }
        prototypeGeneration = generation;
    }
    // A clone per call lets callers move the calendar (startOfDay, add, fieldDifference) without
    // touching the prototype. ICU counts time in milliseconds.
    std::unique_ptr<icu::Calendar> calendar(prototype->clone());
    calendar->setTime(t * 1000.0, status);
    return calendar;
}

std::unique_ptr<icu::Calendar> gregorianAt(double t)
{
    UErrorCode status = U_ZERO_ERROR;
    // Always Gregorian, whatever the device's calendar, and made anew on each call.
    auto calendar = std::make_unique<icu::GregorianCalendar>(status);
    calendar->setTime(t * 1000.0, status);
    return calendar;
}

int64_t field(const icu::Calendar& calendar, UCalendarDateFields f)
{
    UErrorCode status = U_ZERO_ERROR;
    return calendar.get(f, status);
}

// 00:00 of the calendar's day.
double startOfDay(icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    // Moves the given calendar itself to 00:00 of its day, so the original moment is lost from it.
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    return calendar.getTime(status) / 1000.0;
}

// Whole calendar days from the calendar's moment to `t`, truncated toward zero.
int64_t dayDifference(icu::Calendar& from, double t)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU's fieldDifference also advances `from` by the days it counted. A failure reads as 0
    // days.
    int32_t days = from.fieldDifference(t * 1000.0, UCAL_DATE, status);
    return U_FAILURE(status) ? 0 : days;
}

std::string formatted(const NSDate& date, const std::string& format)
{
    return NSDateFormatter::formattedDate(date, format);
}

// Today in the device's calendar: its start (00:00), its local Julian day and
// its year; kept per thread for the rest of the day (and the device's locale
// and time zone).
struct Today {
    // end starts at -1 so that the first call always builds the values.
    uint64_t generation = 0;
    double start = 0;
    double end = -1;
    int64_t julianDay = 0;
    int64_t year = 0;
};

const Today& today()
{
    thread_local Today today;
    const double now = nowSeconds();
    const uint64_t generation = NSDateFormatter::deviceSettingsGeneration();
    // Rebuilt when the settings changed or the clock left [start, end), which also covers the
    // clock being set back.
    if (today.generation != generation || now < today.start || now >= today.end) {
        auto calendar = calendarAt(now);
        today.julianDay = field(*calendar, UCAL_JULIAN_DAY);
        today.year = field(*calendar, UCAL_YEAR);
        today.start = startOfDay(*calendar);
        UErrorCode status = U_ZERO_ERROR;
        // The end is the next 00:00, found by adding a calendar day, so a 23- or 25-hour day is
        // covered exactly. If adding fails, end equals start and the next call rebuilds.
        calendar->add(UCAL_DATE, 1, status);
        today.end = U_FAILURE(status) ? today.start : calendar->getTime(status) / 1000.0;
        today.generation = generation;
    }
    return today;
}

// The device's calendar set to `t`, kept per thread for callers that only
// read fields (no copy made): valid until the next call on the same thread.
icu::Calendar& keptCalendarAt(double t)
{
    thread_local std::unique_ptr<icu::Calendar> kept;
    thread_local uint64_t keptGeneration = 0;
    const uint64_t generation = NSDateFormatter::deviceSettingsGeneration();
    // Made once per settings generation and afterwards only moved with setTime. The returned
    // reference is the same object on every call of the thread.
    if (!kept || keptGeneration != generation) {
        kept = calendarAt(t);
        keptGeneration = generation;
    }
    UErrorCode status = U_ZERO_ERROR;
    kept->setTime(t * 1000.0, status);
    return *kept;
}

// Whether the device's calendar is the Gregorian one and its locale writes
// Latin digits (asked again when the locale or time zone changes): then the
// numeric patterns of the time rows are written from the calendar's fields,
// which ICU's formatter would give digit for digit at several times the cost.
bool plainDigits(icu::Calendar& calendar)
{
    // UINT64_MAX makes the first call ask. The answer depends on the calendar passed on that call
    // and is kept until the generation changes.
    thread_local uint64_t askedGeneration = UINT64_MAX;
    thread_local bool plain = false;
    const uint64_t generation = NSDateFormatter::deviceSettingsGeneration();
    if (askedGeneration != generation) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(NSDateFormatter::deviceLocale().c_str());
        std::unique_ptr<icu::NumberingSystem> numbers(icu::NumberingSystem::createInstance(locale, status));
        plain = U_SUCCESS(status) && numbers && !numbers->isAlgorithmic() &&
                std::strcmp(numbers->getName(), "latn") == 0 && std::strcmp(calendar.getType(), "gregorian") == 0;
        askedGeneration = generation;
    }
    return plain;
}

// The text of "HH:mm", "MM-dd HH:mm" or "yyyy-MM-dd HH:mm" from the
// calendar's fields in Latin digits; nothing for another pattern.
std::optional<std::string> numericTime(icu::Calendar& calendar, const std::string& format)
{
    // Year, month and day are read only when a pattern needs them, so "HH:mm" reads just hour and
    // minute. UCAL_MONTH counts from 0, so 9:05 on 7 March gives "03-07 09:05".
    const auto year = [&] { return static_cast<int>(field(calendar, UCAL_YEAR)); };
    const auto month = [&] { return static_cast<int>(field(calendar, UCAL_MONTH) + 1); };
    const auto day = [&] { return static_cast<int>(field(calendar, UCAL_DATE)); };
    const auto hour = static_cast<int>(field(calendar, UCAL_HOUR_OF_DAY));
    const auto minute = static_cast<int>(field(calendar, UCAL_MINUTE));
    char text[48];
    int length = -1;
    if (format == "HH:mm") {
        length = std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    } else if (format == "MM-dd HH:mm") {
        length = std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", month(), day(), hour, minute);
    } else if (format == "yyyy-MM-dd HH:mm") {
        length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year(), month(), day(), hour, minute);
    }
    // Any other format leaves length at -1 and gives no value.
    if (length < 0 || length >= static_cast<int>(sizeof text)) {
        return std::nullopt;
    }
    return std::string(text, static_cast<size_t>(length));
}

int64_t truncatedQuotient(double seconds, double unit)
{
    // Truncates toward zero: -90 seconds in minutes gives -1, not -2.
    return static_cast<int64_t>(std::trunc(seconds / unit));
}

}  // namespace

NSDate NSDate::date()
{
    return NSDate(nowSeconds());
}

platform::TimeInterval NSDate::timeIntervalSinceNow() const
{
    return t_ - nowSeconds();
}

NSDate NSDate::dateWithTimeIntervalInMilliSecondSince1970(double timestamp)
{
    // Values above 1.4e11 are taken as milliseconds and others as seconds. 1.4e11 ms falls in
    // 1974, while 1.4e11 s is thousands of years ahead, so 1700000000000 and 1700000000 give the
    // same date.
    if (timestamp > 140000000000.0) {
        return NSDate(timestamp / 1000.0);
    }
    return NSDate(timestamp);
}

std::string NSDate::formattedTimeFromTimeInterval(int64_t timestamp)
{
    return dateWithTimeIntervalInMilliSecondSince1970(static_cast<double>(timestamp)).formattedTime();
}

std::string NSDate::formattedTime() const
{
    // Today, yesterday or another day by the calendar day of the receiver:
    // local Julian days, so a changed clock hour between the two days counts
    // for nothing.
    const Today& now = today();
    // today() does not touch the kept calendar, so this reference stays set to t_ for the rest of
    // the method.
    icu::Calendar& calendar = keptCalendarAt(t_);
    const int64_t dayOffset = field(calendar, UCAL_JULIAN_DAY) - now.julianDay;

    std::string format;
    // On a 24-hour clock, today shows the time alone and yesterday a localized format. Any other
    // day, even in another year, shows month, day and time.
    if (!NSDateFormatter::deviceUses12HourClock()) {
        if (dayOffset == 0) {
            format = "HH:mm";
        } else if (dayOffset == -1) {
            format = Localized("NSDateCategory.text8");
        } else {
            format = "MM-dd HH:mm";
        }
    } else if (dayOffset == 0) {
        // Hour bands on the 12-hour clock are 0 to 6, 7 to 11, 12 to 17 and 18 to 23, each with
        // its own localized format.
        const int64_t hourOfDay = field(calendar, UCAL_HOUR_OF_DAY);
        if (hourOfDay <= 6) {
            format = Localized("NSDateCategory.text9");
        } else if (hourOfDay <= 11) {
            format = Localized("NSDateCategory.text10");
        } else if (hourOfDay <= 17) {
            format = Localized("NSDateCategory.text11");
        } else {
            format = Localized("NSDateCategory.text12");
        }
    } else if (dayOffset == -1) {
        format = Localized("NSDateCategory.text13");
    } else if (field(calendar, UCAL_YEAR) == now.year) {
        format = "MM-dd HH:mm";
    } else {
        format = "yyyy-MM-dd HH:mm";
    }
    // The fast path only succeeds for the three numeric patterns. A localized format gives nothing
    // from numericTime and goes to the formatter.
    if (plainDigits(calendar)) {
        if (auto text = numericTime(calendar, format)) {
            return *text;
        }
    }
    return formatted(*this, format);
}

std::string NSDate::timeIntervalDescription() const
{
    double t = timeIntervalSinceNow();
    // Thresholds in seconds before now are a minute, an hour, a day, 30 days and 365 days. A
    // future date has t above -60 and gives text1. For 90 minutes ago, t = -5400, which gives
    // text3 with 1.5.
    if (t > -60) {
        return Localized("NSDateCategory.text1");
    }
    if (t > -3600) {
        return formatWithDouble(Localized("NSDateCategory.text2"), -t / 60);
    }
    if (t > -86400) {
        return formatWithDouble(Localized("NSDateCategory.text3"), -t / 3600);
    }
    if (t > -2592000) {
        return formatWithDouble(Localized("NSDateCategory.text4"), -t / 86400);
    }
    if (t > -31536000) {
        // Between 30 and 365 days ago, the localized text is a date format rather than a count.
        return formatted(*this, Localized("NSDateCategory.text5"));
    }
    return formatWithDouble(Localized("NSDateCategory.text6"), -t / 31536000);
}

namespace {

// Today's start minus the receiver's day start, in seconds, through the
// "yyyy-MM-dd" texts of both days.
std::optional<double> dayTextDistance(const NSDate& receiver, const std::string& receiverDay, const std::string& today)
{
    // Both day texts are parsed back with one formatter, so the difference is between two
    // midnights. The callers count only an exact 86400 seconds as yesterday.
    auto dayFormatter = NSDateFormatter::dateFormatterWithFormat("yyyy-MM-dd");
    auto a = dayFormatter.dateFromString(today);
    auto b = dayFormatter.dateFromString(receiverDay);
    if (!a || !b) {
        return std::nullopt;
    }
    return a->timeIntervalSince1970() - b->timeIntervalSince1970();
}

}  // namespace

std::string NSDate::minuteDescription() const
{
    std::string receiverDay = formatted(*this, "yyyy-MM-dd");
    std::string today = formatted(NSDate::date(), "yyyy-MM-dd");
    if (receiverDay == today) {
        return formatted(*this, "ah:mm");
    }
    // A later day gives a negative distance, which is also below kWeek, so it takes the weekday
    // form. A failed parse falls through to the full date.
    auto d = dayTextDistance(*this, receiverDay, today);
    if (d && *d == kDay) {
        return formatWithText(Localized("NSDateCategory.text7"), formatted(*this, "ah:mm"));
    }
    if (d && *d < kWeek) {
        return formatted(*this, "EEEE ah:mm");
    }
    return formatted(*this, "yyyy-MM-dd ah:mm");
}

std::string NSDate::formattedDateDescription() const
{
    // Seconds ago, truncated. Under a minute (future dates included) gives text1, under an hour
    // gives minutes, and under six hours gives whole hours, so 7200 to 10799 seconds give 2.
    int64_t s = static_cast<int64_t>(std::trunc(-timeIntervalSinceNow()));
    if (s <= 59) {
        return Localized("NSDateCategory.text1");
    }
    if (s <= 3599) {
        return formatWithInteger(Localized("NSDateCategory.text2"), s / 60);
    }
    if (s <= 21599) {
        return formatWithInteger(Localized("NSDateCategory.text3"), s / 3600);
    }
    // Six hours or more ago gives the same-day form, yesterday's form, or the full date and time.
    std::string receiverDay = formatted(*this, "yyyy-MM-dd");
    std::string today = formatted(NSDate::date(), "yyyy-MM-dd");
    if (receiverDay == today) {
        return formatWithText(Localized("NSDateCategory.text14"), formatted(*this, "HH:mm"));
    }
    auto d = dayTextDistance(*this, receiverDay, today);
    if (d && *d == kDay) {
        return formatWithText(Localized("NSDateCategory.text7"), formatted(*this, "HH:mm"));
    }
    return formatted(*this, "yyyy-MM-dd HH:mm");
}

// Fixed-length steps from the run loop's clock or from t_, as kDay describes.
NSDate NSDate::dateWithDaysFromNow(int64_t days) { return NSDate(nowSeconds() + days * kDay); }
NSDate NSDate::dateWithDaysBeforeNow(int64_t days) { return NSDate(nowSeconds() - days * kDay); }
NSDate NSDate::dateTomorrow() { return dateWithDaysFromNow(1); }
NSDate NSDate::dateYesterday() { return dateWithDaysBeforeNow(1); }
NSDate NSDate::dateWithHoursFromNow(int64_t hours) { return NSDate(nowSeconds() + hours * kHour); }
NSDate NSDate::dateWithHoursBeforeNow(int64_t hours) { return NSDate(nowSeconds() - hours * kHour); }
NSDate NSDate::dateWithMinutesFromNow(int64_t minutes) { return NSDate(nowSeconds() + minutes * kMinute); }
NSDate NSDate::dateWithMinutesBeforeNow(int64_t minutes) { return NSDate(nowSeconds() - minutes * kMinute); }
NSDate NSDate::dateByAddingDays(int64_t days) const { return NSDate(t_ + days * kDay); }
NSDate NSDate::dateBySubtractingDays(int64_t days) const { return NSDate(t_ - days * kDay); }
NSDate NSDate::dateByAddingHours(int64_t hours) const { return NSDate(t_ + hours * kHour); }
NSDate NSDate::dateBySubtractingHours(int64_t hours) const { return NSDate(t_ - hours * kHour); }
NSDate NSDate::dateByAddingMinutes(int64_t minutes) const { return NSDate(t_ + minutes * kMinute); }
NSDate NSDate::dateBySubtractingMinutes(int64_t minutes) const { return NSDate(t_ - minutes * kMinute); }

NSDate NSDate::dateAtStartOfDay() const
{
    // 00:00 of the receiver's day in the device's calendar and zone.
    auto calendar = calendarAt(t_);
    return NSDate(startOfDay(*calendar));
}

bool NSDate::isEqualToDateIgnoringTime(const NSDate& other) const
{
    // Compares year, month and day of month in the device's calendar, using one calendar copy per
    // date.
    auto a = calendarAt(t_);
    auto b = calendarAt(other.t_);
    return field(*a, UCAL_YEAR) == field(*b, UCAL_YEAR) && field(*a, UCAL_MONTH) == field(*b, UCAL_MONTH) &&
           field(*a, UCAL_DATE) == field(*b, UCAL_DATE);
}

bool NSDate::isToday() const { return isEqualToDateIgnoringTime(date()); }
bool NSDate::isTomorrow() const { return isEqualToDateIgnoringTime(dateTomorrow()); }
bool NSDate::isYesterday() const { return isEqualToDateIgnoringTime(dateYesterday()); }

bool NSDate::isSameWeekAsDate(const NSDate& other) const
{
    // The week numbers must match and the dates must be less than seven days apart. The distance
    // check tells week 10 of one year from week 10 of another.
    if (week() != other.week()) {
        return false;
    }
    return std::fabs(t_ - other.t_) < kWeek;
}

bool NSDate::isThisWeek() const { return isSameWeekAsDate(date()); }
// Next and last week are judged against the moment seven days from now or seven days before it.
bool NSDate::isNextWeek() const { return isSameWeekAsDate(NSDate(nowSeconds() + kWeek)); }
bool NSDate::isLastWeek() const { return isSameWeekAsDate(NSDate(nowSeconds() - kWeek)); }

bool NSDate::isSameMonthAsDate(const NSDate& other) const
{
    return month() == other.month() && year() == other.year();
}

bool NSDate::isThisMonth() const { return isSameMonthAsDate(date()); }
bool NSDate::isSameYearAsDate(const NSDate& other) const { return year() == other.year(); }
bool NSDate::isThisYear() const { return isSameYearAsDate(date()); }
bool NSDate::isNextYear() const { return year() == date().year() + 1; }
bool NSDate::isLastYear() const { return year() == date().year() - 1; }
bool NSDate::isInFuture() const { return t_ > nowSeconds(); }
bool NSDate::isInPast() const { return t_ < nowSeconds(); }

bool NSDate::isTypicallyWeekend() const
{
    // ICU's DAY_OF_WEEK runs from 1 (Sunday) to 7 (Saturday), so the weekend is Saturday and
    // Sunday in every locale.
    int64_t w = weekday();
    return w == 1 || w == 7;
}

bool NSDate::isTypicallyWorkday() const { return !isTypicallyWeekend(); }

DateComponents NSDate::componentsWithOffsetFromDate(const NSDate& other) const
{
    DateComponents c;
    // The calendar starts at `other`, and each fieldDifference advances it by what it counted. The
    // fields therefore split the gap from `other` to the receiver from years down to seconds: 1
    // year and 2 months later gives year 1 and month 2.
    auto calendar = calendarAt(other.t_);
    UErrorCode status = U_ZERO_ERROR;
    UDate target = t_ * 1000.0;
    c.year = calendar->fieldDifference(target, UCAL_YEAR, status);
    c.month = calendar->fieldDifference(target, UCAL_MONTH, status);
    c.day = calendar->fieldDifference(target, UCAL_DATE, status);
    c.hour = calendar->fieldDifference(target, UCAL_HOUR_OF_DAY, status);
    c.minute = calendar->fieldDifference(target, UCAL_MINUTE, status);
    c.second = calendar->fieldDifference(target, UCAL_SECOND, status);
    return c;
}

// Fixed-length units, truncated toward zero by truncatedQuotient.
int64_t NSDate::minutesAfterDate(const NSDate& other) const { return truncatedQuotient(t_ - other.t_, kMinute); }
int64_t NSDate::hoursAfterDate(const NSDate& other) const { return truncatedQuotient(t_ - other.t_, kHour); }
int64_t NSDate::daysAfterDate(const NSDate& other) const { return truncatedQuotient(t_ - other.t_, kDay); }
int64_t NSDate::minutesBeforeDate(const NSDate& other) const { return truncatedQuotient(other.t_ - t_, kMinute); }
int64_t NSDate::hoursBeforeDate(const NSDate& other) const { return truncatedQuotient(other.t_ - t_, kHour); }
int64_t NSDate::daysBeforeDate(const NSDate& other) const { return truncatedQuotient(other.t_ - t_, kDay); }

int64_t NSDate::distanceInDaysToDate(const NSDate& other) const
{
    // Counts whole Gregorian calendar days, truncated toward zero, whatever the device's calendar.
    auto calendar = gregorianAt(t_);
    return dayDifference(*calendar, other.t_);
}

int64_t NSDate::nearestHour() const
{
    // Reads the clock, not the receiver. Taking the hour 30 minutes ahead rounds the current time
    // to the nearest hour, so 14:40 gives 15.
    return field(*calendarAt(nowSeconds() + 30 * kMinute), UCAL_HOUR_OF_DAY);
}

// Each getter clones a calendar to read one field. Month is moved to 1 to 12; the other fields are
// ICU's values as they are.
int64_t NSDate::hour() const { return field(*calendarAt(t_), UCAL_HOUR_OF_DAY); }
int64_t NSDate::minute() const { return field(*calendarAt(t_), UCAL_MINUTE); }
int64_t NSDate::seconds() const { return field(*calendarAt(t_), UCAL_SECOND); }
int64_t NSDate::day() const { return field(*calendarAt(t_), UCAL_DATE); }
int64_t NSDate::month() const { return field(*calendarAt(t_), UCAL_MONTH) + 1; }
int64_t NSDate::week() const { return field(*calendarAt(t_), UCAL_WEEK_OF_YEAR); }
int64_t NSDate::weekday() const { return field(*calendarAt(t_), UCAL_DAY_OF_WEEK); }
int64_t NSDate::nthWeekday() const { return field(*calendarAt(t_), UCAL_DAY_OF_WEEK_IN_MONTH); }
int64_t NSDate::year() const { return field(*calendarAt(t_), UCAL_YEAR); }
