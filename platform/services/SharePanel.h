#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/services/OutsideServices.h"
#include "platform/ui/AlertView.h"

namespace platform {

// The share panel from the bottom of the screen in the alert overlay: one
// button per target, then "取消". Shown by ShareService::presentSharePanel
// for the screen that presents it: when that screen leaves the window the
// panel goes, and a target chosen after that shares nothing.
class SharePanel : public ui::OverlayPanel {
public:
    SharePanel(ShareContent content, std::vector<std::string> platformNames, std::weak_ptr<ShareDelegate> delegate);

    std::string className() const override { return "SharePanel"; }
    // The button title of a target.
    static std::string titleOf(const std::string& platformName);

    const std::vector<std::string>& platformNames() const { return names_; }
    // Shows the panel for `owner` (as a rule the presenting screen).
    void show(const ui::FloatOwner& owner);

    void layoutSubviews() override;
    void touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

private:
    void rebuild() override;
    void reportClicked(int index) override;
    void reportWillDismiss(int index) override {}
    void reportDidDismiss(int index) override;

    ShareContent content_;
    std::vector<std::string> names_;
    std::weak_ptr<ShareDelegate> delegate_;
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::Label> titleLabel_;
    int chosen_ = -1;
};

}  // namespace platform
