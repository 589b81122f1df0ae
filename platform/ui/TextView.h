#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLines.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextUtil.h"
#include "platform/ui/View.h"

namespace ui {

class TextView;

inline const std::string kTextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline const std::string kTextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";
// Posted after each accepted change typed by the user (object: the text view as ui::View*).
inline const std::string kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView& view) { return true; }
    virtual void textViewDidBeginEditing(TextView& view) {}
    virtual bool textViewShouldEndEditing(TextView& view) { return true; }
    virtual void textViewDidEndEditing(TextView& view) {}
    // `range` in UTF-16 units; a return key arrives as "\n".
    virtual bool shouldChangeTextInRange(TextView& view, TextRange range, const std::string& replacement)
    {
        return true;
    }
    virtual void textViewDidChange(TextView& view) {}
    virtual void textViewDidChangeSelection(TextView& view) {}
};

// Multi-line editable (or read-only) text that scrolls inside its bounds.
class TextView : public View {
public:
    explicit TextView(Rect frame = Rect());
    ~TextView() override;

    std::string className() const override { return "TextView"; }

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::optional<platform::AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(std::optional<platform::AttributedString> text);
    const platform::Font& font() const { return font_; }
    void setFont(const platform::Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; }
    platform::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(platform::TextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(EdgeInsets inset);
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType type) { returnKey_ = type; }
    bool enablesReturnKeyAutomatically() const { return enablesReturn_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturn_ = on; }
    const std::shared_ptr<View>& inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
    const std::shared_ptr<View>& inputAccessoryView() const { return accessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { accessoryView_ = std::move(view); }

    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

    bool isEditing() const { return isFirstResponder(); }
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);
    const std::optional<TextRange>& markedTextRange() const { return marked_; }
    std::string markedText() const;
    std::string textInputModePrimaryLanguage() const;

    // Scrolling of the text inside the view.
    Size contentSize() const;
    Point contentOffset() const { return offset_; }
    void setContentOffset(Point offset, bool animated = false);
    void scrollRangeToVisible(TextRange range);

    // Typing, as for TextField.
    bool insertText(const std::string& text);
    bool deleteBackward();
    bool replace(TextRange range, const std::string& replacement);
    void setMarkedText(const std::string& text);
    bool commitMarkedText(const std::string& finalText);
    void unmarkText();

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

    Size sizeThatFits(Size size) const override;
    // The number of lines the text takes at a line width of `lineWidth`
    // points (the view's width less its insets and the lines' padding; 0 for
    // no text). Typing costs the lines around the change, whatever the
    // length of the text.
    int lineCountAtLineWidth(double lineWidth) const;
    std::string accessibilityText() const override;
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

protected:
    void didResignFirstResponder() override;
    // After the text was set from code (setText, setAttributedText), which
    // tells neither the delegate nor the change notification, as typing does.
    virtual void textWasSet() {}

private:
    friend struct TextEditing;

    bool applyChange(TextRange range, const std::string& replacement, bool askDelegate);
    void textReplaced(size_t offset, size_t removed, size_t inserted);
    void notifyChanged();
    double lineWidth(double width) const;
    Size measure(double width) const;

    std::string text_;
    mutable Utf16Cursor cursor_;
    // The plain text's lines at the width last measured, kept through edits.
    mutable platform::TextLines lines_;
    std::optional<platform::AttributedString> attributed_;
    platform::Font font_ = platform::Font::systemFont(12);
    Color textColor_ = Color::black();
    platform::TextAlignment alignment_ = platform::TextAlignment::Left;
    bool editable_ = true;
    bool selectable_ = true;
    bool scrollEnabled_ = true;
    EdgeInsets inset_{8, 0, 8, 0};
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    bool enablesReturn_ = false;
    std::shared_ptr<View> inputView_;
    std::shared_ptr<View> accessoryView_;
    std::weak_ptr<TextViewDelegate> delegate_;
    TextRange selection_;
    std::optional<TextRange> marked_;
    Point offset_;
    bool trackingTouch_ = false;
    std::optional<Point> touchDown_;  // where the finger went down, in window coordinates
};

using TextViewPtr = std::shared_ptr<TextView>;

}  // namespace ui
