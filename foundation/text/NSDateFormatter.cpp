/*
 * Wraps ICU's SimpleDateFormat for formatting and strict parsing in the process-wide default
 * locale and time zone. Each NSDateFormatter owns one formatter through Impl, and each formatter
 * is built by makeFormatter. formattedDate instead keeps a small per-thread set of formatters,
 * which it drops whenever settingsGeneration has moved since they were made. The setters change
 * the ICU defaults under defaultsMutex, and the readers of those defaults take the same lock.
 * deviceUses12HourClock remembers its answer per locale name, because the pattern generator is
 * slow to make.
 */
#include "foundation/text/NSDateFormatter.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "foundation/text/NSDate.h"
#include "platform/core/DispatchQueue.h"

struct NSDateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> formatter;
};

namespace {

// Guards the ICU default locale and time zone while they are set or read to build a formatter or
// generator.
std::mutex& defaultsMutex()
{
    static std::mutex m;
    return m;
}

// Raised on each locale or time zone change. The per-thread formatters in formattedDate are
// compared against it.
std::atomic<uint64_t> settingsGeneration{0};

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const std::string& format)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::SimpleDateFormat> f;
    {
        // The new formatter copies the default locale and zone, so building it must not overlap a
        // setter.
        std::lock_guard lock(defaultsMutex());
        f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(format), icu::Locale::getDefault(),
                                                    status);
    }
    if (U_FAILURE(status)) {
        // A pattern ICU refuses formats nothing rather than failing the caller.
        status = U_ZERO_ERROR;
        f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), icu::Locale::getDefault(), status);
    }
    // Null only when even the empty pattern fails. Every caller then returns empty text or no
    // date.
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // Strict parsing, so dateFromString gives nothing for text that does not fit the pattern
    // instead of guessing.
    f->setLenient(false);
    return f;
}

}  // namespace

NSDateFormatter::NSDateFormatter() : impl_(std::make_unique<Impl>())
{
    impl_->formatter = makeFormatter("");
}

NSDateFormatter::~NSDateFormatter() = default;
NSDateFormatter::NSDateFormatter(NSDateFormatter&&) noexcept = default;
NSDateFormatter& NSDateFormatter::operator=(NSDateFormatter&&) noexcept = default;

NSDateFormatter NSDateFormatter::dateFormatter()
{
    return NSDateFormatter();
}

NSDateFormatter NSDateFormatter::dateFormatterWithFormat(const std::string& format)
{
    NSDateFormatter f;
    f.setDateFormat(format);
    return f;
}

NSDateFormatter NSDateFormatter::defaultDateFormatter()
{
    return dateFormatterWithFormat("yyyy-MM-dd HH:mm:ss");
}

void NSDateFormatter::setDateFormat(const std::string& format)
{
    format_ = format;
    impl_->formatter = makeFormatter(format);
}

