#include "platform/graphics/TextMeasure.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <vector>
#include <string_view>
#include <mutex>

#include "platform/graphics/TextEngine.h"

namespace platform {

using text_engine::isUnlimited;
using text_engine::LayoutRequest;

AttributedString::AttributedString(const std::string& text, const Font& font, Color color)
{
    TextRun run;
    run.text = text;
    run.font = font;
    run.color = color;
    runs.push_back(std::move(run));
}

AttributedString& AttributedString::append(TextRun run)
{
    runs.push_back(std::move(run));
    return *this;
}

std::string AttributedString::text() const
{
    std::string joined;
    for (const TextRun& run : runs) {
        joined += run.image ? std::string("\xEF\xBF\xBC") : run.text;
    }
    return joined;
}

bool AttributedString::empty() const
{
    for (const TextRun& run : runs) {
        if (run.image || !run.text.empty()) {
            return false;
        }
    }
    return true;
}

double AttributedString::lineSpacing() const
{
    double spacing = 0;
    for (const TextRun& run : runs) {
        spacing = std::max(spacing, run.lineSpacing);
    }
    return spacing;
}

namespace {

// The key of a measurement is everything that shapes the layout, walked by one
// routine into one of three sinks: a hash (every lookup), a comparison with a
// stored key (a hit), and the stored key itself (a miss). No key text is built
// to look a size up.
struct KeyHasher {
    uint64_t h = 0xcbf29ce484222325ULL;
    void mix(uint64_t v) { h = (h ^ v) * 0x100000001b3ULL; h ^= h >> 29; }
    void bytes(std::string_view text) { mix(std::hash<std::string_view>()(text)); mix(text.size()); }
    void number(double v) { uint64_t bits; std::memcpy(&bits, &v, sizeof bits); mix(bits); }
    void small(int v) { mix(static_cast<uint64_t>(static_cast<uint32_t>(v)) | 0x100000000ULL); }
};

struct KeyWriter {
    std::string& out;
    void bytes(std::string_view text) { small(static_cast<int>(text.size())); out.append(text); }
    void number(double v) { char raw[sizeof v]; std::memcpy(raw, &v, sizeof v); out.append(raw, sizeof v); }
    void small(int v) { char raw[sizeof v]; std::memcpy(raw, &v, sizeof v); out.append(raw, sizeof v); }
};

struct KeyMatcher {
    std::string_view stored;
    size_t at = 0;
    bool same = true;
    void take(const void* data, size_t size)
    {
        if (!same || stored.size() - at < size || std::memcmp(stored.data() + at, data, size) != 0) {
            same = false;
            return;
        }
        at += size;
    }
    void bytes(std::string_view text) { small(static_cast<int>(text.size())); take(text.data(), text.size()); }
    // Fixed-size parts are read into a value and compared as one (no call per part).
    template <class V>
    void fixed(V v)
    {
        V kept;
        if (!same || stored.size() - at < sizeof kept) {
            same = false;
            return;
        }
        std::memcpy(&kept, stored.data() + at, sizeof kept);
        same = std::memcmp(&kept, &v, sizeof v) == 0;
        at += sizeof kept;
    }
    void number(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        fixed(bits);
    }
    void small(int v) { fixed(v); }
    bool matched() const { return same && at == stored.size(); }
};

template <class Sink>
void walkFont(Sink& sink, const Font& font)
{
    sink.bytes(font.name);
    sink.number(font.size);
    sink.small(font.bold ? 1 : 0);
}

struct PlainKey {
    char kind;
    const std::string& text;
    const Font& font;
    Size bound;
    LineBreakMode mode;
    double spacing;
    int lines;

    template <class Sink>
    void walk(Sink& sink) const
    {
        sink.small(kind);
        walkFont(sink, font);
        sink.number(bound.width);
        sink.number(bound.height);
        sink.number(spacing);
        sink.small(static_cast<int>(mode));
        sink.small(lines);
        sink.bytes(text);
    }
};

struct AttributedKey {
    char kind;
    const AttributedString& text;
    Size bound;
    LineBreakMode mode;
    int lines;

