#pragma once

#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class ElasticRefreshView;

class ElasticRefreshViewDelegate {
public:
    virtual ~ElasticRefreshViewDelegate() = default;
    // The drop broke: refreshing has started.
    virtual void onElasticRefresh(ElasticRefreshView& view) {}
};

// The elastic pull-to-refresh of the chat and conversation lists: a drop
// that stretches from the top of the table as it is pulled down and breaks
// into a spinner once pulled past kBreakDistance, which starts refreshing.
// The table does not feed it by itself: its owner passes the table's scroll
// and end-of-drag events in (scrollViewDidScroll, scrollViewDidEndDragging).
// endRefresh closes it.
class ElasticRefreshView : public View {
public:
    static constexpr double kBreakDistance = 90;
    static constexpr double kRefreshingHeight = 32;

    ElasticRefreshView();

    std::string className() const override { return "ElasticRefreshView"; }
    std::string dumpDetails() const override;

    void setDelegate(std::weak_ptr<ElasticRefreshViewDelegate> delegate) { delegate_.set(std::move(delegate)); }
    void setDelegate(ElasticRefreshViewDelegate* delegate) { delegate_.set(delegate); }

    // The look.
    double topInset = 0;                 // the table's own top inset
    bool vanishesWhenPulledBack = true;  // vanishes when the pull goes back before breaking
    Color bodyColor = Color::gray();
    Color skinColor = Color::gray();
    Color shadowColor = Color::gray();
    double lineWidth = 1.0;
    double shadowBlur = 4.0;

    // Events of the table this view lies in.
    void scrollViewDidScroll();
    void scrollViewDidEndDragging();
    void endRefresh();

    bool isLoading() const { return loading_; }
    // How far the table is pulled down past its top.
    double pullDistance() const { return pull_; }

    void didMoveToSuperview() override;
    void layoutSubviews() override;
    void draw(platform::Canvas& canvas) override;

private:
    ScrollView* scrollView() const;
    void begin();

    DelegateRef<ElasticRefreshViewDelegate> delegate_;
    bool loading_ = false;
    bool broken_ = false;
    double pull_ = 0;
    std::shared_ptr<ActivityIndicatorView> spinner_;
};

using ElasticRefreshViewPtr = std::shared_ptr<ElasticRefreshView>;

}  // namespace ui
