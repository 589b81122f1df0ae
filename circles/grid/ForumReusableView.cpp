/*
 * Turns a list of topics or impressions into full-screen-width picture pages in a paging scroll
 * view, with a page counter in the corner. setModelArr drops null entries and hands the rest to
 * buildPages, which lays out the wrap copies, shows the first real page and starts the timer. The
 * timer calls autoScroll, and after a swipe scrollViewDidEndDecelerating corrects the counter and
 * leaves the copy pages. Both share currentPage_, numberOfPages_ and the page arithmetic of
 * pageOnScreen and showPage. Taps resolve a picture's tag back to its Item.
 */
#include "circles/grid/ForumReusableView.h"

#include <cmath>

#include "circles/detail/ForumDetailViewController.h"
#include "foundation/controls/ImageViewRemote.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// The position (1 to n) of the item that page `page` shows.
int64_t positionOfPage(int64_t page, int64_t n)
{
    // Page 0 is the copy of the last item and page n + 1 the copy of the first: with n = 4, page 0
    // gives 4 and page 5 gives 1.
    if (page <= 0) {
        return n;
    }
    if (page > n) {
        return 1;
    }
    return page;
}

}  // namespace

ForumReusableView::ForumReusableView(ui::Rect frame) : ui::CollectionReusableView(frame)
{
    // The tokens end both observations when the carousel goes.
    auto& center = platform::NotificationCenter::defaultCenter();
    // These observations pause the timer while the application is inactive and restart it when it
    // becomes active again.
    resignObserver_ = center.observe(this, ui::kApplicationWillResignActiveNotification,
                                     [this](const platform::Notification&) { applicationWillResignActive(); });
    activeObserver_ = center.observe(this, ui::kApplicationDidBecomeActiveNotification,
                                     [this](const platform::Notification&) { applicationDidBecomeActive(); });

    scrollView_ = std::make_shared<ui::ScrollView>(frame);
    scrollView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    // Without bouncing, the content never moves past the copy pages at either end.
    scrollView_->setBounces(false);
    // The scroll view lives inside the carousel, so it may name it plainly.
    scrollView_->setDelegate(static_cast<ui::ScrollViewDelegate*>(this));
    addSubview(scrollView_);
}

ForumReusableView::~ForumReusableView()
{
    // Invalidating here keeps a scheduled timer from firing after the carousel is gone.
    StopAutoScroll();
    // Whoever still holds the scroll view must not reach the carousel through it.
    scrollView_->setDelegate(static_cast<ui::ScrollViewDelegate*>(nullptr));
}

newsDataModelPtr ForumReusableView::toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model)
{
    // The leading :: calls the global function of this name; unqualified, the call would find this
    // static member and recurse.
    return ::toNewsDataModelWithFriendInfoModel(model);
}

void ForumReusableView::setModelArr(const std::vector<ForumListDataModelPtr>& topics)
{
    std::vector<Item> items;
    for (const auto& topic : topics) {
        // Null topics are dropped; a list of only nulls reaches buildPages empty and changes
        // nothing.
        if (topic) {
            items.push_back({topic, nullptr});
        }
    }
    buildPages(std::move(items));
}

void ForumReusableView::setModelArr(const std::vector<QSFriendInfoModelPtr>& impressions)
{
    std::vector<Item> items;
    for (const auto& impression : impressions) {
        if (impression) {
            items.push_back({nullptr, impression});
        }
    }
    buildPages(std::move(items));
}

