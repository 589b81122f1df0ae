/*
 * Draws a transparent overlay the size of its host view, with a rounded dark box holding an
 * indicator or custom view on top and a label and detail label below. Setters store a value, then
 * either rebuild the top view through updateIndicators or mark the layout dirty. layoutSubviews
 * computes box_, which draw fills. show and hide fade the alpha. Every show and hide bumps
 * hideGeneration_, so an animated hide finishes only if nothing came after it. finishHiding hides
 * the overlay, stops the indicator, can remove the overlay from its superview, and runs the
 * completion once.
 */
#include "platform/ui/LoadingOverlay.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"

namespace ui {

namespace {
constexpr double kBoxAlpha = 0.9;

constexpr double kIndicatorSize = 37;
constexpr double kPadding = 4;  // between the indicator and the label
constexpr double kBoxCornerRadius = 10;

}  // namespace

// Only the view's bounds are taken, so the frame's origin is zero; didMoveToSuperview resizes the
// overlay again once it is added.
LoadingOverlay::LoadingOverlay(const View& view) : View(view.bounds())
{
    setUp();
}

LoadingOverlay::LoadingOverlay(Rect frame) : View(frame)
{
    setUp();
}

void LoadingOverlay::setUp()
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight | FlexibleLeftMargin | FlexibleRightMargin |
                        FlexibleTopMargin | FlexibleBottomMargin);
    // The overlay starts fully transparent until show fades it in.
    setAlpha(0);
    // The indicator is created here but attached only by updateIndicators, according to the mode.
    indicator_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    label_ = std::make_shared<Label>();
    label_->setFont(platform::Font::boldSystemFont(16));
    label_->setTextColor(Color::white());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(0);
    details_ = std::make_shared<Label>();
    details_->setFont(platform::Font::boldSystemFont(12));
    details_->setTextColor(Color::white());
    details_->setTextAlignment(TextAlignment::Center);
    details_->setNumberOfLines(0);
    addSubview(label_);
    addSubview(details_);
    updateIndicators();
}

std::shared_ptr<LoadingOverlay> LoadingOverlay::showAddedTo(View& view, bool animated)
{
    auto overlay = std::make_shared<LoadingOverlay>(view);
    // Adding the overlay first lets didMoveToSuperview size it to the view before show lays out
    // the box.
    view.addSubview(overlay);
    overlay->show(animated);
    return overlay;
}

std::shared_ptr<LoadingOverlay> LoadingOverlay::overlayForView(const View& view)
{
    const auto& subs = view.subviews();
    // The search runs from the end, so the most recently added overlay, the one on top, is found
    // first.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (auto overlay = std::dynamic_pointer_cast<LoadingOverlay>(*it)) {
            return overlay;
        }
    }
    return nullptr;
}

bool LoadingOverlay::hideForView(View& view, bool animated)
{
    auto overlay = overlayForView(view);
    if (!overlay) {
        return false;
    }
    // The overlay found here leaves its view after hiding, even if it was created without that
    // setting.
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->hide(animated);
    return true;
}

platform::ImagePtr LoadingOverlay::bundledImage(const std::string& name)
{
    return platform::Image::named(std::string(kBundleName) + "/" + name);
}

void LoadingOverlay::setMode(LoadingOverlayMode mode)
{
    mode_ = mode;
    updateIndicators();
}

void LoadingOverlay::setLabelText(const std::string& text)
{
    labelText_ = text;
    label_->setText(text);
    setNeedsLayout();
}

void LoadingOverlay::setDetailsLabelText(const std::string& text)
{
    detailsText_ = text;
    details_->setText(text);
    setNeedsLayout();
}

void LoadingOverlay::setCustomView(std::shared_ptr<View> view)
{
    customView_ = std::move(view);
    updateIndicators();
}

void LoadingOverlay::setMargin(double margin)
{
    margin_ = margin;
    setNeedsLayout();
}

void LoadingOverlay::setXOffset(double offset)
{
    xOffset_ = offset;
    setNeedsLayout();
}

void LoadingOverlay::setYOffset(double offset)
{
    yOffset_ = offset;
    setNeedsLayout();
}

void LoadingOverlay::updateIndicators()
{
    // Both candidates are detached before the mode's own view is attached again; Text mode
    // attaches neither.
    indicator_->removeFromSuperview();
    if (customView_) {
        customView_->removeFromSuperview();
    }
    if (mode_ == LoadingOverlayMode::Indeterminate) {
        addSubview(indicator_);
        indicator_->startAnimating();
    } else if (mode_ == LoadingOverlayMode::CustomView && customView_) {
        addSubview(customView_);
    }
    setNeedsLayout();
}

