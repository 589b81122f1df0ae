#pragma once

#include <functional>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/TextView.h"

// A text view that draws a light grey placeholder while it holds no text.
class XHMessageTextView : public ui::TextView {
public:
    // Characters of a placeholder line before it is shortened (phone screens).
    static constexpr size_t kMaxCharactersPerLine = 33;
    // 33 on a phone, 109 on any other device.
    static size_t maxCharactersPerLine();
    // The text's UTF-16 length over maxCharactersPerLine, plus one.
    static size_t numberOfLinesForMessage(const std::string& text);
    size_t numberOfLinesOfText() const { return numberOfLinesForMessage(text()); }

    explicit XHMessageTextView(ui::Rect frame = ui::Rect());
    ~XHMessageTextView() override;
    std::string className() const override { return "XHMessageTextView"; }

    const std::string& placeHolder() const { return placeHolder_; }
    // A placeholder longer than a line (in whole characters) is cut to the
    // line length minus 8 whole characters, trimmed and followed by "...".
    void setPlaceHolder(const std::string& placeHolder);
    const platform::Color& placeHolderTextColor() const { return placeHolderColor_; }
    void setPlaceHolderTextColor(const platform::Color& color);
    // Whether the placeholder is drawn now.
    bool showsPlaceHolder() const { return text().empty() && !placeHolder_.empty(); }

    std::string accessibilityText() const override;
    void draw(platform::Canvas& canvas) override;

    // Called after the text was set from code (typing tells the delegate instead).
    void setTextSetHandler(std::function<void(XHMessageTextView&)> handler) { textSetHandler_ = std::move(handler); }

protected:
    void textWasSet() override;

private:
    std::function<void(XHMessageTextView&)> textSetHandler_;
    platform::ObserverToken textChangeToken_;
    std::string placeHolder_;
    platform::Color placeHolderColor_ = platform::Color::lightGray();
};
