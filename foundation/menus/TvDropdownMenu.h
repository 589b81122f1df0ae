#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {
class FloatingTie;
}

// The one dropdown component: a popover under a button, a transparent view
// over the whole top window holding a picture-backed container with one
// content view (or the view of a content screen). It closes on any touch
// outside its content. Placement: 2 at the screen's right edge (4 points
// in), 1 centred under the source, anything else at the left; it fades in
// and out.
//
// It belongs to the screen that shows its source (the screen whose bar holds
// a bar button): when that screen leaves the window (popped, replaced,
// covered) the menu goes at once, and a row chosen after that runs nothing
// (the lists ask screenStays()).
//
// DropdownMenu is the same component in its fixed look: one picture, the
// container hung 8 points under the source and 30 points left of its
// centre, no fade.
class TvDropdownMenu : public ui::View {
public:
    static constexpr double kFadeDuration = 0.35;
    static constexpr double kTurnDuration = 0.4;

    explicit TvDropdownMenu(ui::Rect frame = ui::Rect());
    static std::shared_ptr<TvDropdownMenu> menu();
    std::string className() const override { return "TvDropdownMenu"; }

    unsigned orendation() const { return orendation_; }
    void setOrendation(unsigned orendation) { orendation_ = orendation; }
    const platform::ImagePtr& backGroundImage() const { return backGroundImage_; }
    void setBackGroundImage(platform::ImagePtr image) { backGroundImage_ = std::move(image); }

    // The container, built on first use from the placement and picture of that moment.
    std::shared_ptr<ui::ImageView> containerView();
    const std::shared_ptr<ui::View>& content() const { return content_; }
    void setContent(std::shared_ptr<ui::View> view);
    const std::shared_ptr<ui::ViewController>& contentController() const { return contentController_; }
    void setContentController(std::shared_ptr<ui::ViewController> controller);
    ui::View* fromView() const { return fromView_.get(); }

    void showFrom(const std::shared_ptr<ui::View>& from);
    // Also turns the source upside down until dismiss turns it back.
    void showFromWithAnimation(const std::shared_ptr<ui::View>& from);
    void dismiss();

    // The screen the menu was shown for still shows: a choice may act.
    bool screenStays() const;
    // Runs a chosen row's `choice` while the screen the menu was shown for
    // still shows (nothing otherwise), then closes the menu.
    void choose(const std::function<void()>& choice);

    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

protected:
    // The fixed look of DropdownMenu.
    struct FixedLook {};
    TvDropdownMenu(ui::Rect frame, FixedLook);

private:
    void show(const std::shared_ptr<ui::View>& from, double defaultLeft);
    // Its screen went: it leaves at once.
    void leave();

    std::weak_ptr<ui::ImageView> container_;
    std::shared_ptr<ui::View> content_;
    std::shared_ptr<ui::ViewController> contentController_;
    std::shared_ptr<ui::View> fromView_;
    unsigned orendation_ = 0;
    platform::ImagePtr backGroundImage_;
    bool fixedLook_ = false;
    bool dismissing_ = false;
    std::shared_ptr<ui::FloatingTie> tie_;
};

// The dropdown in its fixed look (see TvDropdownMenu).
class DropdownMenu : public TvDropdownMenu {
public:
    explicit DropdownMenu(ui::Rect frame = ui::Rect());
    static std::shared_ptr<DropdownMenu> menu();
    std::string className() const override { return "DropdownMenu"; }
};
