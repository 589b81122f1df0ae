#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

// The grey of the status text a list's pull-to-refresh and load-more controls show.
inline const platform::Color kRefreshTextColor = platform::Color::rgb(120, 120, 120);

// What the pull-down header and the load-more footer of a list share: the
// state's text centred with a spinner left of it that turns while the
// control loads; the scroll view it is added to, whose events it follows
// (a short list still bounces, so it can be pulled); and its action, run on
// the next turn of the main loop once it starts loading, if it still loads
// then. The scroll view keeps the control; the action should hold its screen
// weakly.
class RefreshControl : public View {
public:
    using Action = std::function<void()>;

    std::string dumpDetails() const override;

    void setAction(Action action) { action_ = std::move(action); }
    virtual std::string stateText() const = 0;
    // Starts loading as a release after pulling far enough does.
    virtual void startRefreshing() = 0;
    virtual bool isRefreshing() const = 0;
    // How many times the action ran.
    int actionCount() const { return actions_; }

    void didMoveToSuperview() override;
    void layoutSubviews() override;

protected:
    RefreshControl(Rect frame, Action action);

    // Creates a control and adds it to the scroll view.
    template <class Control>
    static std::shared_ptr<Control> attachNew(ScrollView& scrollView, Action action)
    {
        auto control = std::make_shared<Control>(std::move(action));
        scrollView.addSubview(control);
        return control;
    }

    ScrollView* scrollView() const;
    // Pulled far enough: a release starts loading.
    virtual bool isPulling() const = 0;
    // The scroll view's events but the end of a drag, once the control is in one.
    virtual void handle(ScrollView& scrollView, const ScrollViewEvent& event) = 0;
    // Puts the control where it belongs in the scroll view.
    virtual void place() = 0;
    // Shows the state's text; the spinner turns while `loading`.
    void showState(bool loading);
    // Runs the action on the next turn of the main loop, unless the control stopped loading by then.
    void runActionSoon();
    const std::shared_ptr<Label>& label() const { return label_; }

private:
    Action action_;
    std::shared_ptr<void> token_;
    int actions_ = 0;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
};

}  // namespace ui
