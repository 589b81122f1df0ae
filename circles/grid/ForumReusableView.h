#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "foundation/routes/ScreenRoutes.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "news/records/newsDataModel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

// A full-width paging carousel of pictures with titles that advances by
// itself and wraps round both ways. Its items are recommended topics (the
// default; a tap opens the topic) or, in impression mode, impressions (a tap
// opens the item detail page as an impression).
//
// With n items the scroll view holds n + 2 pages: a copy of the last item,
// the items, a copy of the first. One repeating timer on the main loop moves
// it on; it pauses while a finger drags and while the application is not
// active, and stops for good when the carousel goes.
class ForumReusableView : public ui::CollectionReusableView,
                          public routes::ForumReusableView,
                          public ui::ScrollViewDelegate {
public:
    // One page's item: a topic, or an impression.
    struct Item {
        ForumListDataModelPtr topic;
        QSFriendInfoModelPtr impression;
    };

    static constexpr int kFirstPageTag = 204;
    static constexpr double kBandHeight = 55;

    explicit ForumReusableView(ui::Rect frame = ui::Rect());
    ~ForumReusableView() override;

    std::string className() const override { return "ForumReusableView"; }

    // The arranged pages: the last item, every item in order, the first item.
    const std::vector<Item>& modelArr() const { return modelArr_; }
    int64_t repeatTime = 0;
    bool isImpression = false;

    void setRepeatTime(int64_t seconds) override { repeatTime = seconds; }
    void setIsImpression(bool value) override { isImpression = value; }
    // Builds the pages and starts the timer; an empty list changes nothing.
    void setModelArr(const std::vector<ForumListDataModelPtr>& topics);
    void setModelArr(const std::vector<QSFriendInfoModelPtr>& impressions) override;

    static newsDataModelPtr toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model);

    void startAutoScroll() override;
    void ConfigTimer();
    void StopAutoScroll() override;
    void autoScroll();

    void applicationWillResignActive();
    void applicationDidBecomeActive();

    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    void tapClick(ui::GestureRecognizer& tap);
    void impressionTapClick(ui::GestureRecognizer& tap);

    // What the carousel shows (tests and the runner read these).
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const platform::TimerPtr& timer() const { return timer_; }
    const std::shared_ptr<ui::Button>& pageBtn() const { return pageBtn_; }
    const std::shared_ptr<ui::Label>& pageLabel() const { return pageLabel_; }
    int64_t numberOfPages() const { return numberOfPages_; }
    int64_t currentPage() const { return currentPage_; }
    // The page on screen (the offset over the screen width).
    int64_t pageOnScreen() const;

private:
    void buildPages(std::vector<Item> items);
    void showPage(int64_t page, bool animated);
    void updatePageLabel();
    const Item* itemOfTap(const ui::GestureRecognizer& tap) const;

    std::vector<Item> modelArr_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    platform::TimerPtr timer_;
    std::shared_ptr<ui::Button> pageBtn_;
    std::shared_ptr<ui::Label> pageLabel_;
    int64_t numberOfPages_ = 0;
    int64_t currentPage_ = 0;
    platform::ObserverToken resignObserver_;
    platform::ObserverToken activeObserver_;
};
