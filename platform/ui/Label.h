#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/View.h"

namespace ui {

using platform::AttributedString;
using platform::LineBreakMode;
using platform::TextAlignment;
using platform::TextRun;

// Static text: plain (one font and colour) or attributed runs. Text is
// centred vertically in the bounds, as the platform's label does. Takes no
// touches unless told to.
class Label : public View {
public:
    explicit Label(Rect frame = Rect());

    std::string className() const override { return "Label"; }

    const std::string& text() const { return text_; }
    // Plain text; drops attributed text.
    void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(std::optional<AttributedString> text);

    const platform::Font& font() const { return font_; }
    void setFont(const platform::Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const Color& color) { highlightedTextColor_ = color; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode mode);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int lines);
    double preferredMaxLayoutWidth() const { return preferredMaxWidth_; }
    void setPreferredMaxLayoutWidth(double width) { preferredMaxWidth_ = width; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFont_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjustsFont_ = on; }
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double scale) { minimumScale_ = scale; }
    // The text's own shadow: the glyphs again in this colour, moved by the
    // offset, under the text (none without a colour). The layer's shadow
    // (View::setShadow) is another one, blurred by its radius.
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color) { shadowColor_ = color; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset) { shadowOffset_ = offset; }

    // The text as shown (the attributed runs joined when set).
    std::string displayedText() const;

    Size sizeThatFits(Size size) const override;
    // The rectangle the text occupies inside `bounds`.
    Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;

    std::string accessibilityText() const override;
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

private:
    std::string text_;
    std::optional<AttributedString> attributed_;
    platform::Font font_ = platform::Font::systemFont(17);
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
    int lines_ = 1;
    double preferredMaxWidth_ = 0;
    bool adjustsFont_ = false;
    double minimumScale_ = 0;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
};

}  // namespace ui
