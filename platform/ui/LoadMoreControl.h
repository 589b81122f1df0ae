#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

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
class LoadMoreControl : public View {
public:
    enum class State { Idle, Pulling, Loading, NoMoreData };
    using Action = std::function<void()>;

    static constexpr double kHeight = 44;

    explicit LoadMoreControl(Action action = {});
    static std::shared_ptr<LoadMoreControl> attachTo(ScrollView& scrollView, Action action);

    std::string className() const override { return "LoadMoreControl"; }
    std::string dumpDetails() const override;

    void setAction(Action action) { action_ = std::move(action); }
    // Starts loading as a pull-up does (nothing in the end state or while loading).
    void startRefreshing();
    // Ends loading without a page; the end state, once reached, stays.
    void stopRefreshing();
    // Ends loading with a page that arrived: the end state when it was the
    // last page, else ready to load more.
    void pageDidLoad(bool lastPage);
    // The end state (as pageDidLoad(true)).
    void showNoMoreData();
    bool isRefreshing() const { return state_ == State::Loading; }
    bool isShowingNoMoreData() const { return state_ == State::NoMoreData; }
    State state() const { return state_; }
    std::string stateText() const;
    int actionCount() const { return actions_; }

    void didMoveToSuperview() override;
    void layoutSubviews() override;

private:
    ScrollView* scrollView() const;
    void handle(ScrollView& scrollView, const ScrollViewEvent& event);
    void setState(State state);
    void place();
    void restoreInset();
    double overscroll(const ScrollView& scrollView) const;

    Action action_;
    State state_ = State::Idle;
    std::shared_ptr<void> token_;
    double insetBottomBefore_ = 0;
    bool insetApplied_ = false;
    int actions_ = 0;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
};

using LoadMoreControlPtr = std::shared_ptr<LoadMoreControl>;

}  // namespace ui
