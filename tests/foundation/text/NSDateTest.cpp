/*
 * Tests NSDate's relative and absolute date texts and its arithmetic, under a fixture whose clock,
 * locale and time zone the tests set. The local helper builds a moment by parsing a formatted
 * string through NSDateFormatter. Each test calls setDeviceLocale, setLocalTime or
 * setDeviceTimeZone before building its expectations. formattedTime picks among a time, yesterday,
 * month-day and full-date form by calendar day relative to now, and between 24- and 12-hour styles
 * by locale. The last test moves the clock and the zone between calls, to show that kept
 * formatters are refreshed.
 */
#include <gtest/gtest.h>

#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "foundation/account/TvTools.h"
#include "tests/foundation/FoundationTest.h"

namespace {

using foundation_testing::FoundationTest;

class NSDateTest : public FoundationTest {
protected:
    // A local moment in Asia/Shanghai (UTC+8, no clock changes).
    static NSDate local(int year, int month, int day, int hour, int minute, int second = 0)
    {
        auto formatter = NSDateFormatter::dateFormatterWithFormat("yyyy-MM-dd HH:mm:ss");
        char text[32];
        // The fixed-width fields fill 19 characters plus the terminator for four-digit years, well
        // inside the 32-byte buffer.
        snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
        return *formatter.dateFromString(text);
    }
};

struct TextCase {
    NSDate date;
    const char* text;
};

TEST_F(NSDateTest, FormattedTimeOnATwentyFourHourClockChoosesByCalendarDay)
{
    NSDateFormatter::setDeviceLocale("zh_CN");
    // The assertion confirms that the locale switch really selected a 24-hour clock before the
    // cases rely on it.
    ASSERT_FALSE(NSDateFormatter::deviceUses12HourClock());
    setLocalTime(2026, 6, 15, 10, 30);
    const TextCase cases[] = {
        {local(2026, 6, 15, 8, 5), "08:05"},
        {local(2026, 6, 15, 0, 0), "00:00"},
        {local(2026, 6, 15, 23, 59), "23:59"},
        {local(2026, 6, 14, 22, 0), "昨天 22:00"},
        {local(2026, 6, 14, 23, 30), "昨天 23:30"},  // yesterday, not a time of today
        {local(2026, 6, 14, 0, 0), "昨天 00:00"},
        {local(2026, 6, 16, 0, 30), "06-16 00:30"},  // tomorrow, not a time of today
        {local(2026, 6, 13, 23, 59), "06-13 23:59"},
        {local(2025, 6, 10, 12, 0), "06-10 12:00"},  // whatever the year
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date.formattedTime(), c.text);
    }
    // Timestamps of the service in milliseconds and seconds give the same text.
    int64_t seconds = static_cast<int64_t>(local(2026, 6, 14, 22, 0).timeIntervalSince1970());
    EXPECT_EQ(NSDate::formattedTimeFromTimeInterval(seconds * 1000), "昨天 22:00");
    EXPECT_EQ(TvTools::lastMessageTimeByCreateTime(seconds), "昨天 22:00");
}

TEST_F(NSDateTest, FormattedTimeOnATwelveHourClockNamesThePartOfTheDay)
{
    NSDateFormatter::setDeviceLocale("en_US");
    ASSERT_TRUE(NSDateFormatter::deviceUses12HourClock());
    setLocalTime(2026, 6, 15, 10, 30);
    // On a 12-hour clock, today's times carry a part-of-day word: 凌晨 up to 6:59, 上午 to 11:59, 下午
    // to 17:59, then 晚上. Other days keep the 24-hour month-day form, and a date in another year
    // also shows its year.
    const TextCase cases[] = {
        {local(2026, 6, 15, 0, 10), "凌晨 12:10"},
        {local(2026, 6, 15, 6, 59), "凌晨 6:59"},
        {local(2026, 6, 15, 7, 0), "上午 7:00"},
        {local(2026, 6, 15, 11, 59), "上午 11:59"},
        {local(2026, 6, 15, 12, 0), "下午 12:00"},
        {local(2026, 6, 15, 17, 59), "下午 5:59"},
        {local(2026, 6, 15, 18, 0), "晚上 6:00"},
        {local(2026, 6, 15, 23, 30), "晚上 11:30"},
        {local(2026, 6, 14, 23, 30), "昨天 PM 11:30"},
        {local(2026, 6, 16, 0, 30), "06-16 00:30"},
        {local(2026, 1, 2, 9, 0), "01-02 09:00"},
        {local(2025, 12, 31, 9, 0), "2025-12-31 09:00"},  // last year
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date.formattedTime(), c.text);
    }
}

