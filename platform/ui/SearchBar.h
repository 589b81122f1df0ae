#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {

class SearchBar;

// Optional questions and reports of a search bar.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar& bar) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar& bar) {}
    virtual bool searchBarShouldEndEditing(SearchBar& bar) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar& bar) {}
    virtual bool searchBarShouldChangeTextInRange(SearchBar& bar, TextRange range, const std::string& text)
    {
        return true;
    }
    // After each change the user makes (typing, deleting, the clear button).
    virtual void searchBarTextDidChange(SearchBar& bar, const std::string& text) {}
    virtual void searchBarSearchButtonClicked(SearchBar& bar) {}
    virtual void searchBarCancelButtonClicked(SearchBar& bar) {}
};

// The bar's backdrop (a direct subview; screens may remove it).
class SearchBarBackground : public ImageView {
public:
    using ImageView::ImageView;
    std::string className() const override { return "SearchBarBackground"; }
};

// The bar's text input (a direct subview).
class SearchBarTextField : public TextField {
public:
    using TextField::TextField;
    std::string className() const override { return "SearchBarTextField"; }
};

// A search field on a backdrop, with an optional cancel button (a direct
// Button subview while shown). The delegate hears about the user's edits.
class SearchBar : public View {
public:
    explicit SearchBar(Rect frame = Rect());
    ~SearchBar() override;
    static std::shared_ptr<SearchBar> create(Rect frame = Rect());

    std::string className() const override { return "SearchBar"; }

    std::string text() const;
    // Programmatic: asks no one, but the bar's display controller follows it.
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(const Color& color);
    void setBackgroundImage(platform::ImagePtr image);

    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    const std::shared_ptr<SearchBarTextField>& textField() const { return field_; }
    const std::shared_ptr<SearchBarBackground>& background() const { return background_; }
    const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

    bool isFirstResponder() const { return field_->isFirstResponder(); }
    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }

    // Something that follows the bar besides its delegate (the search display controller).
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void searchBarDidBeginEditing(SearchBar& bar) {}
        virtual void searchBarDidEndEditing(SearchBar& bar) {}
        virtual void searchBarTextChanged(SearchBar& bar) {}
        virtual void searchBarCancelled(SearchBar& bar) {}
    };
    void setObserver(std::weak_ptr<Observer> observer) { observer_ = std::move(observer); }

    void pressCancel();
    Size sizeThatFits(Size size) const override { return {bounds().width(), 44}; }
    void layoutSubviews() override;
    void draw(platform::Canvas& canvas) override;

private:
    class Relay;
    void attachParts();
    void textChanged();

    std::shared_ptr<SearchBarBackground> background_;
    std::shared_ptr<SearchBarTextField> field_;
    std::shared_ptr<Button> cancel_;
    std::shared_ptr<Relay> relay_;
    bool showsCancel_ = false;
    std::optional<Color> barTint_;
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::weak_ptr<Observer> observer_;
    bool partsAttached_ = false;
};

using SearchBarPtr = std::shared_ptr<SearchBar>;

}  // namespace ui
