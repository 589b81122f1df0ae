#pragma once

#include <string>

#include "platform/ui/TextView.h"

// A text view that draws a light grey placeholder while it holds no text.
class XHMessageTextView : public ui::TextView {
public:
    // Characters of a placeholder line before it is shortened (phone screens).
    static constexpr size_t kMaxCharactersPerLine = 33;

    explicit XHMessageTextView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "XHMessageTextView"; }

    const std::string& placeHolder() const { return placeHolder_; }
    // A placeholder longer than a line is cut to the line length minus 8,
    // trimmed and followed by "...".
    void setPlaceHolder(const std::string& placeHolder);
    const platform::Color& placeHolderTextColor() const { return placeHolderColor_; }
    void setPlaceHolderTextColor(const platform::Color& color) { placeHolderColor_ = color; }
    // Whether the placeholder is drawn now.
    bool showsPlaceHolder() const { return text().empty() && !placeHolder_.empty(); }

    std::string accessibilityText() const override;
    void draw(platform::Canvas& canvas) override;

private:
    std::string placeHolder_;
    platform::Color placeHolderColor_ = platform::Color::lightGray();
};
