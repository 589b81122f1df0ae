#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

// The pull-down header of a list: added to a table (or any scroll view), it
// sits above the content and follows the offset through the scroll view's
// events. Pulled down past its height and released, or started from code,
// it stays open showing that it refreshes and runs its action (on the next
// turn of the main loop); stopRefreshing closes it. The table keeps the
// control; the action should hold its screen weakly.
class PullRefreshControl : public View {
public:
    enum class State { Idle, Pulling, Refreshing };
    using Action = std::function<void()>;

    static constexpr double kHeight = 54;

    explicit PullRefreshControl(Action action = {});
    // Creates a control and adds it to the scroll view.
    static std::shared_ptr<PullRefreshControl> attachTo(ScrollView& scrollView, Action action);

    std::string className() const override { return "PullRefreshControl"; }
    std::string dumpDetails() const override;

    void setAction(Action action) { action_ = std::move(action); }
    void startRefreshing();
    void stopRefreshing();
    bool isRefreshing() const { return state_ == State::Refreshing; }
    State state() const { return state_; }
    std::string stateText() const;
    // How many times the action ran.
    int actionCount() const { return actions_; }

    void didMoveToSuperview() override;
    void layoutSubviews() override;
    void draw(platform::Canvas& canvas) override;

private:
    ScrollView* scrollView() const;
    void handle(ScrollView& scrollView, const ScrollViewEvent& event);
    void setState(State state);
    void place();

    Action action_;
    State state_ = State::Idle;
    std::shared_ptr<void> token_;
    double insetTopBefore_ = 0;
    double pull_ = 0;
    int actions_ = 0;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
};

using PullRefreshControlPtr = std::shared_ptr<PullRefreshControl>;

}  // namespace ui
