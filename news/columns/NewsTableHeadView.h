#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "news/records/NewsOffLineModel.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// The banner of the headlines list: an endlessly paging carousel of items
// that advances by itself every `repeatTime` seconds. With n items it has
// n + 2 pages: a copy of the last item, the items, a copy of the first item;
// it rests on pages 1 to n (or on the front copy after a swipe to the last
// item), and one dot per item shows where it is.
class NewsTableHeadView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr int kFirstPageTag = 200;

    static std::shared_ptr<NewsTableHeadView> initWithFrame(const ui::Rect& frame);
    explicit NewsTableHeadView(const ui::Rect& frame);
    ~NewsTableHeadView() override;
    std::string className() const override { return "NewsTableHeadView"; }

    // Shows the items (nothing changes for none) and starts the advance anew.
    void setModelArr(const std::vector<NewsRow>& items);
    // A tap on the page of that tag opens its item.
    void tapClick(int tag);
    // One page further, animated; after the last item comes the first.
    void autoScroll();
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
    void StopAutoScroll();
    void ConfigTimer();
    // Restarts the advance when there are items.
    void startAutoScroll();

    // The number of items (the pages less the two copies).
    int itemCount() const;
    // The page in view, from 0.
    int currentPage() const;
    bool isAutoScrolling() const { return timer != nullptr; }

    std::vector<NewsRow> modelArr;
    int64_t repeatTime = 0;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::PageControl> pageControl;
    platform::TimerPtr timer;

private:
    void moveToPage(int page, bool animated);
    std::vector<std::shared_ptr<ui::View>> pages_;
};
