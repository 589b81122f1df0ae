#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& sheet, int index) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int index) {}
    virtual void willPresentActionSheet(ActionSheet& sheet) {}
};

// A sheet of buttons from the bottom of the screen. Indices follow the order
// of creation: the destructive button first, then the other titles, then the
// cancel button (shown apart at the bottom). A tap outside the sheet counts
// as the cancel button when there is one. With the keyboard up the sheet
// stands above it and its bar (see AlertPlacement).
class ActionSheet : public OverlayPanel {
public:
    using ClickHandler = std::function<void(ActionSheet&, int)>;

    ActionSheet(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                const std::optional<std::string>& cancelButtonTitle,
                const std::optional<std::string>& destructiveButtonTitle, const std::vector<std::string>& otherTitles);
    static std::shared_ptr<ActionSheet> create(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                                               const std::optional<std::string>& cancelButtonTitle,
                                               const std::optional<std::string>& destructiveButtonTitle,
                                               const std::vector<std::string>& otherTitles = {});

    std::string className() const override { return "ActionSheet"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }

    int destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(int index) { destructiveIndex_ = index; }
    int firstOtherButtonIndex() const;

    // Shows the sheet over the screen of `view` (in the alert overlay
    // window); it belongs to that screen (with no view, to the screen that
    // listens to it, else the one in front).
    void showInView(View* view);

    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void layoutSubviews() override;
    std::string dumpDetails() const override;

private:
    void arrive() override;
    void rebuild() override;
    void withdrawn() override;
    void reportClicked(int index) override;
    void reportWillDismiss(int index) override;
    void reportDidDismiss(int index) override;

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    ClickHandler clickHandler_;
    int destructiveIndex_ = -1;
    std::shared_ptr<View> panel_;
    // The rounded group of the title and the buttons other than cancel; it
    // scrolls when they do not fit the room above the keyboard.
    std::shared_ptr<ScrollView> group_;
    std::shared_ptr<Label> titleLabel_;
    // Hairlines between the rows of the group, top to bottom.
    std::vector<std::shared_ptr<View>> separators_;
    AlertPlacement placement_;
};

using ActionSheetPtr = std::shared_ptr<ActionSheet>;

}  // namespace ui
