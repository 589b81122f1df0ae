/*
 * Holds a UTF-8 text with text, link and image runs over UTF-16 ranges. On demand it flattens them
 * into an AttributedString whose runs line up one-to-one with pieces_, so a position from the text
 * engine can be traced back to a run and a UTF-16 index. Adding a run marks the flattened form and
 * the measured size stale. flatten rebuilds them lazily when a size, a hit test, the attributed
 * string or drawing needs them. Image pictures come from one process-wide cache keyed by name and
 * guarded by a mutex.
 */
#include "platform/graphics/RichTextContainer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextEngine.h"

namespace platform {

namespace {

// Each image piece takes this many bytes of the flattened text, the size of the object character
// the text engine puts in place of an image run, so byte offsets after an image stay aligned.
constexpr size_t kObjectBytes = 3;  // U+FFFC in UTF-8

struct ImageCache {
    std::mutex mutex;
    std::map<std::string, ImagePtr> images;
};

ImageCache& imageCache()
{
    // Allocated once and never destroyed, so the cache still exists during static destruction; the
    // function-local static is initialised only once, even when first calls race.
    static ImageCache* cache = new ImageCache();
    return *cache;
}

}  // namespace

RichTextRun RichTextRun::text(Utf16Span range, Font font)
{
    RichTextRun run;
    run.kind = Kind::Text;
    run.range = range;
    run.font = std::move(font);
    return run;
}

RichTextRun RichTextRun::link(Utf16Span range, std::any data, Color color, RichTextUnderlineStyle underline)
{
    RichTextRun run;
    run.kind = Kind::Link;
    run.range = range;
    run.data = std::move(data);
    run.color = color;
    run.underline = underline;
    return run;
}

RichTextRun RichTextRun::image(Utf16Span range, std::string name, Size size)
{
    RichTextRun run;
    run.kind = Kind::Image;
    run.range = range;
    run.imageName = std::move(name);
    // Negative sizes become 0.
    run.imageSize = {std::max(0.0, size.width), std::max(0.0, size.height)};
    return run;
}

RichTextContainer::RichTextContainer(std::string text, double width) : text_(std::move(text)), width_(width)
{
    // The byte offset of every UTF-16 index (both halves of a surrogate pair
    // map to the character's start; the last entry is the text's end). Bad
    // UTF-8 counts a byte as one unit, as the ICU conversion replaces it.
    byteOffsets_.reserve(text_.size() + 1);
    for (size_t i = 0; i < text_.size();) {
        auto c = static_cast<unsigned char>(text_[i]);
        // The lead byte picks the sequence length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and
        // 11110xxx 4, and anything else counts as 1. For "é" (C3 A9) one entry is pushed and i
        // advances by 2.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text counts its lead byte alone.
        if (i + length > text_.size()) {
            length = 1;
        }
        byteOffsets_.push_back(i);
        if (length == 4) {
            byteOffsets_.push_back(i);
        }
        i += length;
    }
    byteOffsets_.push_back(text_.size());
    // For "a😀" the offsets are {0,1,1,5}, so utf16Length_ is 3.
    utf16Length_ = byteOffsets_.size() - 1;
}

bool RichTextContainer::keep(RichTextRun& run)
{
    // With utf16Length_ 5, a range {3,10} becomes {3,2}, while {6,1} and {2,0} are dropped.
    // Capping the length at utf16Length_ before adding keeps a huge length from wrapping the sum.
    size_t start = std::min(run.range.location, utf16Length_);
    size_t end = std::min(run.range.location + std::min(run.range.length, utf16Length_), utf16Length_);
    if (run.range.location > utf16Length_ || end <= start) {
        return false;
    }
    run.range = {start, end - start};
    return true;
}

void RichTextContainer::addRun(RichTextRun run)
{
    if (!keep(run)) {
        return;
    }
    runs_.push_back(std::move(run));
    // Setting measuredWidth_ to -1 makes textSize measure again even at an unchanged width.
    dirty_ = true;
    measuredWidth_ = -1;
}

bool RichTextContainer::addTextRun(Utf16Span range, Font font)
{
    // Each add*Run helper reports whether keep accepted the run by comparing the run count before
    // and after.
    size_t before = runs_.size();
    addRun(RichTextRun::text(range, std::move(font)));
    return runs_.size() > before;
}

bool RichTextContainer::addLinkRun(Utf16Span range, std::any data, Color color, RichTextUnderlineStyle underline)
{
    size_t before = runs_.size();
    addRun(RichTextRun::link(range, std::move(data), color, underline));
    return runs_.size() > before;
}

bool RichTextContainer::addImageRun(Utf16Span range, const std::string& imageName, Size size)
{
    size_t before = runs_.size();
    addRun(RichTextRun::image(range, imageName, size));
    return runs_.size() > before;
}

void RichTextContainer::setTextWidth(double width)
{
    // The flattened text stays as it is; textSize notices the new width through measuredWidth_.
    width_ = width;
}

ImagePtr RichTextContainer::imageNamed(const std::string& name)
{
    ImageCache& cache = imageCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto found = cache.images.find(name);
    if (found != cache.images.end()) {
        return found->second;
    }
    ImagePtr image = name.empty() ? Image::placeholder(name) : Image::named(name);
    // Placeholders are cached too, so a name is resolved once until clearImageCache.
    cache.images.emplace(name, image);
    return image;
}

void RichTextContainer::clearImageCache()
{
    ImageCache& cache = imageCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.images.clear();
}

void RichTextContainer::flatten() const
{
    if (!dirty_) {
        return;
    }
    dirty_ = false;
    attributed_.runs.clear();
    pieces_.clear();
    // Every run edge, plus 0 and the text's end, becomes a cut, so each span between neighbouring
    // cuts has one fixed set of covering runs.
    std::set<size_t> cuts{0, utf16Length_};
    for (const RichTextRun& run : runs_) {
        cuts.insert(run.range.location);
        cuts.insert(run.range.end());
    }
    std::vector<size_t> bounds(cuts.begin(), cuts.end());
    size_t bytes = 0;
    int lastImage = -1;
    // In a text of 8, an image over [2,6) and a link over [4,8) give cuts {0,2,4,6,8}. [0,2) is
    // plain text, [2,4) and [4,6) both show the image and merge into one piece, and [6,8) is link
    // text.
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        size_t a = bounds[i], b = bounds[i + 1];
        int image = -1, textRun = -1, link = -1;
        // The earliest covering image run wins; for link and text runs the latest covering one
        // wins.
        for (int r = 0; r < int(runs_.size()); ++r) {
            const RichTextRun& run = runs_[size_t(r)];
            if (a < run.range.location || a >= run.range.end()) {
                continue;
            }
            if (run.kind == RichTextRun::Kind::Image) {
                if (image < 0) {
                    image = r;
                }
            } else if (run.kind == RichTextRun::Kind::Link) {
                link = r;
            } else {
                textRun = r;
            }
        }
        if (image >= 0) {
            if (image == lastImage && !pieces_.empty()) {
                pieces_.back().utf16End = b;  // the rest of the same picture's range
                continue;
            }
            lastImage = image;
            const RichTextRun& run = runs_[size_t(image)];
            // An image piece carries no text; the engine lays it out as one object character of
            // imageSize.
            TextRun piece;
            piece.font = font;
            piece.image = imageNamed(run.imageName);
            // The cache is keyed by name only, so a cached placeholder is swapped for one of this
            // run's size.
            if (piece.image && piece.image->isPlaceholder()) {
                piece.image = Image::placeholder(run.imageName, run.imageSize);
            }
            piece.imageSize = run.imageSize;
            piece.lineSpacing = lineSpacing;
            attributed_.runs.push_back(std::move(piece));
            // Each piece is pushed right after its attributed run, so pieces_[k] describes
            // attributed_.runs[k]; merging extends a piece without pushing a run.
            pieces_.push_back({a, b, bytes, bytes + kObjectBytes, image});
            bytes += kObjectBytes;
            continue;
        }
        // A text span ends an image's spans, so the same image appearing again after text gets a
        // new piece.
        lastImage = -1;
        TextRun piece;
        // A bound inside a surrogate pair maps to the character's start byte.
        piece.text = text_.substr(byteOffsets_[a], byteOffsets_[b] - byteOffsets_[a]);
        piece.font = textRun >= 0 ? runs_[size_t(textRun)].font : font;
        piece.color = link >= 0 ? runs_[size_t(link)].color : textColor;
        piece.underline = link >= 0 && runs_[size_t(link)].underline == RichTextUnderlineStyle::Single;
        piece.kern = characterSpacing;
        piece.lineSpacing = lineSpacing;
        size_t length = piece.text.size();
        attributed_.runs.push_back(std::move(piece));
        // For text pieces the recorded run is the covering link, so runAtPoint reports links but
        // never plain text runs.
        pieces_.push_back({a, b, bytes, bytes + length, link});
        bytes += length;
    }
}