    template <class Sink>
    void walk(Sink& sink) const
    {
        sink.small(kind);
        sink.number(bound.width);
        sink.number(bound.height);
        sink.small(static_cast<int>(mode));
        sink.small(lines);
        sink.small(static_cast<int>(text.runs.size()));
        for (const TextRun& run : text.runs) {
            walkFont(sink, run.font);
            sink.number(run.lineSpacing);
            sink.number(run.kern);
            if (run.image) {
                sink.small(1);
                sink.number(run.imageSize.width);
                sink.number(run.imageSize.height);
            } else {
                sink.small(0);
                sink.bytes(run.text);
            }
        }
    }
};

// A lock for a few dozen instructions at a time: cheaper than a mutex when,
// as almost always, one thread measures.
class SpinLock {
public:
    void lock()
    {
        while (flag_.test_and_set(std::memory_order_acquire)) {
            while (flag_.test(std::memory_order_relaxed)) {
            }
        }
    }
    void unlock() { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag flag_;
};

// Measured sizes, the least recently used going first once the entries pass a
// byte budget. The entries sit in one array, found through an open-addressed
// table of their indexes (no node per entry, no division per probe). A hit
// only stamps its entry with the time of use; when the budget is passed, the
// oldest quarter of the budget goes in one sweep. The lock covers the table
// only: measuring runs outside it.
class MeasureCache {
public:
    template <class Key, class Compute>
    Size get(const Key& key, Compute compute)
    {
        KeyHasher hasher;
        key.walk(hasher);
        const uint64_t hash = hasher.h;
        {
            std::lock_guard lock(mutex_);
            if (Entry* entry = find(hash)) {
                KeyMatcher matcher{entry->key};
                key.walk(matcher);
                if (matcher.matched()) {
                    entry->used = ++clock_;
                    ++hits_;
                    return entry->size;
                }
            }
            ++misses_;
        }
        Size size = compute();
        std::string stored;
        KeyWriter writer{stored};
        key.walk(writer);
        std::lock_guard lock(mutex_);
        if (Entry* entry = find(hash)) {  // measured meanwhile, or another key of the same hash
            bytes_ -= cost(*entry);
            *entry = Entry{hash, std::move(stored), size, ++clock_};
            bytes_ += cost(*entry);
        } else {
            entries_.push_back(Entry{hash, std::move(stored), size, ++clock_});
            bytes_ += cost(entries_.back());
            if (entries_.size() * 2 > slots_.size()) {
                reindex(std::max<size_t>(64, slots_.size() * 2));
            } else {
                place(entries_.size() - 1);
            }
        }
        if (bytes_ > budget_) {
            evictOldest();
        }
        return size;
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        entries_.clear();
        slots_.clear();
        bytes_ = 0;
        hits_ = 0;
        misses_ = 0;
    }

    void setBudget(size_t bytes)
    {
        std::lock_guard lock(mutex_);
        budget_ = bytes;
        if (bytes_ > budget_) {
            evictOldest();
        }
    }

    TextMeasureStats stats() const
    {
        std::lock_guard lock(mutex_);
        return {hits_, misses_, entries_.size(), bytes_};
    }

private:
    struct Entry {
        uint64_t hash = 0;
        std::string key;
        Size size;
        uint64_t used = 0;  // the clock at the last use
    };
    // The key's bytes and what an entry and its slots take besides.
    static size_t cost(const Entry& entry) { return entry.key.capacity() + sizeof(Entry) + 2 * sizeof(uint32_t); }

    Entry* find(uint64_t hash)
    {
        if (slots_.empty()) {
            return nullptr;
        }
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const uint32_t slot = slots_[at];
            if (slot == 0) {
                return nullptr;
            }
            if (entries_[slot - 1].hash == hash) {
                return &entries_[slot - 1];
            }
        }
    }

    void place(size_t index)
    {
        const size_t mask = slots_.size() - 1;
        size_t at = entries_[index].hash & mask;
        while (slots_[at] != 0) {
            at = (at + 1) & mask;
        }
        slots_[at] = static_cast<uint32_t>(index + 1);
    }

    void reindex(size_t slotCount)
    {
        slots_.assign(slotCount, 0);
        for (size_t i = 0; i < entries_.size(); ++i) {
            place(i);
        }
    }

    // Drops the least recently used entries until three quarters of the budget
    // are left (the newest entry always stays).
    void evictOldest()
    {
        const size_t target = budget_ - budget_ / 4;
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.used > b.used; });  // newest first
        size_t kept = 0, keptBytes = 0;
        while (kept < entries_.size() && (kept == 0 || keptBytes + cost(entries_[kept]) <= target)) {
            keptBytes += cost(entries_[kept]);
            ++kept;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
        bytes_ = keptBytes;
        size_t slotCount = 64;
        while (slotCount < entries_.size() * 2) {
            slotCount *= 2;
        }
        reindex(slotCount);
    }