std::string NSDateFormatter::stringFromDate(const NSDate& date) const
{
    if (!impl_->formatter) {
        return {};
    }
    icu::UnicodeString out;
    // ICU's UDate counts milliseconds, so 1.5 seconds becomes 1500.
    impl_->formatter->format(static_cast<UDate>(date.timeIntervalSince1970() * 1000.0), out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::optional<NSDate> NSDateFormatter::dateFromString(const std::string& text) const
{
    if (!impl_->formatter) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    UDate parsed = impl_->formatter->parse(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return NSDate(parsed / 1000.0);
}

void NSDateFormatter::setDeviceLocale(const std::string& localeName)
{
    std::lock_guard lock(defaultsMutex());
    UErrorCode status = U_ZERO_ERROR;
    // A locale name ICU does not know is not reported: the status is not checked.
    icu::Locale::setDefault(icu::Locale(localeName.c_str()), status);
    ++settingsGeneration;
}

std::string NSDateFormatter::deviceLocale()
{
    std::lock_guard lock(defaultsMutex());
    return icu::Locale::getDefault().getName();
}

void NSDateFormatter::setDeviceTimeZone(const std::string& zoneId)
{
    std::lock_guard lock(defaultsMutex());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));
    ++settingsGeneration;
}

uint64_t NSDateFormatter::deviceSettingsGeneration()
{
    return settingsGeneration.load();
}

void NSDateFormatter::warmUp()
{
    static std::once_flag once;
    // call_once keeps repeated calls from starting more than one background run. The formatted
    // text is thrown away; only the loading matters.
    std::call_once(once, [] {
        platform::runAhead("date warm-up",
                           [] { dateFormatterWithFormat("yyyyMMdd").stringFromDate(NSDate::date()); });
    });
}

std::string NSDateFormatter::formattedDate(const NSDate& date, const std::string& format)
{
    // Making an ICU formatter costs far more than formatting with it, and the
    // screens format many dates in few patterns (a chat page's time rows).
    struct Kept {
        std::string format;
        std::unique_ptr<icu::SimpleDateFormat> formatter;
    };
    // Each thread has its own list, so no lock is needed around it.
    thread_local std::vector<Kept> kept;
    thread_local uint64_t keptGeneration = 0;
    constexpr size_t kMostPatterns = 8;
    const uint64_t generation = settingsGeneration.load();
    if (generation != keptGeneration) {
        kept.clear();
        keptGeneration = generation;
    }
    auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.format == format; });
    if (it == kept.end()) {
        // The oldest entry made is dropped first, and a hit does not move an entry. So with eight
        // patterns kept, a ninth new pattern evicts the first one made, even if it was just used.
        if (kept.size() >= kMostPatterns) {
            kept.erase(kept.begin());
        }
        // A null formatter from a failing pattern is kept as well. That pattern then yields empty
        // text until it is evicted or the settings change.
        kept.push_back({format, makeFormatter(format)});
        it = kept.end() - 1;
    }
    if (!it->formatter) {
        return {};
    }
    icu::UnicodeString out;
    it->formatter->format(static_cast<UDate>(date.timeIntervalSince1970() * 1000.0), out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

namespace {

struct HourCycleCache {
    std::mutex mutex;
    std::string locale;
    bool twelveHour = false;
};

HourCycleCache& hourCycleCache()
{
    static HourCycleCache cache;
    return cache;
}

// Declared here so deviceUses12HourClock can call it before its definition below.
bool computeUses12HourClock();

}  // namespace

bool NSDateFormatter::deviceUses12HourClock()
{
    // The pattern generator is slow to make: remember the answer per locale.
    std::string locale = deviceLocale();
    auto& cache = hourCycleCache();
    {
        std::lock_guard lock(cache.mutex);
        // Keyed only by locale name, since the time zone does not affect the hour cycle.
        if (cache.locale == locale) {
            return cache.twelveHour;
        }
    }
    // Computed outside the cache lock so slow work does not block readers. Two threads may both
    // compute, and the last one to store wins with the same answer.
    bool twelveHour = computeUses12HourClock();
    std::lock_guard lock(cache.mutex);
    cache.locale = locale;
    cache.twelveHour = twelveHour;
    return twelveHour;
}

namespace {

bool computeUses12HourClock()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator;
    {
        std::lock_guard lock(defaultsMutex());
        generator.reset(icu::DateTimePatternGenerator::createInstance(icu::Locale::getDefault(), status));
    }
    if (U_FAILURE(status) || !generator) {
        return false;
    }
    // Example: "h:mm a" contains a day period and gives true, while "HH:mm" gives false.
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("j"), status);
    if (U_FAILURE(status)) {
        return false;
    }
    // Only the pattern letters count, not quoted literal text.
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            // A doubled quote, which is a literal apostrophe, toggles twice and leaves the state
            // unchanged.
            quoted = !quoted;
        } else if (!quoted && c == u'a') {
            return true;
        }
    }
    return false;
}

}  // namespace