TEST_F(NSDateTest, AgeTextsByDistanceFromNow)
{
    setLocalTime(2026, 6, 15, 10, 30);
    NSDate now = NSDate::date();
    // Each age uses the largest fitting unit with one decimal: 90 s is 1.5 minutes and 36 h is 1.5
    // days. The future and anything under a minute both give 刚刚. 40 days back gives a month-day
    // date, while 730 days gives 2.0 years.
    const TextCase ages[] = {
        {now.dateByAddingMinutes(5), "刚刚"},  // future
        {NSDate(now.timeIntervalSince1970() - 59), "刚刚"},
        {NSDate(now.timeIntervalSince1970() - 90), "1.5分钟前"},
        {now.dateBySubtractingHours(2), "2.0小时前"},
        {NSDate(now.timeIntervalSince1970() - 36 * 3600), "1.5天前"},
        {now.dateBySubtractingDays(40), "05月06日"},
        {now.dateBySubtractingDays(730), "2.0年前"},
    };
    for (const auto& c : ages) {
        EXPECT_EQ(c.date.timeIntervalDescription(), c.text);
    }

    // formattedDateDescription counts whole minutes (90 s gives 1.0). Further back it shows today
    // or yesterday with a time, then a full date.
    const TextCase described[] = {
        {NSDate(now.timeIntervalSince1970() - 59), "刚刚"},
        {NSDate(now.timeIntervalSince1970() - 90), "1.0分钟前"},  // whole minutes
        {now.dateBySubtractingHours(5), "5.0小时前"},
        {local(2026, 6, 15, 4, 0), "今天 04:00"},
        {local(2026, 6, 14, 9, 0), "昨天 09:00"},
        {local(2026, 6, 12, 9, 0), "2026-06-12 09:00"},
    };
    for (const auto& c : described) {
        EXPECT_EQ(c.date.formattedDateDescription(), c.text);
    }
    // Seven hours ago but on the previous calendar day.
    setLocalTime(2026, 6, 15, 6, 0);
    EXPECT_EQ(local(2026, 6, 14, 23, 0).formattedDateDescription(), "昨天 23:00");
}

