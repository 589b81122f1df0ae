#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/RefreshControl.h"

namespace ui {

// The load-more footer of a list: added to a table, it sits below the last
// row. Pulled up past the last row by its height and released, it stays
// shown while loading and runs its action (on the next turn of the main
// loop); it does not fire again until the load ends. Hidden while the list
// has no rows.
//
// How a load ends decides what the footer does next. A page that arrived
// (whichever page, also a first page loaded again by a pull-down or a new
// filter) goes to pageDidLoad: the last page puts the footer in its end
// state, in which pulling up does nothing; any other page makes it ready to
// load more, out of the end state too. A request that brought no page (a
// failure, a refusal) only stops loading: stopRefreshing keeps the end state,
// since the list ends where it did.
class LoadMoreControl : public RefreshControl {
public:
    enum class State { Idle, Pulling, Loading, NoMoreData };

    static constexpr double kHeight = 44;

    explicit LoadMoreControl(Action action = {});
    static std::shared_ptr<LoadMoreControl> attachTo(ScrollView& scrollView, Action action)
    {
        return attachNew<LoadMoreControl>(scrollView, std::move(action));
    }

    std::string className() const override { return "LoadMoreControl"; }

    // Starts loading as a pull-up does (nothing in the end state or while loading).
    void startRefreshing() override;
    // Ends loading without a page; the end state, once reached, stays.
    void stopRefreshing();
    // Ends loading with a page that arrived: the end state when it was the
    // last page, else ready to load more.
    void pageDidLoad(bool lastPage);
    // The end state (as pageDidLoad(true)).
    void showNoMoreData();
    bool isRefreshing() const override { return state_ == State::Loading; }
    bool isShowingNoMoreData() const { return state_ == State::NoMoreData; }
    State state() const { return state_; }
    std::string stateText() const override;

private:
    bool isPulling() const override { return state_ == State::Pulling; }
    void handle(ScrollView& scrollView, const ScrollViewEvent& event) override;
    void place() override;
    void setState(State state);
    void restoreInset();
    double overscroll(const ScrollView& scrollView) const;

    State state_ = State::Idle;
    double insetBottomBefore_ = 0;
    bool insetApplied_ = false;
};

using LoadMoreControlPtr = std::shared_ptr<LoadMoreControl>;

}  // namespace ui
