#include "platform/graphics/TextMeasure.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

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

// Measured sizes by a key made of everything that shapes the layout.
class MeasureCache {
public:
    template <class Compute>
    Size get(const std::string& key, Compute compute)
    {
        {
            std::lock_guard lock(mutex_);
            auto found = map_.find(key);
            if (found != map_.end()) {
                hits_.fetch_add(1, std::memory_order_relaxed);
                return found->second;
            }
        }
        misses_.fetch_add(1, std::memory_order_relaxed);
        Size size = compute();
        std::lock_guard lock(mutex_);
        if (map_.size() >= kCapacity) {
            map_.clear();
        }
        map_.emplace(key, size);
        return size;
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        map_.clear();
        hits_ = 0;
        misses_ = 0;
    }

    TextMeasureStats stats() const { return {hits_.load(), misses_.load()}; }

private:
    static constexpr size_t kCapacity = 100000;
    std::mutex mutex_;
    std::unordered_map<std::string, Size> map_;
    std::atomic<long long> hits_{0};
    std::atomic<long long> misses_{0};
};

MeasureCache& cache()
{
    static MeasureCache instance;
    return instance;
}

void appendNumber(std::string& key, double value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    key.append(bytes, sizeof value);
}

void appendFont(std::string& key, const Font& font)
{
    key += font.name;
    key += '\x1f';
    appendNumber(key, font.size);
    key += font.bold ? 'B' : 'R';
}

std::string plainKey(char kind, const std::string& text, const Font& font, Size bound, LineBreakMode mode,
                     double spacing, int lines)
{
    std::string key;
    key.reserve(text.size() + font.name.size() + 48);
    key += kind;
    appendFont(key, font);
    appendNumber(key, bound.width);
    appendNumber(key, bound.height);
    appendNumber(key, spacing);
    key += static_cast<char>(mode);
    appendNumber(key, lines);
    key += text;
    return key;
}

std::string attributedKey(char kind, const AttributedString& text, Size bound, LineBreakMode mode, int lines)
{
    std::string key;
    key += kind;
    appendNumber(key, bound.width);
    appendNumber(key, bound.height);
    key += static_cast<char>(mode);
    appendNumber(key, lines);
    for (const TextRun& run : text.runs) {
        key += '\x1e';
        appendFont(key, run.font);
        appendNumber(key, run.lineSpacing);
        appendNumber(key, run.kern);
        if (run.image) {
            key += 'I';
            appendNumber(key, run.imageSize.width);
            appendNumber(key, run.imageSize.height);
        } else {
            key += run.text;
        }
    }
    return key;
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
    return cache().get(plainKey('m', text, font, maxSize, mode, lineSpacing, 0), [&] {
        LayoutRequest request;
        request.width = maxSize.width;
        request.height = maxSize.height;
        request.mode = mode;
        return text_engine::layoutPlain(text, font, lineSpacing, request).size;
    });
}

Size measureAttributed(const AttributedString& text, Size maxSize, LineBreakMode mode)
{
    if (text.empty()) {
        return {0, 0};
    }
    return cache().get(attributedKey('a', text, maxSize, mode, 0), [&] {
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
    Size size = cache().get(plainKey('f', text, font, {width, 0}, mode, lineSpacing, numberOfLines), [&] {
        LayoutRequest request;
        request.width = width;
        request.mode = mode;
        request.maxLines = numberOfLines;
        request.truncate = true;
        return text_engine::layoutPlain(text, font, lineSpacing, request).size;
    });
    return {ceilPoints(size.width), ceilPoints(size.height)};
}

Size sizeThatFitsAttributed(const AttributedString& text, Size fit, int numberOfLines, LineBreakMode mode)
{
    if (text.empty()) {
        return {0, 0};
    }
    double width = numberOfLines == 1 ? 0 : fit.width;
    Size size = cache().get(attributedKey('g', text, {width, 0}, mode, numberOfLines), [&] {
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

TextMeasureStats textMeasureStats()
{
    return cache().stats();
}

void clearTextMeasureCache()
{
    cache().clear();
}

}  // namespace platform
