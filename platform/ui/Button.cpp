/*
 * Implements a button that keeps its title, title colour, image, background and attributed title
 * per control state in content_, and falls back to the normal state's entry when the current state
 * has none. Every setter and every state change runs updateContent, which copies the current
 * state's values into the owned title label and image view and hides whichever is empty.
 * layoutSubviews then places the image, followed by the title, inside the content insets according
 * to the content alignments. The two parts become subviews only once the button is reachable
 * through sharedView(), either in create or on a later updateContent or layout.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace ui {

// The constructor only configures the label and image view; adding them as subviews waits until
// the button is held by a shared pointer, which create does right after make_shared.
Button::Button(ButtonType type, Rect frame)
    : Control(frame), type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>())
{
    titleLabel_->setFont(platform::Font::systemFont(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
    imageView_->setContentMode(ContentMode::Center);
    // A System button copies the tint colour into the normal title colour once, here, and every
    // other type starts with white.
    if (type_ == ButtonType::System) {
        content_[ControlStateNormal].titleColor = tintColor();
    } else {
        content_[ControlStateNormal].titleColor = Color::white();
    }
    // A button built before it is held by a shared pointer adds its parts on first layout.
}

std::shared_ptr<Button> Button::create(ButtonType type, Rect frame)
{
    auto b = std::make_shared<Button>(type, frame);
    b->addSubview(b->imageView_);
    b->addSubview(b->titleLabel_);
    // Because titleLabel_ is already a subview at this point, the catch-up branch in updateContent
    // is skipped and the parts are not added twice.
    b->updateContent();
    return b;
}

// Returns the exact state's value when it is engaged or non-null, otherwise the normal state's
// value even if that is empty, otherwise a default-constructed result. For example, with no
// Highlighted title and a normal title "Go", Highlighted yields "Go". A combined state such as
// Highlighted|Selected is looked up only under that exact key and then under Normal.
template <class F>
auto Button::lookup(unsigned state, F get) const -> decltype(get(std::declval<const StateContent&>()))
{
    if (auto it = content_.find(state); it != content_.end()) {
        // An explicitly set empty title is still an engaged optional, so it wins over the normal
        // state's title.
        if (auto v = get(it->second)) {
            return v;
        }
    }
    if (state != ControlStateNormal) {
        if (auto it = content_.find(ControlStateNormal); it != content_.end()) {
            return get(it->second);
        }
    }
    return {};
}

void Button::setTitle(const std::string& title, unsigned state)
{
    content_[state].title = title;
    updateContent();
}

std::optional<std::string> Button::titleForState(unsigned state) const
{
    return lookup(state, [](const StateContent& c) { return c.title; });
}

void Button::setTitleColor(const Color& color, unsigned state)
{
    content_[state].titleColor = color;
    updateContent();
}

std::optional<Color> Button::titleColorForState(unsigned state) const
{
    return lookup(state, [](const StateContent& c) { return c.titleColor; });
}

void Button::setImage(ImagePtr image, unsigned state)
{
    content_[state].image = std::move(image);
    updateContent();
}

ImagePtr Button::imageForState(unsigned state) const
{
    return lookup(state, [](const StateContent& c) { return c.image; });
}

void Button::setBackgroundImage(ImagePtr image, unsigned state)
{
    content_[state].background = std::move(image);
    updateContent();
}

ImagePtr Button::backgroundImageForState(unsigned state) const
{
    return lookup(state, [](const StateContent& c) { return c.background; });
}

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state)
{
    content_[state].attributedTitle = std::move(title);
    updateContent();
}

std::string Button::currentTitle() const
{
    // An attributed title found for the state, or through the normal fallback, takes precedence
    // over any plain title.
    if (auto a = lookup(state(), [](const StateContent& c) { return c.attributedTitle; })) {
        return a->text();
    }
    return titleForState(state()).value_or("");
}

Color Button::currentTitleColor() const
{
    if (auto c = titleColorForState(state())) {
        // A System button that is highlighted and has no Highlighted entry of its own shows its
        // colour at one fifth of its alpha, so 1.0 becomes 0.2. Any Highlighted entry prevents
        // this dimming, even one that only sets an image.
        if (type_ == ButtonType::System && isHighlighted() && !content_.count(ControlStateHighlighted)) {
            return c->withAlpha(c->a * 0.2);
        }
        return *c;
    }
    // White is used when no state, including Normal, has a title colour.
    return Color::white();
}

ImagePtr Button::currentImage() const
{
    return imageForState(state());
}

ImagePtr Button::currentBackgroundImage() const
{
    return backgroundImageForState(state());
}

void Button::setContentEdgeInsets(EdgeInsets insets)
{
    contentInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets)
{
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets)
{
    imageInsets_ = insets;
    setNeedsLayout();
}

void Button::stateChanged()
{
    updateContent();
}

void Button::updateContent()
{
    // This catches up on adding the parts for a button built with the constructor rather than
    // create, once sharedView() answers.
    if (titleLabel_->superview() != this && sharedView()) {
        addSubview(imageView_);
        addSubview(titleLabel_);
    }
    if (auto a = lookup(state(), [](const StateContent& c) { return c.attributedTitle; })) {
        titleLabel_->setAttributedText(*a);
    } else {
        titleLabel_->setText(titleForState(state()).value_or(""));
    }
    titleLabel_->setTextColor(currentTitleColor());
    imageView_->setImage(currentImage());
    // An empty title and a missing image both hide their view, so neither takes up space in
    // layout.
    titleLabel_->setHidden(titleLabel_->displayedText().empty());
    imageView_->setHidden(!imageView_->image());
    setNeedsLayout();
}

Size Button::sizeThatFits(Size size) const
{
    // Ignores the proposed size. The image and the title sit side by side, so the widths add and
    // the height is the larger of the two. A background image can only enlarge the result, and the
    // content insets are added last. For example, an image of 20x20, a title of 40x18 and insets
    // of 5 on each side give 70x30.
    Size image = currentImage() ? currentImage()->size() : Size{};
    Size title = titleLabel_->displayedText().empty() ? Size{} : titleLabel_->sizeThatFits({0, 0});
    Size s{image.width + title.width, std::max(image.height, title.height)};
    if (auto bg = currentBackgroundImage()) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    s.width += contentInsets_.left + contentInsets_.right;
    s.height += contentInsets_.top + contentInsets_.bottom;
    // A button with no content and no insets still reports a 30x34 size.
    if (s.width == 0 && s.height == 0) {
        return {30, 34};
    }
    return s;
}

void Button::layoutSubviews()
{
    if (titleLabel_->superview() != this) {
        updateContent();
    }
    Rect content = contentInsets_.inset(bounds());
    Size image = currentImage() ? currentImage()->size() : Size{};
    // The image is clipped to the content area, and the title gets only the width left beside it,
    // never less than zero.
    image.width = std::min(image.width, std::max(0.0, content.width()));
    image.height = std::min(image.height, std::max(0.0, content.height()));
    Size title;
    if (!titleLabel_->displayedText().empty()) {
        title = titleLabel_->sizeThatFits({std::max(0.0, content.width() - image.width), 0});
        title.width = std::min(title.width, std::max(0.0, content.width() - image.width));
        title.height = std::min(title.height, content.height());
    }
    double total = image.width + title.width;
    // Centring is the default; Fill is laid out the same way as Center.
    double x0 = content.x() + (content.width() - total) / 2;
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
        x0 = content.x();
        break;
    case ContentHorizontalAlignment::Right:
        x0 = content.maxX() - total;
        break;
    case ContentHorizontalAlignment::Fill:
    case ContentHorizontalAlignment::Center:
        break;
    }
    auto place = [&](Size s, double x, const EdgeInsets& in) {
        double y = content.y() + (content.height() - s.height) / 2;
        if (contentVerticalAlignment() == ContentVerticalAlignment::Top) {
            y = content.y();
        } else if (contentVerticalAlignment() == ContentVerticalAlignment::Bottom) {
            y = content.maxY() - s.height;
        }
        // Per-part edge insets move a part without shrinking it. When centred, the offset is half
        // the difference, so left 10 and right 0 shift it by 5. Left alignment moves it by the
        // full left inset, and Right alignment by the negated right inset.
        double dx = (in.left - in.right) / 2, dy = (in.top - in.bottom) / 2;
        if (contentHorizontalAlignment() == ContentHorizontalAlignment::Left) {
            dx = in.left;
        } else if (contentHorizontalAlignment() == ContentHorizontalAlignment::Right) {
            dx = -in.right;
        }
        return Rect(x + dx, y + dy, s.width, s.height);
    };
    imageView_->setFrame(place(image, x0, imageInsets_));
    // The title starts right after the image's clipped width, before either part's own insets are
    // applied.
    titleLabel_->setFrame(place(title, x0 + image.width, titleInsets_));
}

std::string Button::accessibilityText() const
{
    // An explicit accessibility label wins; otherwise the title on screen is used.
    if (!accessibilityLabel().empty()) {
        return accessibilityLabel();
    }
    return currentTitle();
}

std::string Button::dumpDetails() const
{
    std::string d = Control::dumpDetails();
    auto add = [&d](const std::string& s) {
        if (!s.empty()) {
            // Empty pieces are skipped, and the rest are joined with single spaces.
            d += d.empty() ? s : " " + s;
        }
    };
    if (auto img = currentImage()) {
        add("img=" + describeImage(img));
    }
    if (auto bg = currentBackgroundImage()) {
        add("bg=" + describeImage(bg));
    }
    // The pictures of the other states, by name, where they differ.
    static const std::pair<unsigned, const char*> states[] = {{ControlStateNormal, "normal"},
                                                              {ControlStateHighlighted, "highlighted"},
                                                              {ControlStateSelected, "selected"},
                                                              {ControlStateDisabled, "disabled"}};
    for (const auto& [s, word] : states) {
        // Only other states' pictures that differ from the current ones are listed, so a
        // Highlighted image identical to the current image adds nothing.
        if (s == state()) {
            continue;
        }
        auto it = content_.find(s);
        if (it == content_.end()) {
            continue;
        }
        if (it->second.image && it->second.image != currentImage()) {
            add(std::string(word) + ".img=" + describeImage(it->second.image));
        }
        if (it->second.background && it->second.background != currentBackgroundImage()) {
            add(std::string(word) + ".bg=" + describeImage(it->second.background));
        }
    }
    return d;
}

void Button::draw(platform::Canvas& canvas)
{
    // Only the background is drawn here, stretched to the bounds; the title and image appear
    // through their own subviews.
    if (auto bg = currentBackgroundImage()) {
        canvas.drawImage(*bg, bounds(), ContentMode::ScaleToFill, std::nullopt);
    }
}

}  // namespace ui
