/*
 * A search bar built from a background view, a rounded text field and an optional cancel button. A
 * private relay turns the field's delegate calls into the bar's delegate calls and weakly held
 * observer calls, always the delegate first. The constructor only builds the parts; attachParts
 * adds them once sharedView() is available, and create, layoutSubviews and setShowsCancelButton
 * all try it. The destructor detaches the parts' handlers and the relay's back pointer because the
 * parts may outlive the bar.
 */
#include "platform/ui/SearchBar.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Window.h"

namespace ui {

// Turns the text field's delegate calls into the bar's.
class SearchBar::Relay : public TextFieldDelegate {
public:
    explicit Relay(SearchBar* bar) : bar_(bar) {}
    bool textFieldShouldBeginEditing(TextField&) override
    {
        // bar_ is cleared by the bar's destructor, so a field that outlives the bar gets the
        // default answer, true, and calls nothing; with no delegate, editing is allowed too.
        auto d = bar_ ? bar_->delegate() : nullptr;
        return !d || d->searchBarShouldBeginEditing(*bar_);
    }
    void textFieldDidBeginEditing(TextField&) override
    {
        if (!bar_) {
            return;
        }
        if (auto d = bar_->delegate()) {
            d->searchBarTextDidBeginEditing(*bar_);
        }
        if (auto o = bar_->observer_.lock()) {
            o->searchBarDidBeginEditing(*bar_);
        }
    }
    bool textFieldShouldEndEditing(TextField&) override
    {
        auto d = bar_ ? bar_->delegate() : nullptr;
        return !d || d->searchBarShouldEndEditing(*bar_);
    }
    void textFieldDidEndEditing(TextField&) override
    {
        if (!bar_) {
            return;
        }
        if (auto d = bar_->delegate()) {
            d->searchBarTextDidEndEditing(*bar_);
        }
        if (auto o = bar_->observer_.lock()) {
            o->searchBarDidEndEditing(*bar_);
        }
    }
    bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& text) override
    {
        auto d = bar_ ? bar_->delegate() : nullptr;
        return !d || d->searchBarShouldChangeTextInRange(*bar_, range, text);
    }
    bool textFieldShouldReturn(TextField&) override
    {
        if (bar_) {
            if (auto d = bar_->delegate()) {
                d->searchBarSearchButtonClicked(*bar_);
            }
        }
        // Return is always reported as handled; the delegate hears it as a search button click.
        return true;
    }
    SearchBar* bar_;
};

// An empty frame gives a bar as wide as the screen and 44 points tall.
SearchBar::SearchBar(Rect frame)
    : View(frame.isEmpty() ? Rect(0, 0, Screen::bounds().width(), 44) : frame),
      background_(std::make_shared<SearchBarBackground>()),
      field_(std::make_shared<SearchBarTextField>()),
      cancel_(Button::create(ButtonType::System)),
      relay_(std::make_shared<Relay>(this))
{
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setFont(platform::Font::systemFont(14));
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setDelegate(relay_);
    cancel_->setTitle("取消");
    // Both handlers capture a raw this; the destructor removes them.
    field_->addAction(ControlEventEditingChanged, [this](Control&) { textChanged(); });
    cancel_->addAction(ControlEventTouchUpInside, [this](Control&) { pressCancel(); });
}

SearchBar::~SearchBar()
{
    // The parts may outlive the bar; their handlers point at it.
    field_->removeAllActions();
    cancel_->removeAllActions();
    relay_->bar_ = nullptr;
}

std::shared_ptr<SearchBar> SearchBar::create(Rect frame)
{
    auto bar = std::make_shared<SearchBar>(frame);
    // attachParts returns early while sharedView() is empty, so the parts are added here, after
    // make_shared, rather than in the constructor.
    bar->attachParts();
    return bar;
}

void SearchBar::attachParts()
{
    // partsAttached_ limits this to one run; the cancel button is added only by
    // setShowsCancelButton.
    if (partsAttached_ || !sharedView()) {
        return;
    }
    partsAttached_ = true;
    background_->setFrame(bounds());
    background_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(background_);
    addSubview(field_);
    layoutSubviews();
}

std::string SearchBar::text() const
{
    return field_->text();
}

void SearchBar::setText(const std::string& text)
{
    field_->setText(text);
    if (auto o = observer_.lock()) {
        o->searchBarTextChanged(*this);
    }
}

std::string SearchBar::placeholder() const
{
    return field_->placeholder();
}

void SearchBar::setPlaceholder(const std::string& placeholder)
{
    field_->setPlaceholder(placeholder);
}

void SearchBar::setShowsCancelButton(bool shows, bool animated)
{
    attachParts();
    showsCancel_ = shows;
    // The button is added or removed only when its membership differs from `shows`, so repeated
    // calls leave the tree unchanged.
    if (shows && cancel_->superview() != this) {
        addSubview(cancel_);
    } else if (!shows && cancel_->superview() == this) {
        cancel_->removeFromSuperview();
    }
    setNeedsLayout();
    layoutSubviews();
}

void SearchBar::setBarTintColor(const Color& color)
{
    barTint_ = color;
    background_->setBackgroundColor(color);
}

void SearchBar::setBackgroundImage(platform::ImagePtr image)
{
    background_->setImage(std::move(image));
}

void SearchBar::textChanged()
{
    // self keeps the bar alive while the delegate and observer run, in case one of them drops the
    // last reference.
    auto self = sharedView();
    if (auto d = delegate()) {
        d->searchBarTextDidChange(*this, field_->text());
    }
    if (auto o = observer_.lock()) {
        o->searchBarTextChanged(*this);
    }
}

void SearchBar::pressCancel()
{
    auto self = sharedView();
    if (auto d = delegate()) {
        d->searchBarCancelButtonClicked(*this);
    }
    if (auto o = observer_.lock()) {
        o->searchBarCancelled(*this);
    }
}

void SearchBar::layoutSubviews()
{
    attachParts();
    double w = bounds().width();
    // right is the field's right margin: 8, plus the cancel width when shown. Width 320 and a
    // title fitting 40 wide: cw = max(48, 44) = 48, the button sits at x 268, and the field is 320
    // - 8 - 56 = 256 wide.
    double right = 8;
    if (showsCancel_) {
        Size s = cancel_->sizeThatFits({0, 0});
        double cw = std::max(s.width + 8, 44.0);
        // The 30-point button is centred vertically; a 44-point bar puts it at y 7.
        cancel_->setFrame(Rect(w - cw - 4, (bounds().height() - 30) / 2, cw, 30));
        right += cw;
    }
    field_->setFrame(Rect(8, 8, std::max(0.0, w - 8 - right), 28));
}

void SearchBar::draw(platform::Canvas& canvas)
{
    // Nothing is drawn until the parts are attached; then the tint, or a fixed grey, fills the
    // bounds.
    if (!background_->superview()) {
        return;
    }
    canvas.fillRect(bounds(), barTint_.value_or(Color::rgb(201, 201, 206)));
}

}  // namespace ui
