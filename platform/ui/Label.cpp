/*
 * Label draws plain or attributed text centred vertically in its bounds, measuring through the
 * platform's text-measure functions. Setters that can change the text's size mark layout needed
 * and call LayoutBuilder::contentSizeChanged only when the measurement could actually differ; the
 * colour and alignment setters just store their value. When attributed text is set, it takes the
 * place of the plain text and font for measuring and drawing, and text_ mirrors its joined runs.
 */
#include "platform/ui/Label.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/LayoutBuilder.h"

namespace ui {
namespace {

// Whether two attributed texts take the same room: the same pieces in the
// same fonts, spacing and pictures.
bool sameMeasures(const std::optional<AttributedString>& a, const std::optional<AttributedString>& b)
{
    // Two absent texts match; one absent and one present never do.
    if (!a || !b) {
        return !a && !b;
    }
    if (a->runs.size() != b->runs.size()) {
        return false;
    }
    for (size_t i = 0; i < a->runs.size(); ++i) {
        const auto& x = a->runs[i];
        const auto& y = b->runs[i];
        // Colours are not compared, so recolouring the runs reports no content-size change.
        if (x.text != y.text || !(x.font == y.font) || x.lineSpacing != y.lineSpacing || x.kern != y.kern ||
            x.image != y.image || x.imageSize != y.imageSize) {
            return false;
        }
    }
    return true;
}

}  // namespace

Label::Label(Rect frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::setText(const std::string& text)
{
    // Switching from attributed to plain text counts as a change even when the text is equal,
    // since measuring moves from the runs to the label's font.
    const bool changed = text != text_ || attributed_;
    text_ = text;
    attributed_.reset();
    setNeedsLayout();
    if (changed) {
        LayoutBuilder::contentSizeChanged(*this);
    }
}

void Label::setAttributedText(std::optional<AttributedString> text)
{
    const bool changed = !sameMeasures(attributed_, text);
    attributed_ = std::move(text);
    // Keeps text() in step with the runs; clearing the attributed text leaves an empty string.
    text_ = attributed_ ? attributed_->text() : std::string();
    setNeedsLayout();
    if (changed) {
        LayoutBuilder::contentSizeChanged(*this);
    }
}

void Label::setFont(const platform::Font& font)
{
    const bool changed = !(font == font_);
    font_ = font;
    setNeedsLayout();
    if (changed) {
        LayoutBuilder::contentSizeChanged(*this);
    }
}

void Label::setTextColor(const Color& color)
{
    textColor_ = color;
}

void Label::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    lineBreak_ = mode;
    setNeedsLayout();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts clamp to 0, which means unlimited lines.
    lines_ = std::max(0, lines);
    setNeedsLayout();
}

std::string Label::displayedText() const
{
    return attributed_ ? attributed_->text() : text_;
}

Size Label::sizeThatFits(Size size) const
{
    Size fit = size;
    // A zero or negative width means unconstrained: preferredMaxLayoutWidth when set, else the
    // unlimited extent. Height is treated likewise.
    if (fit.width <= 0) {
        fit.width = preferredMaxWidth_ > 0 ? preferredMaxWidth_ : platform::kUnlimitedTextExtent;
    }
    if (fit.height <= 0) {
        fit.height = platform::kUnlimitedTextExtent;
    }
    if (attributed_) {
        return platform::sizeThatFitsAttributed(*attributed_, fit, lines_, lineBreak_);
    }
    return platform::sizeThatFits(text_, font_, fit, lines_, lineBreak_);
}

Rect Label::textRectForBounds(const Rect& rect, int numberOfLines) const
{
    Size fit{rect.width(), rect.height()};
    Size s;
    if (attributed_) {
        s = platform::sizeThatFitsAttributed(*attributed_, fit, numberOfLines, lineBreak_);
    } else {
        s = platform::sizeThatFits(text_, font_, fit, numberOfLines, lineBreak_);
    }
    // Only the width is clamped. Example: bounds height 10 and text height 20 give y = rect.y - 5,
    // so the box reaches 5 points past each edge.
    s.width = std::min(s.width, rect.width());
    // A line taller than the bounds (a small label for its font) stays centred
    // on them, reaching past them equally above and below, so its glyphs show
    // whole in the middle rather than cut at the bottom.
    if (rect.height() <= 0) {
        // Zero or negative bounds give a zero-height rect at their middle.
        s.height = 0;
    }
    double y = rect.y() + (rect.height() - s.height) / 2;
    return Rect(rect.x(), y, rect.width(), s.height);
}

std::string Label::accessibilityText() const
{
    if (!accessibilityLabel().empty()) {
        return accessibilityLabel();
    }
    return displayedText();
}

std::string Label::dumpDetails() const
{
    std::string d;
    // The line count is reported only when it differs from the default of 1.
    if (lines_ != 1) {
        d += "lines=" + std::to_string(lines_);
    }
    return d;
}

void Label::draw(platform::Canvas& canvas)
{
    // Empty text draws nothing, not even its shadow.
    if (displayedText().empty()) {
        return;
    }
    Rect r = textRectForBounds(bounds(), lines_);
    auto drawText = [&] {
        if (attributed_) {
            canvas.drawAttributed(*attributed_, r, alignment_, lineBreak_, lines_);
            return;
        }
        // The highlighted colour applies only when highlighted and one is set, and disabled halves
        // the alpha. Attributed text ignores both, as well as the label's colour.
        Color color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
        if (!enabled_) {
            color = color.withAlpha(color.a * 0.5);
        }
        canvas.drawText(text_, r, font_, color, alignment_, lineBreak_, lines_);
    };
    if (shadowColor_ && !shadowColor_->isClear()) {
        // A glyph may reach a little past its line's box.
        canvas.drawWithShadow(r.insetBy(-4, -4), *shadowColor_, {shadowOffset_.width, shadowOffset_.height}, 0, drawText);
    } else {
        drawText();
    }
}

}  // namespace ui