void ForumReusableView::buildPages(std::vector<Item> items)
{
    // An empty list keeps the pages, counter and timer already built.
    if (items.empty()) {
        return;
    }
    const int64_t n = int64_t(items.size());
    const double w = ui::Screen::width();
    const double h = scrollView_->height();

    modelArr_.clear();
    // With items A, B, C the pages become C, A, B, C, A, so swiping past either end lands on a
    // copy that shows the item across the wrap.
    modelArr_.push_back(items.back());
    modelArr_.insert(modelArr_.end(), items.begin(), items.end());
    modelArr_.push_back(items.front());

    // That is n + 2 pages of screen width: three items on a 375-point screen give 1875 points.
    scrollView_->setContentSize({double(n + 2) * w, h});
    scrollView_->removeAllSubviews();
    for (size_t j = 0; j < modelArr_.size(); ++j) {
        const Item& item = modelArr_[j];
        const double x = double(j) * w;
        // Each Item built by setModelArr holds exactly one of topic and impression, so the pointer
        // chosen here is the one that is set.
        const std::string img = item.topic ? item.topic->img : item.impression->img;
        const std::string title = item.topic ? item.topic->shownTitle() : item.impression->title;

        auto picture = std::make_shared<ui::ImageView>(ui::Rect(x, 0, w, h));
        picture->setContentMode(ui::ContentMode::AspectFill);
        picture->setClipsToBounds(true);
        // The tag maps the picture back to its index in modelArr_; itemOfTap subtracts
        // kFirstPageTag again.
        picture->setTag(kFirstPageTag + int(j));
        picture->setUserInteractionEnabled(true);
        image_view_remote::TvSetImageWithUrl(picture, img, platform::Image::named("PlaceHolder"));
        // The pictures live inside the carousel, so their taps may name it plainly.
        auto tap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& recognizer) {
            if (isImpression) {
                impressionTapClick(recognizer);
            } else {
                tapClick(recognizer);
            }
        });
        picture->addGestureRecognizer(tap);
        scrollView_->addSubview(picture);

        auto band = std::make_shared<ui::View>(ui::Rect(x, h - kBandHeight, w, kBandHeight));
        band->setBackgroundColor(platform::Color::rgbf(0, 0, 0, 0.3));
        scrollView_->addSubview(band);

        // The label stops 60 points short of the right edge, and its text is indented by leading
        // spaces.
        auto titleLabel = std::make_shared<ui::Label>(ui::Rect(x, h - kBandHeight, w - 60, kBandHeight));
        titleLabel->setBackgroundColor(platform::Color::clear());
        titleLabel->setNumberOfLines(1);
        titleLabel->setTextColor(platform::Color::white());
        titleLabel->setFont(platform::Font::boldSystemFont(15));
        titleLabel->setTextAlignment(platform::TextAlignment::Left);
        titleLabel->setText("     " + title);
        scrollView_->addSubview(titleLabel);

        if (!isImpression) {
            auto badge = std::make_shared<ui::Label>(ui::Rect(w - 70, 20, 60, 25));
            badge->setText("跟帖" + (item.topic ? item.topic->replyTimes : std::string()));
            badge->setTextColor(platform::Color::white());
            badge->setFont(platform::Font::systemFont(10));
            badge->setTextAlignment(platform::TextAlignment::Center);
            badge->setBackgroundColor(platform::Color::rgbf(0, 0, 0, 0.5));
            badge->setCornerRadius(12);
            badge->setClipsToBounds(true);
            picture->addSubview(badge);
        }
    }
    // Page 1 holds the first real item; page 0 is only the wrap copy of the last.
    showPage(1, false);

    // A rebuild removes the previous counter button so that only one stays on the carousel.
    if (pageBtn_) {
        pageBtn_->removeFromSuperview();
    }
    pageBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect(w - 54, h - 27.5 - 20, 40, 40));
    // The counter only displays; with interaction off it takes no touches.
    pageBtn_->setUserInteractionEnabled(false);
    pageBtn_->setImage(platform::Image::named("pomar_community_notice_page"));
    pageLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 10, 40, 20));
    pageLabel_->setTextColor(platform::Color::white());
    pageLabel_->setFont(platform::Font::boldSystemFont(12));
    pageLabel_->setTextAlignment(platform::TextAlignment::Center);
    pageBtn_->addSubview(pageLabel_);
    addSubview(pageBtn_);

    numberOfPages_ = n;
    currentPage_ = 1;
    updatePageLabel();
    // Restarting the timer here gives the new pages a full interval before the first move.
    ConfigTimer();
}

int64_t ForumReusableView::pageOnScreen() const
{
    const double w = ui::Screen::width();
    // The epsilon keeps an offset of 749.9999 on a 375-point screen on page 2 instead of flooring
    // it to 1; a zero width gives page 0.
    return w > 0 ? int64_t(std::floor(scrollView_->contentOffset().x / w + 1e-6)) : 0;
}

void ForumReusableView::showPage(int64_t page, bool animated)
{
    // page counts scroll pages from 0 to n + 1, not item positions.
    scrollView_->setContentOffset({double(page) * ui::Screen::width(), 0}, animated);
}

void ForumReusableView::updatePageLabel()
{
    if (pageLabel_) {
        // Shows the position over the item count, for instance 2/5.
        pageLabel_->setText(std::to_string(currentPage_) + "/" + std::to_string(numberOfPages_));
    }
}

// ---- Timer ------------------------------------------------------------------------------

void ForumReusableView::startAutoScroll()
{
    ConfigTimer();
}

