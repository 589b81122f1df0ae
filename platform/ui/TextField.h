/*
 * Declares a one-line text control, the delegate it asks and tells about editing, the enums that
 * set its border, keyboard, return key and side views, and the names of the notifications it
 * posts. Most properties are plain stored values with inline accessors. Editing state is the text,
 * a UTF-16 cursor over it, a selection and an optional marked range. The friend TextEditing
 * reaches these and the private helpers. The delegate is held weakly and locked on each access, so
 * it may vanish between calls.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextUtil.h"

namespace ui {

// Forward declaration so the delegate's methods can take a TextField& before the class is defined.
class TextField;

// Inline constants, so every file that includes this header shares one object per name.
inline const std::string kTextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline const std::string kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
// Posted after each accepted change typed by the user (object: the field as ui::View*).
inline const std::string kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
// Sets when a side view or the clear button shows, relative to editing; viewShown takes one of
// these and answers yes or no.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

// Optional questions and reports of a text field; every answer defaults to yes.
class TextFieldDelegate {
public:
    // Virtual, so deleting a subclass through a TextFieldDelegate pointer runs the subclass
    // destructor.
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
    virtual void textFieldDidBeginEditing(TextField& field) {}
    virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
    virtual void textFieldDidEndEditing(TextField& field) {}
    // `range` in UTF-16 units of the current text; `replacement` the new text.
    virtual bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& field) { return true; }
    virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

// One line of editable text. Programmatic setText() asks no one and posts
// nothing; typing (insertText, deleteBackward, replace) goes through the
// delegate and then notifies.
class TextField : public Control {
public:
    // Explicit, so a Rect never converts to a TextField by accident; with no argument the frame is
    // an empty Rect.
    explicit TextField(Rect frame = Rect());
    ~TextField() override;

    std::string className() const override { return "TextField"; }

    // A reference to the stored string, so what it reads changes with the next edit or setText;
    // copy it to keep a snapshot.
    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder) { placeholder_ = placeholder; }
    const Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const Color& color) { placeholderColor_ = color; }
    // The placeholder's font: the text's font unless set.
    const platform::Font& placeholderFont() const { return placeholderFont_ ? *placeholderFont_ : font_; }
    void setPlaceholderFont(const platform::Font& font) { placeholderFont_ = font; }
    const platform::Font& font() const { return font_; }
    void setFont(const platform::Font& font) { font_ = font; }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; }
    platform::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(platform::TextAlignment a) { alignment_ = a; }
    TextBorderStyle borderStyle() const { return border_; }
    void setBorderStyle(TextBorderStyle style) { border_ = style; }
    const ImagePtr& background() const { return backgroundImage_; }
    void setBackground(ImagePtr image) { backgroundImage_ = std::move(image); }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType type) { returnKey_ = type; }
    bool enablesReturnKeyAutomatically() const { return enablesReturn_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturn_ = on; }
    TextFieldViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(TextFieldViewMode mode) { clearMode_ = mode; }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBegin_ = on; }
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightMode_; }
    void setRightViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
    const std::shared_ptr<View>& inputAccessoryView() const { return accessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { accessoryView_ = std::move(view); }
    int autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(int type) { autocapitalization_ = type; }
    int autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(int type) { autocorrection_ = type; }

    // Held weakly, so the field never keeps its delegate alive; the caller must own the delegate
    // elsewhere, or it is gone at once and nothing is asked.
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    // Locked on each call and null once the delegate is freed, so every caller must test the
    // result.
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

    // Editing means being first responder; no separate flag is kept that could fall out of step
    // with the responder chain.
    bool isEditing() const { return isFirstResponder(); }
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);

    // Marked (uncommitted input-method) text: part of text() while set.
    const std::optional<TextRange>& markedTextRange() const { return marked_; }
    std::string markedText() const;
    // The input-method language of the keyboard ("en-US", "zh-Hans").
    std::string textInputModePrimaryLanguage() const;

    // Typing as the keyboard does it. Each answers whether the text changed.
    bool insertText(const std::string& text);
    bool deleteBackward();
    bool replace(TextRange range, const std::string& replacement);
    // Input-method composition: the marked text replaces the previous marked
    // text (or the selection); commit replaces it with the final text through
    // the delegate; unmark keeps it as typed.
    void setMarkedText(const std::string& text);
    // Answers whether the text changed, as the typing methods above do.
    bool commitMarkedText(const std::string& finalText);
    void unmarkText();
    // The return key: asks the delegate and sends editing-did-end-on-exit.
    bool pressReturn();
    // The clear button.
    bool pressClear();

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    std::string accessibilityText() const override;
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;
    Rect textRect() const;

protected:
    void didResignFirstResponder() override;

private:
    // Grants TextEditing access to the private state and helpers below. TextView declares members
    // with the same names (text_, cursor_, selection_, marked_, applyChange, textReplaced,
    // notifyChanged), so a rename here must keep them in step.
    friend struct TextEditing;

    // Returns whether the replacement was applied; askDelegate says whether the delegate gets a
    // chance to refuse it first.
    bool applyChange(TextRange range, const std::string& replacement, bool askDelegate);
    // Empty because a single-line field keeps no line layout to update; TextView's version passes
    // the same edit to its line cache.
    void textReplaced(size_t, size_t, size_t) {}
    void notifyChanged();
    bool viewShown(TextFieldViewMode mode) const;

    std::string text_;
    // Mutable because locating and counting update the cursor's cached length and last position
    // even when the caller is const.
    mutable Utf16Cursor cursor_;
    std::string placeholder_;
    Color placeholderColor_ = Color::rgb(199, 199, 205);
    // Empty until setPlaceholderFont; placeholderFont() then falls back to font_.
    std::optional<platform::Font> placeholderFont_;
    // Default 17-point system font; TextView's default is 12.
    platform::Font font_ = platform::Font::systemFont(17);
    Color textColor_ = Color::black();
    platform::TextAlignment alignment_ = platform::TextAlignment::Left;
    TextBorderStyle border_ = TextBorderStyle::None;
    ImagePtr backgroundImage_;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    bool enablesReturn_ = false;
    TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
    bool clearsOnBegin_ = false;
    std::shared_ptr<View> leftView_;
    TextFieldViewMode leftMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode rightMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> inputView_;
    std::shared_ptr<View> accessoryView_;
    int autocapitalization_ = 0;
    int autocorrection_ = 0;
    std::weak_ptr<TextFieldDelegate> delegate_;
    // In UTF-16 units, as TextRange counts; a length of 0 is a bare caret at location.
    TextRange selection_;
    // Empty when no composition is in progress; while set, the range covers part of text_.
    std::optional<TextRange> marked_;
    std::optional<Point> touchDown_;  // where the finger went down, in window coordinates
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace ui