const AttributedString& RichTextContainer::attributedString() const
{
    flatten();
    return attributed_;
}

Size RichTextContainer::textSize() const
{
    if (!(width_ > 0) || utf16Length_ == 0) {
        return {0, 0};
    }
    // The cached size holds only if it was measured at this width and no run was added since;
    // dirty_ must be read before flatten clears it.
    if (measuredWidth_ == width_ && !dirty_) {
        return measured_;
    }
    flatten();
    Size size = measureAttributed(attributed_, {width_, kUnlimitedTextExtent}, lineBreakMode);
    // The small subtraction keeps floating-point overshoot from adding a point: 20.0000000001
    // gives 20, while 20.3 gives 21.
    measured_ = {std::ceil(size.width - 1e-9), std::ceil(size.height - 1e-9)};
    measuredWidth_ = width_;
    return measured_;
}

double RichTextContainer::textHeight() const
{
    return textSize().height;
}

std::optional<std::pair<int, int>> RichTextContainer::hit(Point point) const
{
    if (!(width_ > 0) || utf16Length_ == 0) {
        return std::nullopt;
    }
    flatten();
    text_engine::LayoutRequest request;
    request.width = width_;
    request.mode = lineBreakMode;
    request.alignment = textAlignment;
    // A fresh layout without colour attributes, since only line positions and indexes are needed.
    text_engine::Laid laid = text_engine::layoutAttributed(attributed_, request, false);
    PangoLayoutIter* iter = pango_layout_get_iter(laid.layout);
    std::optional<std::pair<int, int>> found;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double top = pango_units_to_double(logical.y);
        double bottom = pango_units_to_double(logical.y + logical.height);
        double left = pango_units_to_double(logical.x);
        double right = pango_units_to_double(logical.x + logical.width);
        // Lines are visited top to bottom, so a point above the current line lies above the first
        // line or in a gap between lines, and the search stops.
        if (point.y < top) {
            break;
        }
        if (point.y <= bottom && point.x >= left && point.x <= right) {
            int index = 0, trailing = 0;
            pango_layout_xy_to_index(laid.layout, pango_units_from_double(point.x),
                                     pango_units_from_double(std::clamp(point.y, top, bottom - 0.01)), &index, &trailing);
            found = std::make_pair(index, trailing);
            break;
        }
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return found;
}

