#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

namespace ui {

class ExpandingTextView;

// Reports of an expanding text view; every one is optional.
class ExpandingTextViewDelegate {
public:
    virtual ~ExpandingTextViewDelegate() = default;
    virtual bool growingTextViewShouldBeginEditing(ExpandingTextView& view) { return true; }
    virtual void growingTextViewDidBeginEditing(ExpandingTextView& view) {}
    virtual void growingTextViewDidEndEditing(ExpandingTextView& view) {}
    virtual bool growingTextViewShouldChangeTextInRange(ExpandingTextView& view, TextRange range,
                                                        const std::string& replacement)
    {
        return true;
    }
    virtual void growingTextViewDidChange(ExpandingTextView& view) {}
    // Before the view takes a new height (`willChangeHeight`), and after.
    virtual void growingTextView(ExpandingTextView& view, double willChangeHeight) {}
    virtual void growingTextViewDidChangeHeight(ExpandingTextView& view, double height) {}
    // The return key; false keeps the line break out of the text.
    virtual bool growingTextViewShouldReturn(ExpandingTextView& view) { return true; }
};

// The text view inside an expanding text view: draws the placeholder while empty.
class ExpandingInternalTextView : public TextView {
public:
    using TextView::TextView;
    std::string className() const override { return "ExpandingInternalTextView"; }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& text) { placeholder_ = text; }
    Color placeholderColor = Color::rgb(199, 199, 205);
    // The text, or the placeholder while the text is empty.
    std::string accessibilityText() const override;
    void draw(platform::Canvas& canvas) override;

private:
    std::string placeholder_;
};

// A text input that grows with its text from minNumberOfLines to
// maxNumberOfLines lines and scrolls its text past that. The delegate hears
// each height change before it is made. The platform text view inside takes
// the typing, so the driver types into it (found by its text or placeholder).
class ExpandingTextView : public View {
public:
    explicit ExpandingTextView(Rect frame = Rect());
    ~ExpandingTextView() override;

    std::string className() const override { return "ExpandingTextView"; }
    std::string dumpDetails() const override;

    void setDelegate(std::weak_ptr<ExpandingTextViewDelegate> delegate) { delegate_.set(std::move(delegate)); }
    void setDelegate(ExpandingTextViewDelegate* delegate) { delegate_.set(delegate); }

    const std::shared_ptr<ExpandingInternalTextView>& internalTextView() const { return internal_; }

    const std::string& text() const { return internal_->text(); }
    // Sets the text from code: the height follows, the delegate hears of the height only.
    void setText(const std::string& text);
    const platform::Font& font() const { return internal_->font(); }
    void setFont(const platform::Font& font);
    const std::string& placeholder() const { return internal_->placeholder(); }
    void setPlaceholder(const std::string& text);
    void setTextColor(const Color& color) { internal_->setTextColor(color); }
    void setReturnKeyType(ReturnKeyType type) { internal_->setReturnKeyType(type); }

    int minNumberOfLines() const { return minLines_; }
    void setMinNumberOfLines(int lines);
    int maxNumberOfLines() const { return maxLines_; }
    void setMaxNumberOfLines(int lines);
    // Space between the view's edge and the text view inside.
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    bool isScrollable() const { return scrollable_; }
    void setScrollable(bool on);

    // The composing text of an input method, if any (length limits wait for it).
    const std::optional<TextRange>& markedTextRange() const { return internal_->markedTextRange(); }
    std::string textInputModePrimaryLanguage() const { return internal_->textInputModePrimaryLanguage(); }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const;

    // The height the current text asks for (within the line limits).
    double fittingHeight() const;
    void refreshHeight();

    void layoutSubviews() override;

private:
    class Forwarder;
    friend class Forwarder;

    double heightForLines(int lines) const;
    int lineCountOfText() const;
    double textWidth() const;

    std::shared_ptr<ExpandingInternalTextView> internal_;
    std::shared_ptr<Forwarder> forwarder_;
    DelegateRef<ExpandingTextViewDelegate> delegate_;
    int minLines_ = 1;
    int maxLines_ = 3;
    EdgeInsets contentInset_;
    bool scrollable_ = true;
    bool resizing_ = false;
};

using ExpandingTextViewPtr = std::shared_ptr<ExpandingTextView>;

}  // namespace ui
