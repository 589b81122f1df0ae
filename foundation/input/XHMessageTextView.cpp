/*
 * Implements a text view that draws its placeholder over the normal drawing whenever it holds no
 * text. It shortens long placeholders to whole characters, using local UTF-8 and UTF-32
 * conversions for the trimming. It estimates line counts from UTF-16 length. A notification
 * observer and the text-set hook both trigger a redraw, so the placeholder appears or vanishes
 * with the text.
 */
#include "foundation/input/XHMessageTextView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/ui/Device.h"

namespace {

// Decodes UTF-8 by its lead byte into code points; a sequence cut short at the end of the string
// keeps only the bytes present.
std::u32string toU32(const std::string& s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        char32_t cp;
        int n;
        if (c < 0x80) {
            cp = c, n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F, n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F, n = 3;
        } else {
            cp = c & 0x07, n = 4;
        }
        for (int k = 1; k < n && i + k < s.size(); ++k) {
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Encodes each code point as 1 to 4 UTF-8 bytes, the exact inverse of toU32 for well-formed text.
std::string toU8(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Counts ASCII blanks, the no-break space and the ideographic space as space for trimming the
// placeholder.
bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000 || c == 0xA0;
}

}  // namespace

XHMessageTextView::XHMessageTextView(ui::Rect frame) : TextView(frame)
{
    setAutoresizingMask(ui::FlexibleWidth);
    setScrollEnabled(true);
    setFont(platform::Font::systemFont(16));
    setTextColor(platform::Color::black());
    setBackgroundColor(platform::Color::white());
    setTextAlignment(platform::TextAlignment::Left);
    // Every change of the text redraws the view (the placeholder comes and goes).
    textChangeToken_ = platform::NotificationCenter::defaultCenter().observe(
        this, ui::kTextViewTextDidChangeNotification, [this](const platform::Notification&) { setNeedsDisplay(); });
}

XHMessageTextView::~XHMessageTextView()
{
    // Dropping the token ends the observation whose closure captures this, before the view itself
    // is torn down.
    textChangeToken_.reset();
}

size_t XHMessageTextView::maxCharactersPerLine()
{
    return ui::Device::userInterfaceIdiom() == ui::UserInterfaceIdiom::Phone ? kMaxCharactersPerLine : 109;
}

// Each non-continuation byte starts a code point; a lead byte of 0xF0 or more is outside the basic
// plane and counts as two UTF-16 units. For "ab😀", 1 + 1 + 2 = 4 units, and 4 / 33 + 1 gives one
// line on a phone.
size_t XHMessageTextView::numberOfLinesForMessage(const std::string& text)
{
    size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            units += c >= 0xF0 ? 2 : 1;
        }
    }
    return units / maxCharactersPerLine() + 1;
}

void XHMessageTextView::setPlaceHolderTextColor(const platform::Color& color)
{
    if (color == placeHolderColor_) {
        return;
    }
    placeHolderColor_ = color;
    setNeedsDisplay();
}

void XHMessageTextView::setPlaceHolder(const std::string& placeHolder)
{
    if (placeHolder == placeHolder_) {
        return;
    }
    // On a phone, a placeholder of more than 33 whole characters keeps its first 25 (33 - 8); the
    // cut falls on a character boundary, so trimming and "..." never split one.
    const size_t limit = maxCharactersPerLine();
    if (platform::composedCharacterCount(placeHolder) > limit) {
        // Whole characters only: an emoji with its skin tone is never split.
        size_t end = 0;
        for (size_t n = 0; n < limit - 8; ++n) {
            end = platform::composedCharacterRangeAt(placeHolder, end).end();
        }
        std::u32string chars = toU32(platform::prefixWithinLength(placeHolder, end));
        // Spaces on both ends of the kept part are dropped, so the "..." follows a visible
        // character.
        while (!chars.empty() && isSpace(chars.back())) {
            chars.pop_back();
        }
        size_t start = 0;
        while (start < chars.size() && isSpace(chars[start])) {
            ++start;
        }
        placeHolder_ = toU8(chars.substr(start)) + "...";
    } else {
        placeHolder_ = placeHolder;
    }
    setNeedsDisplay();
}

void XHMessageTextView::textWasSet()
{
    setNeedsDisplay();
    if (textSetHandler_) {
        // A copy: the handler may replace itself.
        auto handler = textSetHandler_;
        handler(*this);
    }
}

std::string XHMessageTextView::accessibilityText() const
{
    // An empty input reads its placeholder to accessibility, matching what is drawn.
    return text().empty() ? placeHolder_ : TextView::accessibilityText();
}

void XHMessageTextView::draw(platform::Canvas& canvas)
{
    TextView::draw(canvas);
    // The placeholder sits inset 10 points from the left and 7 from the top, in the view's own
    // font.
    if (showsPlaceHolder()) {
        canvas.drawText(placeHolder_, ui::Rect(10, 7, bounds().width(), bounds().height()), font(),
                        placeHolderColor_);
    }
}
