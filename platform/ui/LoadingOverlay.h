#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

enum class LoadingOverlayMode { Indeterminate, Text, CustomView };

// A rounded dark box over a view: an activity indicator, a picture or
// nothing, above an optional label. The overlay covers the whole view it is
// added to (so it takes the touches meant for that view unless user
// interaction is switched off) and places its box at the view's centre moved
// by the offsets. Shown and hidden with a short fade; hiding may be delayed
// and may remove the overlay from its view.
class LoadingOverlay : public View {
public:
    // Length of the fade in and out.
    static constexpr double kFadeDuration = 0.3;
    // Folder (below the named pictures) holding the overlay's own pictures.
    static constexpr const char* kBundleName = "LoadingOverlay.bundle";

    // An overlay sized to `view`'s bounds (not added to it).
    explicit LoadingOverlay(const View& view);
    explicit LoadingOverlay(Rect frame = Rect());
    // Creates an overlay for the view, adds it on top of the view's subviews and shows it.
    static std::shared_ptr<LoadingOverlay> showAddedTo(View& view, bool animated);
    // The top-most overlay among the view's subviews, or null.
    static std::shared_ptr<LoadingOverlay> overlayForView(const View& view);
    // Hides (and removes) the top-most overlay of the view; answers whether there was one.
    static bool hideForView(View& view, bool animated);
    // A picture of the overlay's own folder ("error.png", "success.png").
    static platform::ImagePtr bundledImage(const std::string& name);

    std::string className() const override { return "LoadingOverlay"; }

    LoadingOverlayMode mode() const { return mode_; }
    void setMode(LoadingOverlayMode mode);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(const std::string& text);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(const std::string& text);
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    // Space between the box's edge and its content.
    double margin() const { return margin_; }
    void setMargin(double margin);
    // Offsets of the box's centre from the view's centre (positive: right, down).
    double xOffset() const { return xOffset_; }
    void setXOffset(double offset);
    double yOffset() const { return yOffset_; }
    void setYOffset(double offset);
    // Darkens the view around the box.
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool dim) { dimBackground_ = dim; }
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }
    // Runs once the overlay has finished hiding.
    void setCompletion(std::function<void()> completion) { completion_ = std::move(completion); }

    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds of the main loop's clock.
    void hide(bool animated, double delay);
    // Shown (not hidden and not fading out).
    bool isShowing() const { return showing_; }

    // The box in the overlay's coordinates (after layout).
    Rect boxFrame();
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<ActivityIndicatorView>& indicator() const { return indicator_; }

    void layoutSubviews() override;
    std::string accessibilityText() const override;
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;
    void didMoveToSuperview() override;

private:
    void setUp();
    void updateIndicators();
    void finishHiding();

    LoadingOverlayMode mode_ = LoadingOverlayMode::Indeterminate;
    std::string labelText_;
    std::string detailsText_;
    std::shared_ptr<View> customView_;
    std::shared_ptr<ActivityIndicatorView> indicator_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> details_;
    double margin_ = 20;
    double xOffset_ = 0;
    double yOffset_ = 0;
    bool dimBackground_ = false;
    bool removeOnHide_ = false;
    bool showing_ = false;
    uint64_t hideGeneration_ = 0;
    Rect box_;
    std::function<void()> completion_;
    platform::TimerPtr delayTimer_;
};

using LoadingOverlayPtr = std::shared_ptr<LoadingOverlay>;

}  // namespace ui
