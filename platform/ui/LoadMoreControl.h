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
// loop); it does not fire again until stopRefreshing. showNoMoreData puts it
// in its end state, in which pulling up does nothing; stopRefreshing ends
// loading and that end state alike. Hidden while the list has no rows.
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
    void stopRefreshing();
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
