#pragma once

#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/TextView.h"

// A text view that shows its placeholder as its own text in the placeholder
// colour while it is empty and not being edited.
class EMTextView : public ui::TextView {
public:
    explicit EMTextView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "EMTextView"; }

    // "" while the placeholder shows.
    std::string text() const;
    // A nil or empty text leaves the view as it is.
    void setText(const std::string& text);
    void setTextColor(const platform::Color& color);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    const platform::Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const platform::Color& color) { placeholderColor_ = color; }
    bool isShowingPlaceholder() const;

    void startEditing();
    void finishEditing();

private:
    platform::Color contentColor_ = platform::Color::black();
    platform::Color placeholderColor_ = platform::Color::lightGray();
    std::string placeholder_;
    bool editing_ = false;
    platform::ObserverToken beginToken_;
    platform::ObserverToken endToken_;
};