void LoadingOverlay::show(bool animated)
{
    // Bumping the generation makes an animated hide that is still running skip finishHiding, so it
    // cannot hide this overlay after it is shown again.
    ++hideGeneration_;
    if (delayTimer_) {
        delayTimer_->invalidate();
        delayTimer_.reset();
    }
    showing_ = true;
    setHidden(false);
    // Layout runs before the fade-in, so the box is already in place when it appears.
    layoutIfNeeded();
    if (animated) {
        setAlpha(0);
        animate(kFadeDuration, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void LoadingOverlay::hide(bool animated)
{
    if (delayTimer_) {
        delayTimer_->invalidate();
        delayTimer_.reset();
    }
    showing_ = false;
    // The animation's completion compares this value, so a later show or hide cancels this hide's
    // end.
    uint64_t generation = ++hideGeneration_;
    if (!animated) {
        setAlpha(0);
        finishHiding();
        return;
    }
    // A weak pointer exists only when a shared_ptr owns the overlay; otherwise the completion
    // finds nothing and does not finish hiding.
    std::weak_ptr<View> weak = weak_from_this().expired() ? std::weak_ptr<View>() : sharedView();
    animate(kFadeDuration, [this] { setAlpha(0); },
            [weak, generation](bool) {
                auto self = std::static_pointer_cast<LoadingOverlay>(weak.lock());
                if (self && self->hideGeneration_ == generation) {
                    self->finishHiding();
                }
            });
}

void LoadingOverlay::hide(bool animated, double delay)
{
    if (delayTimer_) {
        delayTimer_->invalidate();
    }
    std::weak_ptr<View> weak = weak_from_this().expired() ? std::weak_ptr<View>() : sharedView();
    // The timer fires once. Its handler clears delayTimer_ before calling hide, so hide does not
    // invalidate the timer that is firing.
    delayTimer_ = platform::Timer::scheduled(delay, false, [weak, animated](platform::Timer&) {
        if (auto self = std::static_pointer_cast<LoadingOverlay>(weak.lock())) {
            self->delayTimer_.reset();
            self->hide(animated);
        }
    });
}

void LoadingOverlay::finishHiding()
{
    setHidden(true);
    if (mode_ == LoadingOverlayMode::Indeterminate) {
        indicator_->stopAnimating();
    }
    // Keep ourselves alive while leaving the superview and running the completion.
    std::shared_ptr<View> keep = weak_from_this().expired() ? nullptr : sharedView();
    if (removeOnHide_) {
        removeFromSuperview();
    }
    if (auto completion = std::move(completion_)) {
        // A moved-from std::function has an unspecified state, so the member is cleared
        // explicitly; the completion then runs at most once per setCompletion.
        completion_ = nullptr;
        completion();
    }
}

void LoadingOverlay::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (auto* parent = superview()) {
        // The overlay always covers its new parent completely.
        setFrame(parent->bounds());
    }
}

Rect LoadingOverlay::boxFrame()
{
    // Forcing layout first makes the returned box reflect the latest text and mode.
    layoutIfNeeded();
    return box_;
}

void LoadingOverlay::layoutSubviews()
{
    const Rect b = bounds();
    // Four margins are kept, two inside the box and two around it. A width of 320 with margin 20
    // allows content 240 wide; the result is never below zero.
    const double maxWidth = std::max(0.0, b.width() - 4 * margin_);
    double width = 0;
    double height = 0;
    View* top = nullptr;
    Size topSize;
    if (mode_ == LoadingOverlayMode::Indeterminate) {
        top = indicator_.get();
        topSize = {kIndicatorSize, kIndicatorSize};
    } else if (mode_ == LoadingOverlayMode::CustomView && customView_) {
        top = customView_.get();
        topSize = customView_->bounds().size;
        // A custom view with empty bounds is asked for its fitting size instead.
        if (topSize.width <= 0 || topSize.height <= 0) {
            topSize = customView_->sizeThatFits({maxWidth, 1e6});
        }
    }
    if (top) {
        width = topSize.width;
        height = topSize.height;
    }
    Size labelSize;
    if (!labelText_.empty()) {
        labelSize = label_->sizeThatFits({maxWidth, 1e6});
        labelSize.width = std::min(labelSize.width, maxWidth);
        width = std::max(width, labelSize.width);
        // Padding goes only between items: an indicator of 37 plus a label 19 tall gives
        // 37+4+19=60, and the box is 100 tall with margin 20.
        height += (height > 0 ? kPadding : 0) + labelSize.height;
    }
    Size detailsSize;
    if (!detailsText_.empty()) {
        detailsSize = details_->sizeThatFits({maxWidth, 1e6});
        detailsSize.width = std::min(detailsSize.width, maxWidth);
        width = std::max(width, detailsSize.width);
        height += (height > 0 ? kPadding : 0) + detailsSize.height;
    }
    const double boxWidth = width + 2 * margin_;
    const double boxHeight = height + 2 * margin_;
    const double cx = b.midX() + xOffset_;
    const double cy = b.midY() + yOffset_;
    box_ = Rect(cx - boxWidth / 2, cy - boxHeight / 2, boxWidth, boxHeight);

    double y = box_.y() + margin_;
    if (top) {
        top->setFrame(Rect(cx - topSize.width / 2, y, topSize.width, topSize.height));
        y += topSize.height + kPadding;
    }
    // Empty text hides its label, and no frame is computed for it.
    label_->setHidden(labelText_.empty());
    if (!labelText_.empty()) {
        label_->setFrame(Rect(cx - labelSize.width / 2, y, labelSize.width, labelSize.height));
        y += labelSize.height + kPadding;
    }
    details_->setHidden(detailsText_.empty());
    if (!detailsText_.empty()) {
        details_->setFrame(Rect(cx - detailsSize.width / 2, y, detailsSize.width, detailsSize.height));
    }
}

std::string LoadingOverlay::accessibilityText() const
{
    return labelText_;
}

std::string LoadingOverlay::dumpDetails() const
{
    // Any mode other than Indeterminate or Text is reported as custom.
    const char* mode = mode_ == LoadingOverlayMode::Indeterminate ? "indeterminate"
                       : mode_ == LoadingOverlayMode::Text     ? "text"
                                                               : "custom";
    return std::string("mode=") + mode + (showing_ ? " showing" : " hidden");
}

void LoadingOverlay::draw(platform::Canvas& canvas)
{
    // The dimming fills the whole overlay at half alpha beneath the box.
    if (dimBackground_) {
        canvas.fillRect(bounds(), Color::white(0, 0.5));
    }
    // Dark enough that a hint reads over any control under it.
    canvas.fillRoundedRect(box_, kBoxCornerRadius, Color::white(0, kBoxAlpha));
}

}  // namespace ui
