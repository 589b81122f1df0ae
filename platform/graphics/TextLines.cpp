#include "platform/graphics/TextLines.h"

#include <algorithm>

#include "platform/graphics/TextEngine.h"

namespace platform {

namespace {

// Pieces laid out after a change reach this many average lines past it, so
// that the lines dropped at a cut piece's end still leave some to compare.
constexpr size_t kLinesAhead = 6;
// Lines at the end of a piece that stops inside the text are laid out again
// with what follows: the last is cut short, the ones before it may have
// taken a cut word for a short one.
constexpr size_t kUntrustedLines = 3;

bool paragraphSeparatorAt(const std::string& text, size_t at)
{
    if (at >= text.size()) {
        return true;
    }
    const char c = text[at];
    return c == '\n' || c == '\r' ||
           (static_cast<unsigned char>(c) == 0xE2 && text.compare(at, 3, "\xE2\x80\xA9") == 0);
}

}  // namespace

TextLines::~TextLines()
{
    if (layout_) {
        g_object_unref(static_cast<PangoLayout*>(layout_));
    }
    if (attributes_) {
        pango_attr_list_unref(static_cast<PangoAttrList*>(attributes_));
    }
}

void TextLines::reset()
{
    valid_ = false;
    dirty_ = false;
}

void TextLines::edited(size_t offset, size_t removed, size_t inserted)
{
    if (!valid_) {
        return;
    }
    if (offset > textSize_ || removed > textSize_ - offset) {
        valid_ = false;
        return;
    }
    textSize_ = textSize_ - removed + inserted;
    const size_t removedEnd = offset + removed;
    for (auto& line : lines_) {
        if (line.start < offset) {
            continue;
        }
        if (line.start >= removedEnd) {
            // Text that only moved: a line that started there still may.
            line.start = line.start - removed + inserted;
        } else {
            line.start = offset;
            line.stale = true;
        }
    }
    size_t end = offset + inserted;
    if (!dirty_) {
        dirtyBegin_ = offset;
        dirtyEnd_ = end;
        dirty_ = true;
        return;
    }
    dirtyEnd_ = dirtyEnd_ >= removedEnd ? dirtyEnd_ - removed + inserted : std::min(dirtyEnd_, offset);
    dirtyEnd_ = std::max(dirtyEnd_, end);
    dirtyBegin_ = std::min(dirtyBegin_, offset);
}

Size TextLines::size(const std::string& text, const Font& font, double width)
{
    update(text, font, width);
    return size_;
}

int TextLines::lineCount(const std::string& text, const Font& font, double width)
{
    update(text, font, width);
    return static_cast<int>(lines_.size());
}

void TextLines::update(const std::string& text, const Font& font, double width)
{
    if (text.empty()) {
        lines_.clear();
        size_ = {};
        valid_ = false;
        dirty_ = false;
        return;
    }
    const bool fromScratch = !valid_ || !(font_ == font) || width_ != width || text.size() != textSize_;
    if (!fromScratch && !dirty_) {
        return;
    }
    font_ = font;
    width_ = width;
    if (!layout_) {
        PangoLayout* layout = text_engine::newLayout();
        PangoAttrList* attributes = pango_attr_list_new();
        // Lines broken inside a word get no hyphen, as in every other layout.
        PangoAttribute* noHyphens = pango_attr_insert_hyphens_new(FALSE);
        noHyphens->start_index = PANGO_ATTR_INDEX_FROM_TEXT_BEGINNING;
        noHyphens->end_index = PANGO_ATTR_INDEX_TO_TEXT_END;
        pango_attr_list_insert(attributes, noHyphens);
        pango_layout_set_attributes(layout, attributes);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        layout_ = layout;
        attributes_ = attributes;
    }
    PangoLayout* layout = static_cast<PangoLayout*>(layout_);
    pango_layout_set_font_description(layout, text_engine::describe(font));
    pango_layout_set_width(layout, text_engine::isUnlimited(width) ? -1 : pango_units_from_double(width));

    const bool laid = fromScratch ? layoutWhole(text) : relayoutChanged(text);
    dirty_ = false;
    textSize_ = text.size();
    valid_ = laid;
    if (!laid) {
        // Not UTF-8: Pango mends such a text, so its lines cannot be kept by byte.
        lines_.clear();
        text_engine::LayoutRequest request;
        request.width = width;
        text_engine::Laid whole = text_engine::layoutPlain(text, font, 0, request);
        size_ = whole.size;
        lines_.resize(static_cast<size_t>(std::max(0, whole.lines)));
        return;
    }
    long long height = 0;
    int widest = 0;
    for (const auto& line : lines_) {
        height += line.height;
        widest = std::max(widest, line.width);
    }
    size_ = {pango_units_to_double(widest), pango_units_to_double(static_cast<int>(height))};
}

bool TextLines::layoutWhole(const std::string& text)
{
    lines_.clear();
    return layoutPiece(text, 0, text.size(), lines_);
}

bool TextLines::layoutPiece(const std::string& text, size_t from, size_t to, std::vector<Line>& out)
{
    const char* base = text.data() + from;
    const size_t length = to - from;
    if (!g_utf8_validate(base, static_cast<gssize>(length), nullptr)) {
        return false;
    }
    PangoLayout* layout = static_cast<PangoLayout*>(layout_);
    pango_layout_set_text(layout, base, static_cast<int>(length));
    int attributeCount = 0;
    const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(layout, &attributeCount);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    // Characters before `walked` bytes of the piece.
    size_t walked = 0;
    long characters = 0;
    do {
        const PangoLayoutLine* laidLine = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        Line line;
        line.start = from + static_cast<size_t>(laidLine->start_index);
        line.height = logical.height;
        line.width = logical.width;
        const size_t end = static_cast<size_t>(laidLine->start_index + laidLine->length);
        if (end < length && !paragraphSeparatorAt(text, from + end)) {
            characters += g_utf8_pointer_to_offset(base + walked, base + end);
            walked = end;
            line.midWord = characters < attributeCount && !attributes[characters].is_line_break;
        }
        out.push_back(line);
        ++laidOut_;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return true;
}

bool TextLines::relayoutChanged(const std::string& text)
{
    // The lines before the one the change begins in stay, but for the line
    // just before it (a word may move up to it or down from it) and any line
    // whose last word runs on into the next.
    auto touched = std::lower_bound(lines_.begin(), lines_.end(), dirtyBegin_,
                                    [](const Line& line, size_t at) { return line.start < at; });
    size_t first = static_cast<size_t>(touched - lines_.begin());
    first = first >= 2 ? first - 2 : 0;
    while (first > 0 && lines_[first - 1].midWord) {
        --first;
    }
    size_t from = first == 0 ? 0 : lines_[first].start;
    const size_t average = std::max<size_t>(32, textSize_ / std::max<size_t>(1, lines_.size()));

    std::vector<Line> fresh;
    size_t keepFrom = lines_.size();  // the first old line kept after the new ones
    size_t reach = kLinesAhead * average + 64;
    for (;;) {
        size_t to = from + (dirtyEnd_ > from ? dirtyEnd_ - from : 0) + reach;
        while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) {
            ++to;
        }
        const bool cut = to < text.size();
        if (!cut) {
            to = text.size();
        }
        std::vector<Line> piece;
        if (!layoutPiece(text, from, to, piece)) {
            return false;
        }
        size_t trusted = piece.size();
        if (cut) {
            if (piece.size() <= kUntrustedLines + 1) {
                reach *= 2;
                continue;
            }
            trusted = piece.size() - kUntrustedLines;
        }
        bool met = false;
        for (size_t i = 0; i < trusted && !met; ++i) {
            const Line& line = piece[i];
            if (line.start >= dirtyEnd_ && line.start > from) {
                // A new line that starts where an old one past the change did:
                // from there on the old lines are the new ones.
                auto same = std::lower_bound(lines_.begin() + static_cast<std::ptrdiff_t>(first) + 1, lines_.end(),
                                             line.start, [](const Line& old, size_t at) { return old.start < at; });
                while (same != lines_.end() && same->start == line.start && same->stale) {
                    ++same;
                }
                if (same != lines_.end() && same->start == line.start) {
                    keepFrom = static_cast<size_t>(same - lines_.begin());
                    met = true;
                    break;
                }
            }
            fresh.push_back(line);
        }
        if (met || !cut) {
            break;
        }
        from = piece[trusted].start;
        reach = kLinesAhead * average + 64;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                 lines_.begin() + static_cast<std::ptrdiff_t>(keepFrom));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(), fresh.end());
    return true;
}

}  // namespace platform