const RichTextRun* RichTextContainer::runAtPoint(Point point) const
{
    auto at = hit(point);
    if (!at) {
        return nullptr;
    }
    // The engine's byte index is looked up in the piece whose flattened byte range contains it.
    for (const Piece& piece : pieces_) {
        if (size_t(at->first) >= piece.byteStart && size_t(at->first) < piece.byteEnd) {
            return piece.run >= 0 ? &runs_[size_t(piece.run)] : nullptr;
        }
    }
    return nullptr;
}

std::optional<size_t> RichTextContainer::characterIndexAtPoint(Point point) const
{
    auto at = hit(point);
    if (!at) {
        return std::nullopt;
    }
    auto byte = size_t(at->first);
    for (const Piece& piece : pieces_) {
        if (byte < piece.byteStart || byte >= piece.byteEnd) {
            continue;
        }
        bool image = piece.run >= 0 && runs_[size_t(piece.run)].kind == RichTextRun::Kind::Image;
        if (image) {
            // A point on the trailing side of an image reports the end of its range, otherwise its
            // start.
            return at->second > 0 ? piece.utf16End : piece.utf16Start;
        }
        // Count the UTF-16 units of the piece's text up to the byte (and past the
        // character when the point lies in its trailing half).
        const std::string& text = attributed_.runs[size_t(&piece - pieces_.data())].text;
        size_t within = byte - piece.byteStart;
        size_t units = 0;
        size_t i = 0;
        auto step = [&] {
            auto c = static_cast<unsigned char>(text[i]);
            size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            units += len == 4 ? 2 : 1;
            i += len;
        };
        // For a piece "a😀b" starting at UTF-16 index 10, byte 5 with trailing 0 steps over 'a' (1
        // unit) and the emoji (2 units), giving 13; trailing 1 also steps over 'b', giving 14.
        while (i < within && i < text.size()) {
            step();
        }
        for (int t = 0; t < at->second && i < text.size(); ++t) {
            step();
        }
        // The result never passes the piece's end.
        return std::min(piece.utf16Start + units, piece.utf16End);
    }
    return std::nullopt;
}

void RichTextContainer::draw(Canvas& canvas, const Rect& rect) const
{
    if (utf16Length_ == 0 || !(width_ > 0)) {
        return;
    }
    flatten();
    // Draws at width_ rather than the rect's width, with the rect's height raised to textHeight
    // when the rect is shorter.
    canvas.drawAttributed(attributed_, Rect(rect.x(), rect.y(), width_, std::max(rect.height(), textHeight())),
                          textAlignment, lineBreakMode, 0);
}

}  // namespace platform
