/*
 * Declares the text view with a placeholder label. The constructor creates the label, and
 * placehoder_ and placehoderColor_ keep the values last given to it.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

// A text view with a placeholder label laid over it, hidden while there is text.
class MyTextView : public ui::TextView {
public:
    explicit MyTextView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "MyTextView"; }

    const std::shared_ptr<ui::Label>& placehoderLabel() const { return placehoderLabel_; }
    // The new label is not added as a subview and the old one is not removed; later setters reach
    // only the new one.
    void setPlacehoderLabel(std::shared_ptr<ui::Label> label) { placehoderLabel_ = std::move(label); }
    const std::string& placehoder() const { return placehoder_; }
    void setPlacehoder(const std::string& text);
    const platform::Color& placehoderColor() const { return placehoderColor_; }
    void setPlacehoderColor(const platform::Color& color);
    void setFont(const platform::Font& font);
    void setText(const std::string& text);
    void textDidChange();
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> placehoderLabel_;
    std::string placehoder_;
    platform::Color placehoderColor_ = platform::Color::gray();
    platform::ObserverToken changeToken_;
};
