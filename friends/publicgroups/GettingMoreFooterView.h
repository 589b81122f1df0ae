#pragma once

#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The public groups list's footer: the state of the next-page load.
class GettingMoreFooterView : public ui::View {
public:
    enum State : int {
        StateInitial = 0,
        StateMore = 1,      // more pages available: nothing shown
        StateLoading = 2,   // the spinning indicator
        StateNoMore = 3,    // "noMore"
        StateFailed = 4,    // "loadDataFailed"
    };

    explicit GettingMoreFooterView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "GettingMoreFooterView"; }

    const std::shared_ptr<ui::ActivityIndicatorView>& activity() const { return activity_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    int state() const { return state_; }
    // An unknown value is kept and changes nothing shown.
    void setState(int state);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ActivityIndicatorView> activity_;
    std::shared_ptr<ui::Label> label_;
    int state_ = StateInitial;
};
