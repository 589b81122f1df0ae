#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace platform {

class Image;

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

enum class TextAlignment { Left, Center, Right, Justified, Natural };

// A run of text with its own attributes. A run with an `image` is an inline
// picture: it takes `imageSize` in the line and its text is ignored.
struct TextRun {
    std::string text;
    Font font;
    Color color = Color::black();
    // Extra space between lines (points); the largest value of the runs applies to the whole text.
    double lineSpacing = 0;
    bool underline = false;
    bool strikethrough = false;
    // Extra space after each character (points).
    double kern = 0;
    std::optional<Color> background;
    std::shared_ptr<Image> image;
    Size imageSize;
};

struct AttributedString {
    std::vector<TextRun> runs;

    AttributedString() = default;
    explicit AttributedString(std::vector<TextRun> r) : runs(std::move(r)) {}
    AttributedString(const std::string& text, const Font& font, Color color = Color::black());

    AttributedString& append(TextRun run);
    // The runs' texts joined (an inline picture counts as U+FFFC).
    std::string text() const;
    bool empty() const;
    double lineSpacing() const;
};

// The largest finite single-precision value: "unlimited" for a measuring bound.
inline constexpr double kUnlimitedTextExtent = 3.40282346638528859811704183484516925e+38;

// Bounding size of `text` laid out in `font` within maxSize.width (0 or huge:
// one line per paragraph). Lines that do not fit in maxSize.height are left
// out (0 or huge: unlimited; at least one line counts). Unrounded. Empty text
// gives {0, 0}. Thread-safe and cached.
Size measureText(const std::string& text, const Font& font, Size maxSize,
                 LineBreakMode mode = LineBreakMode::WordWrap, double lineSpacing = 0);

Size measureAttributed(const AttributedString& text, Size maxSize, LineBreakMode mode = LineBreakMode::WordWrap);

// A label's size for `fit` (width 0 or huge: unlimited) with at most
// `numberOfLines` lines (0: unlimited). Rounded up to whole points, as labels
// report it; an empty text gives {0, 0}.
Size sizeThatFits(const std::string& text, const Font& font, Size fit, int numberOfLines,
                  LineBreakMode mode = LineBreakMode::TruncateTail, double lineSpacing = 0);

Size sizeThatFitsAttributed(const AttributedString& text, Size fit, int numberOfLines,
                            LineBreakMode mode = LineBreakMode::TruncateTail);

// Number of lines `text` takes at `width` (0 or huge: unlimited).
int lineCount(const std::string& text, const Font& font, double width, LineBreakMode mode = LineBreakMode::WordWrap);

// The byte offset into text.text() of the character under `point` for the
// text laid out at `width` (top-left at 0,0), or -1 when the point is outside
// the laid-out lines.
int characterIndexAtPoint(const AttributedString& text, double width, Point point,
                          LineBreakMode mode = LineBreakMode::WordWrap);

// Starts reading the font configuration and opening the faces on a thread of
// its own that gives way to the others, so that the first texts measured or
// drawn on any thread find them ready while the caller goes on with its
// launch. Once per process: later calls do nothing.
void warmUpText();

// Measuring statistics (for benchmarks and tests of the cache).
struct TextMeasureStats {
    long long hits = 0;
    long long misses = 0;
    size_t entries = 0;
    size_t bytes = 0;  // what the cached entries take, keys included
};
TextMeasureStats textMeasureStats();
void clearTextMeasureCache();
// The cache keeps the most recently used sizes within this many bytes.
inline constexpr size_t kDefaultTextMeasureCacheBytes = 64u << 20;
void setTextMeasureCacheBudget(size_t bytes);

}  // namespace platform
