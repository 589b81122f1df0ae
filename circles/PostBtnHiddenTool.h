#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

// The floating post button of the forum tab; one for the process.
class PostBtnHiddenTool : public ui::Button {
public:
    PostBtnHiddenTool();
    static std::shared_ptr<PostBtnHiddenTool> shareButtonInstance();
    // Drops the shared instance (tests start from a fresh one).
    static void resetSharedInstance();

    std::string className() const override { return "PostBtnHiddenTool"; }

    void hiden();
    void show();

    // The button's resting top and its top while out of sight, in the tab
    // root's view (H: the main screen's height, counting a 64-point
    // navigation bar and a 49-point tab bar).
    static double restingTop();
    static double hiddenTop();
};

// The placement rule every list page of the forum tab applies to its own
// table: a drag remembers where it started; each scroll moves the shared
// button out of sight while the list is further down than that, back
// otherwise.
class PostButtonPlacement {
public:
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView);
    void scrollViewDidScroll(ui::ScrollView& scrollView);
    float startOffset() const { return startOffset_; }

private:
    float startOffset_ = 0;
};