TEST_F(NSDateTest, DayAndTimeTexts)
{
    setLocalTime(2026, 6, 15, 10, 30);  // a Monday
    // Loading the locale's data ahead (here while these texts are made) changes none of them.
    NSDateFormatter::warmUp();
    // minuteDescription names the weekday for dates a few days on either side of today. It falls
    // back to the full date further away.
    const TextCase cases[] = {
        {local(2026, 6, 15, 8, 5), "上午8:05"},
        {local(2026, 6, 14, 20, 0), "昨天 下午8:00"},
        {local(2026, 6, 11, 9, 0), "星期四 上午9:00"},
        {local(2026, 6, 17, 9, 0), "星期三 上午9:00"},  // days after today too
        {local(2026, 5, 1, 9, 0), "2026-05-01 上午9:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date.minuteDescription(), c.text);
    }
}

TEST_F(NSDateTest, TimestampsAboveTheThresholdAreMilliseconds)
{
    // Values above the threshold are divided by 1000. 1.4e11 is below it, so it is kept as seconds
    // and lands in the year 6406.
    EXPECT_EQ(NSDate::dateWithTimeIntervalInMilliSecondSince1970(1.4e11).timeIntervalSince1970(), 1.4e11);
    EXPECT_EQ(NSDate::dateWithTimeIntervalInMilliSecondSince1970(1.45e12).timeIntervalSince1970(), 1.45e9);
    EXPECT_EQ(NSDate::dateWithTimeIntervalInMilliSecondSince1970(1.45e9).timeIntervalSince1970(), 1.45e9);
    EXPECT_EQ(NSDate::dateWithTimeIntervalInMilliSecondSince1970(1.45e12).year(), 2015);
    EXPECT_EQ(NSDate(1.45e9).timeIntervalSince1970InMilliSecond(), 1.45e12);
    EXPECT_EQ(NSDate(1.4e11).year(), 6406);
}

TEST_F(NSDateTest, ComparisonsAndArithmetic)
{
    setLocalTime(2026, 6, 15, 10, 30);
    NSDate now = NSDate::date();
    EXPECT_TRUE(local(2026, 6, 15, 0, 0).isToday());
    EXPECT_TRUE(local(2026, 6, 16, 23, 0).isTomorrow());
    EXPECT_TRUE(local(2026, 6, 14, 0, 0).isYesterday());
    EXPECT_EQ(now.dateAtStartOfDay(), local(2026, 6, 15, 0, 0));
    // hoursAfterDate counts whole hours, so 23:59 is 23 hours after midnight.
    EXPECT_EQ(local(2026, 6, 15, 23, 59).hoursAfterDate(now.dateAtStartOfDay()), 23);
    EXPECT_EQ(local(2026, 6, 14, 23, 30).hoursAfterDate(now.dateAtStartOfDay()), 0);  // truncated toward zero
    EXPECT_EQ(now.dateAtStartOfDay().daysBeforeDate(local(2026, 6, 20, 1, 0)), 5);
    // distanceInDaysToDate counts whole 24-hour spans. These moments are 26 hours apart, which is
    // 1 day, though their calendar dates differ by 2.
    EXPECT_EQ(local(2026, 6, 15, 23, 0).distanceInDaysToDate(local(2026, 6, 17, 1, 0)), 1);
    EXPECT_TRUE(now.isThisYear());
    EXPECT_TRUE(local(2027, 1, 1, 0, 0).isNextYear());
    EXPECT_TRUE(now.dateByAddingMinutes(1).isInFuture());
    // With the clock at 10:30, the nearest hour rounds up to 11.
    EXPECT_EQ(NSDate::date().nearestHour(), 11);

    // Weekend by the Gregorian numbering whatever the locale's first weekday.
    for (const char* locale : {"en_US", "zh_CN", "de_DE"}) {
        NSDateFormatter::setDeviceLocale(locale);
        EXPECT_TRUE(local(2026, 6, 13, 12, 0).isTypicallyWeekend()) << locale;   // Saturday
        EXPECT_TRUE(local(2026, 6, 14, 12, 0).isTypicallyWeekend()) << locale;   // Sunday
        EXPECT_TRUE(local(2026, 6, 15, 12, 0).isTypicallyWorkday()) << locale;   // Monday
    }

    // A day is 86400 seconds across a clock change.
    NSDateFormatter::setDeviceTimeZone("Europe/Berlin");
    NSDate beforeChange = NSDate(1774699200.0);  // 2026-03-28 13:00 in Berlin
    EXPECT_EQ(beforeChange.hour(), 13);
    NSDate next = beforeChange.dateByAddingDays(1);
    EXPECT_EQ(next.timeIntervalSince1970() - beforeChange.timeIntervalSince1970(), 86400);
    // Adding exactly 86400 seconds across the clock change moves the wall-clock hour from 13 to
    // 14.
    EXPECT_EQ(next.hour(), 14);
}

// Formatters, calendars and today's midnight are kept between calls: they
// follow the clock past midnight and a change of the device's time zone.
TEST_F(NSDateTest, KeptFormattersFollowTheDayAndTheTimeZone)
{
    setLocalTime(2026, 6, 15, 23, 50);
    const NSDate moment = local(2026, 6, 15, 23, 0);
    EXPECT_EQ(moment.formattedTime(), "23:00");
    setLocalTime(2026, 6, 16, 0, 10);
    // Only the clock moved past midnight. The same moment must now read as yesterday, so the kept
    // midnight is worked out again.
    EXPECT_EQ(moment.formattedTime(), "昨天 23:00");
    // In UTC both moments fall on the 15th: 15:00 and 16:10.
    NSDateFormatter::setDeviceTimeZone("UTC");
    EXPECT_EQ(moment.formattedTime(), "15:00");
    EXPECT_EQ(moment.hour(), 15);
    NSDateFormatter::setDeviceTimeZone("Asia/Shanghai");
    // Back in Shanghai the text returns to yesterday, so the kept formatters follow the zone in
    // both directions.
    EXPECT_EQ(moment.formattedTime(), "昨天 23:00");
}

}  // namespace
