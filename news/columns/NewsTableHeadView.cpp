/*
 * Runs the banner carousel. setModelArr wraps the items between a copy of the last and a copy of
 * the first, builds a picture and a caption for each entry, rests on page 1 and restarts the
 * timer. Each timer tick calls autoScroll to move one page. The scroll delegate methods then jump,
 * without animation, from a copy to the item it copies, and keep the page dot in step. Dragging
 * stops the timer and releasing starts it again. Taps and ticks reach the banner through weak
 * pointers, so neither keeps it alive.
 */
#include "news/columns/NewsTableHeadView.h"

#include <algorithm>
#include <cmath>

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/controls/ViewUtils.h"
#include "news/QantoNewsDetailViewController.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<NewsTableHeadView> NewsTableHeadView::initWithFrame(const ui::Rect& frame)
{
    return std::make_shared<NewsTableHeadView>(frame);
}

NewsTableHeadView::NewsTableHeadView(const ui::Rect& frame) : ui::View(frame)
{
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, frame.width(), frame.height()));
    scrollView->setPagingEnabled(true);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setBounces(false);
    // The banner owns its scroll view, so it outlives every call from it.
    scrollView->setDelegate(static_cast<ui::ScrollViewDelegate*>(this));
    addSubview(scrollView);
}

NewsTableHeadView::~NewsTableHeadView()
{
    StopAutoScroll();
}

int NewsTableHeadView::itemCount() const
{
    // setModelArr adds two copies to any list with items, so one item gives 3 entries and a count
    // of 1; an empty list gives 0.
    return modelArr.size() >= 3 ? int(modelArr.size()) - 2 : 0;
}

int NewsTableHeadView::currentPage() const
{
    const double W = scrollView->width();
    // The offset is rounded to the nearest page: an offset of 700 on a 375-point page gives 1.87,
    // which is page 2. A width of zero counts as page 0.
    return W > 0 ? int(std::lround(scrollView->contentOffset().x / W)) : 0;
}

void NewsTableHeadView::moveToPage(int page, bool animated)
{
    scrollView->setContentOffset(ui::Point{page * scrollView->width(), 0}, animated);
}

void NewsTableHeadView::setModelArr(const std::vector<NewsRow>& items)
{
    // With no items, the old pages, dots and timer all stay as they were.
    if (items.empty()) {
        return;
    }
    modelArr.clear();
    modelArr.reserve(items.size() + 2);
    // For items A, B, C the pages are C, A, B, C, A.
    modelArr.push_back(items.back());
    modelArr.insert(modelArr.end(), items.begin(), items.end());
    modelArr.push_back(items.front());

    const double W = scrollView->width();
    const double H = scrollView->height();
    scrollView->setContentSize(ui::Size{double(modelArr.size()) * W, H});
    // The previous pages are removed first, so a second load does not stack views.
    for (const auto& page : pages_) {
        page->removeFromSuperview();
    }
    pages_.clear();

    std::weak_ptr<NewsTableHeadView> weak = std::static_pointer_cast<NewsTableHeadView>(sharedView());
    for (size_t i = 0; i < modelArr.size(); ++i) {
        const NewsItemFields fields = newsItemFields(modelArr[i]);
        auto picture = std::make_shared<ui::ImageView>(ui::Rect(double(i) * W, 0, W, H));
        // Tag 200 + i maps back to modelArr[i]; tapping a copy page opens the same item as the
        // page it copies.
        picture->setTag(kFirstPageTag + int(i));
        image_view_remote::TvSetImageWithUrl(picture, fields.img, platform::Image::named("PlaceHolder"));
        picture->setUserInteractionEnabled(true);
        const int tag = picture->tag();
        view_utils::setTapActionWithBlock(*picture, [weak, tag] {
            if (auto banner = weak.lock()) {
                banner->tapClick(tag);
            }
        });
        auto caption = std::make_shared<ui::Label>(ui::Rect(double(i) * W, H - 70, W, 70));
        caption->setBackgroundColor(platform::Color::black());
        caption->setAlpha(0.5);
        caption->setNumberOfLines(2);
        caption->setLineBreakMode(platform::LineBreakMode::WordWrap);
        caption->setFont(platform::Font::boldSystemFont(15));
        caption->setTextColor(platform::Color::white());
        caption->setTextAlignment(platform::TextAlignment::Center);
        caption->setText(fields.title);
        scrollView->addSubview(picture);
        scrollView->addSubview(caption);
        pages_.push_back(picture);
        pages_.push_back(caption);
    }
    // Page 1 is the first real item.
    moveToPage(1, false);

    if (pageControl) {
        pageControl->removeFromSuperview();
    }
    // The dots are centred near the bottom, with one dot per item and not per page.
    pageControl = std::make_shared<ui::PageControl>(ui::Rect(scrollView->centerX() - 40, H - 30, 80, 30));
    pageControl->setPageIndicatorTintColor(platform::Color::lightGray());
    pageControl->setCurrentPageIndicatorTintColor(platform::Color::white());
    pageControl->setNumberOfPages(int(items.size()));
    pageControl->setCurrentPage(0);
    addSubview(pageControl);

    StopAutoScroll();
    startAutoScroll();
}

