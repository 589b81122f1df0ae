#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/RefreshControl.h"

namespace ui {

// The pull-down header of a list: added to a table (or any scroll view), it
// sits above the content and follows the offset through the scroll view's
// events. Pulled down past its height and released, or started from code,
// it stays open showing that it refreshes and runs its action (on the next
// turn of the main loop); stopRefreshing closes it. The table keeps the
// control; the action should hold its screen weakly.
class PullRefreshControl : public RefreshControl {
public:
    enum class State { Idle, Pulling, Refreshing };

    static constexpr double kHeight = 54;

    explicit PullRefreshControl(Action action = {});
    // Creates a control and adds it to the scroll view.
    static std::shared_ptr<PullRefreshControl> attachTo(ScrollView& scrollView, Action action)
    {
        return attachNew<PullRefreshControl>(scrollView, std::move(action));
    }

    std::string className() const override { return "PullRefreshControl"; }

    void startRefreshing() override;
    void stopRefreshing();
    bool isRefreshing() const override { return state_ == State::Refreshing; }
    State state() const { return state_; }
    std::string stateText() const override;

    void draw(platform::Canvas& canvas) override;

private:
    bool isPulling() const override { return state_ == State::Pulling; }
    void handle(ScrollView& scrollView, const ScrollViewEvent& event) override;
    void place() override;
    void setState(State state);

    State state_ = State::Idle;
    double insetTopBefore_ = 0;
    double pull_ = 0;
};

using PullRefreshControlPtr = std::shared_ptr<PullRefreshControl>;

}  // namespace ui