    mutable SpinLock mutex_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // index + 1 into entries_; 0: free
    uint64_t clock_ = 0;
    size_t bytes_ = 0;
    size_t budget_ = kDefaultTextMeasureCacheBytes;
    long long hits_ = 0;
    long long misses_ = 0;
};

MeasureCache& cache()
{
    // Never freed: what goes at exit may still reach it.
    static auto* instance = new MeasureCache;
    return *instance;
}

double ceilPoints(double value)
{
    // Labels report whole points; a hair above a whole number is measuring noise.
    return std::ceil(value - 1e-6);
}

}  // namespace

Size measureText(const std::string& text, const Font& font, Size maxSize, LineBreakMode mode, double lineSpacing)
{
    if (text.empty()) {
        return {0, 0};
    }
    return cache().get(PlainKey{'m', text, font, maxSize, mode, lineSpacing, 0}, [&] {
        LayoutRequest request;
        request.width = maxSize.width;
        request.height = maxSize.height;
        request.mode = mode;
        return text_engine::measurePlain(text, font, lineSpacing, request);
    });
}

Size measureAttributed(const AttributedString& text, Size maxSize, LineBreakMode mode)
{
    if (text.empty()) {
        return {0, 0};
    }
    return cache().get(AttributedKey{'a', text, maxSize, mode, 0}, [&] {
        LayoutRequest request;
        request.width = maxSize.width;
        request.height = maxSize.height;
        request.mode = mode;
        return text_engine::layoutAttributed(text, request, false).size;
    });
}

Size sizeThatFits(const std::string& text, const Font& font, Size fit, int numberOfLines, LineBreakMode mode,
                  double lineSpacing)
{
    if (text.empty()) {
        return {0, 0};
    }
    // A one-line label reports its whole text's width whatever it is offered.
    double width = numberOfLines == 1 ? 0 : fit.width;
    Size size = cache().get(PlainKey{'f', text, font, {width, 0}, mode, lineSpacing, numberOfLines}, [&] {
        LayoutRequest request;
        request.width = width;
        request.mode = mode;
        request.maxLines = numberOfLines;
        request.truncate = true;
        return text_engine::measurePlain(text, font, lineSpacing, request);
    });
    return {ceilPoints(size.width), ceilPoints(size.height)};
}

Size sizeThatFitsAttributed(const AttributedString& text, Size fit, int numberOfLines, LineBreakMode mode)
{
    if (text.empty()) {
        return {0, 0};
    }
    double width = numberOfLines == 1 ? 0 : fit.width;
    Size size = cache().get(AttributedKey{'g', text, {width, 0}, mode, numberOfLines}, [&] {
        LayoutRequest request;
        request.width = width;
        request.mode = mode;
        request.maxLines = numberOfLines;
        request.truncate = true;
        return text_engine::layoutAttributed(text, request, false).size;
    });
    return {ceilPoints(size.width), ceilPoints(size.height)};
}

int lineCount(const std::string& text, const Font& font, double width, LineBreakMode mode)
{
    if (text.empty()) {
        return 0;
    }
    LayoutRequest request;
    request.width = width;
    request.mode = mode;
    return text_engine::layoutPlain(text, font, 0, request).lines;
}

int characterIndexAtPoint(const AttributedString& text, double width, Point point, LineBreakMode mode)
{
    if (text.empty()) {
        return -1;
    }
    LayoutRequest request;
    request.width = width;
    request.mode = mode;
    text_engine::Laid laid = text_engine::layoutAttributed(text, request, false);
    if (point.x < 0 || point.y < 0 || point.y >= laid.size.height) {
        return -1;
    }
    int index = 0, trailing = 0;
    bool inside = pango_layout_xy_to_index(laid.layout, pango_units_from_double(point.x),
                                           pango_units_from_double(point.y), &index, &trailing);
    return inside ? index : -1;
}

void warmUpText()
{
    text_engine::warmUp();
}

TextMeasureStats textMeasureStats()
{
    return cache().stats();
}

void clearTextMeasureCache()
{
    cache().clear();
}

void setTextMeasureCacheBudget(size_t bytes)
{
    cache().setBudget(bytes);
}

}  // namespace platform