void ForumReusableView::ConfigTimer()
{
    StopAutoScroll();
    // Once built, modelArr_ holds at least three pages, so the size test only blocks a timer
    // before any pages exist; a non-positive repeatTime also leaves it off.
    if (modelArr_.size() < 2 || repeatTime <= 0) {
        return;
    }
    // The loop has no modes of its own: a timer there fires while tracking too.
    std::weak_ptr<ui::View> weak = sharedView();
    timer_ = platform::Timer::scheduled(double(repeatTime), true, [weak](platform::Timer&) {
        if (auto view = std::static_pointer_cast<ForumReusableView>(weak.lock())) {
            view->autoScroll();
        }
    });
}

void ForumReusableView::StopAutoScroll()
{
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void ForumReusableView::autoScroll()
{
    const int64_t n = numberOfPages_;
    const int64_t p = pageOnScreen();
    // On a real page before the last, the view animates one page on: with n = 3 and p = 2 it moves
    // to page 3, position 3. Page 0 also lands here and moves to page 1.
    if (p < n) {
        showPage(p + 1, true);
        currentPage_ = positionOfPage(p + 1, n);
    } else if (p == n) {
        showPage(1, false);
        currentPage_ = 1;
    } else {
        // On the copy page n + 1 this tick changes nothing.
        return;
    }
    updatePageLabel();
}

void ForumReusableView::applicationWillResignActive()
{
    StopAutoScroll();
}

void ForumReusableView::applicationDidBecomeActive()
{
    ConfigTimer();
}

// ---- Scrolling ----------------------------------------------------------------------------

void ForumReusableView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // Stopping at the first drag keeps the timer from moving the page under the finger;
    // scrollViewDidEndDragging then starts a new timer with a full interval.
    StopAutoScroll();
}

void ForumReusableView::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    ConfigTimer();
}

void ForumReusableView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    const int64_t n = numberOfPages_;
    if (n <= 0) {
        return;
    }
    const int64_t p = pageOnScreen();
    // Each jump below moves to a page that shows the same item: pages 0 and n both show the last
    // item, and pages 1 and n + 1 the first, so nothing visibly moves.
    if (scrollView.contentOffset().x < ui::Screen::width()) {
        showPage(n, false);
        currentPage_ = n;
    } else if (p == 1) {
        currentPage_ = 1;
    } else if (p == n) {
        currentPage_ = n;
        showPage(0, false);
    } else if (p == n + 1) {
        showPage(1, false);
        currentPage_ = 1;
    } else {
        // Middle pages 2 to n - 1 show the item whose position equals their index.
        currentPage_ = p;
    }
    updatePageLabel();
}

// ---- Taps -----------------------------------------------------------------------------------

const ForumReusableView::Item* ForumReusableView::itemOfTap(const ui::GestureRecognizer& tap) const
{
    const ui::View* view = tap.view();
    if (!view) {
        return nullptr;
    }
    // Copy pages resolve to copies of the same Item, so tapping one opens the same topic or
    // impression as its original; a tag outside modelArr_ or a recognizer with no view gives null.
    const int index = view->tag() - kFirstPageTag;
    if (index < 0 || size_t(index) >= modelArr_.size()) {
        return nullptr;
    }
    return &modelArr_[size_t(index)];
}

void ForumReusableView::tapClick(ui::GestureRecognizer& tap)
{
    const Item* item = itemOfTap(tap);
    if (!item || !item->topic) {
        return;
    }
    // The event is logged before the navigation controller is looked up, so it is logged even when
    // nothing is pushed.
    platform::AnalyticsClient::shared().logAnalyticsEvent("recommend", "推荐帖子");
    auto detail = std::make_shared<ForumDetailViewController>();
    detail->setTitle("主题帖");
    detail->setModel(item->topic);
    ui::ViewController* owner = enclosingViewController();
    // Without an enclosing navigation controller the detail screen is never shown.
    if (auto* nav = owner ? owner->navigationController() : nullptr) {
        nav->pushViewController(detail, true);
    }
}

void ForumReusableView::impressionTapClick(ui::GestureRecognizer& tap)
{
    const Item* item = itemOfTap(tap);
    if (!item || !item->impression) {
        return;
    }
    auto detail = routes::open<routes::QantoNewsDetailViewController>();
    detail->setType(0);
    // The impression is converted to a news record so that the news detail page can show it.
    detail->setModel(toNewsDataModelWithFriendInfoModel(*item->impression));
    detail->setIsImpression(true);
    ui::ViewController* owner = enclosingViewController();
    detail.push(owner ? owner->navigationController() : nullptr, true);
}