void NewsTableHeadView::tapClick(int tag)
{
    const int index = tag - kFirstPageTag;
    // A tag outside the pages, such as one below 200, is ignored.
    if (index < 0 || size_t(index) >= modelArr.size()) {
        return;
    }
    ui::ViewController* owner = view_utils::ViewController(*this);
    ui::NavigationController* nav = owner ? owner->navigationController() : nullptr;
    if (!nav) {
        return;
    }
    auto detail = std::make_shared<QantoNewsDetailViewController>();
    detail->setTitle("新闻详情");
    detail->setType(1);
    detail->setModel(newsDetailRecord(modelArr[size_t(index)]));
    nav->pushViewController(detail, true);
}

void NewsTableHeadView::autoScroll()
{
    const int n = itemCount();
    if (n == 0) {
        return;
    }
    // From the front copy (where a swipe may have left it) the next page is the first item.
    const int target = std::min(currentPage() + 1, n + 1);
    // A target past the last item is the copy of the first, so dot 0 lights; otherwise the dot is
    // target - 1.
    pageControl->setCurrentPage(target > n ? 0 : target - 1);
    moveToPage(target, true);
}

void NewsTableHeadView::scrollViewDidEndScrollingAnimation(ui::ScrollView&)
{
    // The advance onto the copy of the first item rests on that item's own page.
    const int n = itemCount();
    if (n > 0 && currentPage() == n + 1) {
        // The copy and the first item show the same picture, so this jump is not seen.
        moveToPage(1, false);
    }
}

void NewsTableHeadView::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    const int n = itemCount();
    if (n == 0) {
        return;
    }
    // With 3 items, a swipe to page 0 jumps to page 3 (dot 2), and a swipe to page 3 jumps to page
    // 0, which shows the same item. A swipe to page 4 jumps to page 1 (dot 0); page 2 lights dot
    // 1.
    const int p = currentPage();
    if (p == 0) {
        moveToPage(n, false);
        pageControl->setCurrentPage(n - 1);
    } else if (p == 1) {
        pageControl->setCurrentPage(0);
    } else if (p == n) {
        pageControl->setCurrentPage(n - 1);
        moveToPage(0, false);
    } else if (p == n + 1) {
        moveToPage(1, false);
        pageControl->setCurrentPage(0);
    } else {
        pageControl->setCurrentPage(p - 1);
    }
}

void NewsTableHeadView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    StopAutoScroll();
}

void NewsTableHeadView::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    // The timer restarts whether or not the scroll goes on decelerating.
    ConfigTimer();
}

void NewsTableHeadView::StopAutoScroll()
{
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
}

void NewsTableHeadView::ConfigTimer()
{
    startAutoScroll();
}

void NewsTableHeadView::startAutoScroll()
{
    StopAutoScroll();
    // With no items, or an interval of zero or less, no timer is left running.
    if (itemCount() == 0 || repeatTime <= 0) {
        return;
    }
    // One timer on the main run loop, which fires it whatever the table is doing.
    std::weak_ptr<NewsTableHeadView> weak = std::static_pointer_cast<NewsTableHeadView>(sharedView());
    // The timer repeats every repeatTime seconds until StopAutoScroll invalidates it.
    timer = platform::Timer::scheduled(double(repeatTime), true, [weak](platform::Timer&) {
        if (auto banner = weak.lock()) {
            banner->autoScroll();
        }
    });
}
