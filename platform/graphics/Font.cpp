/*
 * Builds Font values from names and sizes and measures ascent and descent once per distinct font.
 * It does this by laying out one CJK character through the text engine and reading the line's
 * extents. Results are kept in a process-wide map behind a mutex.
 */
#include "platform/graphics/Font.h"

#include <mutex>
#include <unordered_map>

#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextMeasure.h"

namespace platform {

Font Font::systemFont(double size)
{
    return Font{"System", size, false};
}

Font Font::boldSystemFont(double size)
{
    return Font{"System-Bold", size, true};
}

Font Font::named(const std::string& name, double size)
{
    // Matched as case-sensitive substrings, so 'Semibold' needs its own entry: it does not contain
    // 'Bold'.
    static const char* const kHeavy[] = {"Bold", "Heavy", "Black", "Semibold", "Medium"};
    bool bold = false;
    for (const char* word : kHeavy) {
        if (name.find(word) != std::string::npos) {
            bold = true;
            break;
        }
    }
    return Font{name, size, bold};
}

Font Font::withSize(double newSize) const
{
    Font font = *this;
    font.size = newSize;
    return font;
}

namespace {

struct Metrics {
    double ascent = 0;
    double descent = 0;
};

Metrics metricsOf(const Font& font)
{
    static std::mutex mutex;
    static std::unordered_map<Font, Metrics> known;
    {
        std::lock_guard lock(mutex);
        auto found = known.find(font);
        if (found != known.end()) {
            return found->second;
        }
    }
    // The metrics of a laid-out line, so they agree with measuring.
    text_engine::LayoutRequest request;
    text_engine::Laid laid = text_engine::layoutPlain("字", font, 0, request);
    Metrics metrics;
    PangoLayoutIter* iter = pango_layout_get_iter(laid.layout);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    double baseline = pango_units_to_double(pango_layout_iter_get_baseline(iter));
    pango_layout_iter_free(iter);
    // Ascent is the baseline less the line's top, and descent is the line's bottom less the
    // baseline, both turned from Pango units into points.
    metrics.ascent = baseline - pango_units_to_double(logical.y);
    metrics.descent = pango_units_to_double(logical.y + logical.height) - baseline;
    // The lock is not held during layout, so two threads may measure the same font; emplace keeps
    // whichever result was stored first.
    std::lock_guard lock(mutex);
    known.emplace(font, metrics);
    return metrics;
}

}  // namespace

double Font::lineHeight() const
{
    Metrics m = metricsOf(*this);
    return m.ascent + m.descent;
}

double Font::ascender() const
{
    return metricsOf(*this).ascent;
}

double Font::descender() const
{
    return metricsOf(*this).descent;
}

std::string Font::resolvedFamily()
{
    return text_engine::resolvedFamily("Noto Sans CJK SC");
}

std::size_t FontHash::operator()(const Font& font) const
{
    std::size_t h = std::hash<std::string>()(font.name);
    // Mixes the size hash into the name hash with a constant and shifts of h, then flips fixed
    // bits for bold.
    h ^= std::hash<double>()(font.size) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= font.bold ? 0x51ed27 : 0;
    return h;
}

}  // namespace platform
