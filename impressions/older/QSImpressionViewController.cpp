/*
 * Runs the older impression home, where a title switch swaps the impression page built here with a
 * neighbour feed screen added as a child. The page is a scroll view built lazily: each accessor
 * creates its view on the first call and returns the cached one after. Its top block holds a
 * carousel, an intro text, an apply button and a hidden "succeeded" row; its bottom block holds a
 * title, a "more" button and a horizontal strip of applicants. A pull-down refresh fires three
 * requests (strip, carousel and apply status), and each reply or failure ends the refresh. The
 * status reply rearranges the top block.
 */
#include "impressions/older/QSImpressionViewController.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/controls/TitleSwitch.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "impressions/ImpressionsColors.h"
#include "impressions/QSResumeImpressionViewController.h"
#include "impressions/older/MoreContactsViewController.h"
#include "impressions/older/QSImpressionViewCell.h"
#include "impressions/records/QSImpressionFriendModel.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kPageGrey = platform::Color::rgb(242, 242, 242);

// The "data" list of a list reply as records; anything else gives none.
std::vector<QSFriendInfoModelPtr> recordsOf(const platform::Json& reply)
{
    std::vector<QSFriendInfoModelPtr> records;
    auto envelope = QSImpressionFriendModel::fromJson(reply);
    if (envelope) {
        for (const auto& record : envelope->data) {
            if (record) {
                records.push_back(record);
            }
        }
    }
    return records;
}

// The page's yellow-outlined small buttons.
std::shared_ptr<ui::Button> outlinedButton(ui::Rect frame, const std::string& title, std::function<void()> pressed)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle(title);
    button->setTitleColor(impressions_colors::kThemeYellow);
    button->titleLabel()->setFont(platform::Font::systemFont(13));
    button->setCornerRadius(8);
    button->setBorder(1, impressions_colors::kThemeYellow);
    // The callback is moved into the button's handler, which only calls it; press events of other
    // kinds are not wired.
    button->addTarget([pressed = std::move(pressed)](ui::Control&) { pressed(); }, ui::ControlEventTouchUpInside);
    return button;
}

}  // namespace

std::shared_ptr<QSImpressionViewController> QSImpressionViewController::self()
{
    // sharedController holds this same screen, so the static cast restores its own type.
    return std::static_pointer_cast<QSImpressionViewController>(sharedController());
}

void QSImpressionViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setUpUI();
}

void QSImpressionViewController::setUpUI()
{
    view()->setBackgroundColor(kPageGrey);
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto* nav = navigationController()) {
        nav->navigationBar()->setTranslucent(false);
    }
    // The first call builds the whole page and starts its refresh, so the page begins loading as
    // soon as the view loads.
    view()->addSubview(impressionView());
    navigationItem().setTitleView(segmentedControl());
}

void QSImpressionViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // The carousel scrolls by itself only while the screen is visible; viewWillDisappear stops it.
    headerView()->startAutoScroll();
}

void QSImpressionViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    headerView()->StopAutoScroll();
}

// ---- The title switch -------------------------------------------------------------------------

const std::shared_ptr<ui::SegmentedControl>& QSImpressionViewController::segmentedControl()
{
    if (!segmentedControl_) {
        std::weak_ptr<QSImpressionViewController> weak = self();
        // Each change of the switch calls JumpToNearInterface; the handler holds the screen weakly
        // because the switch lives in the screen's own navigation item.
        segmentedControl_ = makeTitleSwitch({"印象", "社区"}, [weak] {
            if (auto screen = weak.lock()) {
                screen->JumpToNearInterface();
            }
        });
        // The text title is cleared so only the switch shows in the bar.
        navigationItem().setTitle("");
    }
    return segmentedControl_;
}

void QSImpressionViewController::JumpToNearInterface()
{
    auto& analytics = platform::AnalyticsClient::shared();
    // Index 1 shows the neighbour feed and any other index the impression page. Each switch logs
    // its own analytics event.
    if (segmentedControl()->selectedSegmentIndex() == 1) {
        analytics.logAnalyticsEvent("home", "社区");
        impressionView()->removeFromSuperview();
        // The feed's view is added only when the route yielded a screen; the route itself is
        // opened only once.
        if (const auto& feed = neighourVC().screen()) {
            view()->addSubview(feed->view());
        }
    } else {
        analytics.logAnalyticsEvent("impression", "印象");
        if (const auto& feed = neighourVC().screen()) {
            feed->view()->removeFromSuperview();
        }
        view()->addSubview(impressionView());
    }
}

const routes::Opening<routes::neighbourViewController>& QSImpressionViewController::neighourVC()
{
    // A flag rather than a test of the screen, so a route that yields no screen is still opened
    // only once.
    if (!neighourVCMade_) {
        neighourVCMade_ = true;
        neighourVC_ = routes::open<routes::neighbourViewController>();
        if (neighourVC_.screen()) {
            addChildViewController(neighourVC_.screen());
        }
    }
    return neighourVC_;
}

// ---- The impression page ----------------------------------------------------------------------

const std::shared_ptr<ui::ScrollView>& QSImpressionViewController::impressionView()
{
    if (impressionView_) {
        return impressionView_;
    }
    auto scroll = std::make_shared<ui::ScrollView>(view()->bounds());
    // The page starts below the bar: the scroll view follows the page's size, so its end can be reached.
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scroll->setBackgroundColor(kPageGrey);
    scroll->setShowsVerticalScrollIndicator(false);
    // A content width of 0 keeps the page from scrolling sideways; the scrollable height is the
    // fixed kContentHeight.
    scroll->setContentSize(ui::Size{0, kContentHeight});
    impressionView_ = scroll;
    scroll->addSubview(viewTop());
    scroll->addSubview(viewBottom());

    // The page lives in the screen's view: the refresh reaches the screen weakly.
    std::weak_ptr<QSImpressionViewController> weak = self();
    // The refresh first stops the carousel's auto-scroll and then asks for all three lists again.
    refreshHeader = ui::PullRefreshControl::attachTo(*scroll, [weak] {
        if (auto screen = weak.lock()) {
            screen->headerView()->StopAutoScroll();
            screen->loadData();
        }
    });
    // The refresh is started when the page is built; endRefresh stops it on the first reply or
    // failure.
    refreshHeader->startRefreshing();
    return impressionView_;
}

const std::shared_ptr<ui::View>& QSImpressionViewController::viewTop()
{
    if (!viewTop_) {
        viewTop_ = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::width(), kTopHeight));
        viewTop_->setBackgroundColor(platform::Color::white());
        if (const auto& carousel = headerView().screen()) {
            // The carousel is added only when its route yields a view.
            viewTop_->addSubview(carousel);
        }
        viewTop_->addSubview(lblIntroduce());
        viewTop_->addSubview(btnApply());
        // The succeeded row is added last and starts at the carousel's bottom. When shown, it lies
        // over the intro and the apply button.
        viewTop_->addSubview(viewSucceed());
    }
    return viewTop_;
}

const routes::Opening<routes::ForumReusableView>& QSImpressionViewController::headerView()
{
    if (!headerViewMade_) {
        headerViewMade_ = true;
        headerView_ = routes::open<routes::ForumReusableView>(ui::Rect(0, 0, ui::Screen::width(), kCarouselHeight));
        headerView_->setIsImpression(true);
        headerView_->setRepeatTime(4);
    }
    return headerView_;
}

const std::shared_ptr<ui::Label>& QSImpressionViewController::lblIntroduce()
{
    if (!lblIntroduce_) {
        // The intro starts 10 points under the carousel; applyStatus moves it for the in-review
        // state.
        lblIntroduce_ = std::make_shared<ui::Label>(ui::Rect(20, kCarouselHeight + 10, ui::Screen::width() - 40, 30));
        lblIntroduce_->setTextAlignment(platform::TextAlignment::Center);
        lblIntroduce_->setFont(platform::Font::systemFont(14));
        lblIntroduce_->setTextColor(impressions_colors::kThemeYellow);
        lblIntroduce_->setText(kIntroduceText);
    }
    return lblIntroduce_;
}

const std::shared_ptr<ui::Button>& QSImpressionViewController::btnApply()
{
    if (!btnApply_) {
        std::weak_ptr<QSImpressionViewController> weak = self();
        btnApply_ =
            outlinedButton(ui::Rect(ui::Screen::width() / 2 - 37, lblIntroduce()->bottom() + 6, 74, 28), "我要申请", [weak] {
                if (auto screen = weak.lock()) {
                    screen->btnApplyPressed();
                }
            });
    }
    return btnApply_;
}

void QSImpressionViewController::btnApplyPressed()
{
    auto questionnaire = routes::open<routes::ResumeViewController>();
    questionnaire.push(navigationController(), true);
}

const std::shared_ptr<ui::View>& QSImpressionViewController::viewSucceed()
{
    if (!viewSucceed_) {
        // An 84-point row at the carousel's bottom, hidden until the status reply reports state 3.
        viewSucceed_ = std::make_shared<ui::View>(ui::Rect(0, kCarouselHeight, ui::Screen::width(), 84));
        viewSucceed_->setBackgroundColor(platform::Color::white());
        viewSucceed_->setHidden(true);
        imgSucceedView = std::make_shared<ui::ImageView>(ui::Rect(15, 22, 40, 40));
        viewSucceed_->addSubview(imgSucceedView);
        lblSucceed = std::make_shared<ui::Label>(ui::Rect(70, 32, ui::Screen::width() - 85, 20));
        lblSucceed->setFont(platform::Font::systemFont(14));
        viewSucceed_->addSubview(lblSucceed);
        std::weak_ptr<QSImpressionViewController> weak = self();
        view_utils::setTapActionWithBlock(*viewSucceed_, [weak] {
            if (auto screen = weak.lock()) {
                screen->applySucceedTapClick();
            }
        });
    }
    return viewSucceed_;
}

void QSImpressionViewController::applySucceedTapClick()
{
    // A state reply without the page's address leaves nothing to open.
    if (urlSuccedStr.empty()) {
        return;
    }
    // The page opens the address taken from the last state-3 reply.
    auto page = std::make_shared<QSResumeImpressionViewController>();
    page->setUrl(urlSuccedStr);
    if (auto* nav = navigationController()) {
        nav->pushViewController(page, true);
    }
}

const std::shared_ptr<ui::View>& QSImpressionViewController::viewBottom()
{
    if (!viewBottom_) {
        // The bottom block starts 10 points under the top block, which leaves the grey page
        // showing between them.
        viewBottom_ = std::make_shared<ui::View>(ui::Rect(0, viewTop()->bottom() + 10, ui::Screen::width(), kBottomHeight));
        viewBottom_->setBackgroundColor(platform::Color::white());
        viewBottom_->addSubview(lblTitle());
        viewBottom_->addSubview(btnMore());
        viewBottom_->addSubview(collectionView());
        // A small yellow bar marks the left of the section title.
        auto bar = std::make_shared<ui::View>(ui::Rect(10, 16, 5, 23));
        bar->setBackgroundColor(impressions_colors::kThemeYellow);
        bar->setCornerRadius(3);
        viewBottom_->addSubview(bar);
    }
    return viewBottom_;
}

const std::shared_ptr<ui::Label>& QSImpressionViewController::lblTitle()
{
    if (!lblTitle_) {
        lblTitle_ = std::make_shared<ui::Label>(ui::Rect(26, 12, 200, 31));
        lblTitle_->setFont(platform::Font::systemFont(15));
        lblTitle_->setText("已申请的邻友们");
    }
    return lblTitle_;
}

const std::shared_ptr<ui::Button>& QSImpressionViewController::btnMore()
{
    if (!btnMore_) {
        std::weak_ptr<QSImpressionViewController> weak = self();
        btnMore_ = outlinedButton(ui::Rect(ui::Screen::width() - 60, 15.5, 44, 24), "更多", [weak] {
            if (auto screen = weak.lock()) {
                screen->btnMorePressed();
            }
        });
    }
    return btnMore_;
}

void QSImpressionViewController::btnMorePressed()
{
    if (auto* nav = navigationController()) {
        nav->pushViewController(std::make_shared<MoreContactsViewController>(), true);
    }
}

const std::shared_ptr<ui::CollectionView>& QSImpressionViewController::collectionView()
{
    if (!collectionView_) {
        auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
        // A horizontal flow with 7 points between cards. The strip is 160 high, the card's height,
        // and inset 9 points on each side.
        layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
        layout->setMinimumLineSpacing(7);
        auto strip = std::make_shared<ui::CollectionView>(
            ui::Rect(9, lblTitle()->bottom() + 12, ui::Screen::width() - 18, 160), layout);
        strip->setBackgroundColor(platform::Color::white());
        strip->setShowsHorizontalScrollIndicator(false);
        // Cells are made through loadFromNib, so every dequeued card already has its views and
        // tap.
        strip->registerClass([] { return QSImpressionViewCell::loadFromNib(); }, QSImpressionViewCell::kIdentifier);
        auto me = self();
        strip->setDataSource(
            std::shared_ptr<ui::CollectionViewDataSource>(me, static_cast<ui::CollectionViewDataSource*>(this)));
        strip->setDelegate(std::shared_ptr<ui::CollectionViewDelegate>(
            me, static_cast<ui::CollectionViewDelegate*>(static_cast<ui::CollectionViewDelegateFlowLayout*>(this))));
        collectionView_ = strip;
    }
    return collectionView_;
}

// ---- Requests ---------------------------------------------------------------------------------

void QSImpressionViewController::loadData()
{
    auto screen = self();
    std::weak_ptr<QSImpressionViewController> weak = screen;
    // One failure handler is shared by all three requests, so each failed request ends the refresh
    // and shows its own hint.
    auto failed = [weak](const platform::HttpError&) {
        if (auto me = weak.lock()) {
            me->requestFailed();
        }
    };
    // The strip and the carousel take whatever list the reply holds.
    TvHttpTool::requestPOSTWithURL(
        "impressApi/i1/otherApplyUsers", platform::Json{{"page", 1}, {"pageSize", 5}},
        [weak](const platform::Json& reply) {
            if (auto me = weak.lock()) {
                me->endRefresh();
                // The reply replaces the strip's list wholesale; before the first reply, the strip
                // shows no cards.
                me->friendInfoDataArray = recordsOf(reply);
                me->collectionView()->reloadData();
            }
        },
        failed);
    TvHttpTool::requestPOSTWithURL(
        "impressApi/i1/index", platform::Json{{"page", 1}, {"pageSize", 5}},
        [weak](const platform::Json& reply) {
            if (auto me = weak.lock()) {
                me->endRefresh();
                // Carousel records: the same first page of 5. They are kept in headDataSourceArr
                // and handed to the carousel.
                me->headDataSourceArr = recordsOf(reply);
                me->headerView()->setModelArr(me->headDataSourceArr);
            }
        },
        failed);
    TvHttpTool::requestPOSTWithURL(
        "impressApi/applyStatus", platform::Json::object(),
        [weak](const platform::Json& reply) {
            auto me = weak.lock();
            if (!me) {
                return;
            }
            me->endRefresh();
            // With a code other than 1, the top block keeps whatever state it showed before.
            if (TvReply::intValue(reply, "code") != 1) {
                return;
            }
            // The row is hidden before the state is read; only state 3 shows it again.
            me->viewSucceed()->setHidden(true);
            // A reply that is not a dictionary, or has no "data", yields an empty value here.
            const platform::Json data = reply.is_object() && reply.contains("data") ? reply["data"] : platform::Json();
            // A state without its record says nothing about the status: only the row hides.
            if (!data.is_object() || !data.contains("status") || data["status"].is_null()) {
                // -1 falls to the default branch, which only hides the succeeded row.
                me->applyStatus(-1, data);
                return;
            }
            me->applyStatus(TvReply::intValue(data, "status"), data);
        },
        failed);
}

void QSImpressionViewController::endRefresh()
{
    if (refreshHeader) {
        refreshHeader->stopRefreshing();
    }
}

void QSImpressionViewController::requestFailed()
{
    endRefresh();
    showHint("网络错误");
}

void QSImpressionViewController::applyStatus(int64_t status, const platform::Json& data)
{
    // 0 and 2 both offer applying: 0 with the intro text and "我要申请", 2 with the refused text and
    // "重新申请". For example, status 2 sets kRefusedText and the button title "重新申请".
    switch (status) {
        case 0:
        case 2:
            lblIntroduce()->setY(kCarouselHeight + 10);
            lblIntroduce()->setText(status == 0 ? kIntroduceText : kRefusedText);
            btnApply()->setTitle(status == 0 ? "我要申请" : "重新申请");
            btnApply()->setHidden(false);
            viewSucceed()->setHidden(true);
            break;
        case 1:
            // While under review the button hides and the intro moves 17 points lower.
            lblIntroduce()->setY(kCarouselHeight + 27);
            lblIntroduce()->setText(kInReviewText);
            btnApply()->setHidden(true);
            viewSucceed()->setHidden(true);
            break;
        case 3: {
            // The intro and the button are not hidden here; the row drawn over them covers them.
            viewSucceed()->setHidden(false);
            // Absent entries show the placeholder and empty texts.
            image_view_remote::TvSetImageWithUrl(imgSucceedView, TvReply::text(data, "img").value_or(""),
                                                 platform::Image::named("AvatarPlaceHolder"));
            lblSucceed->setText(TvReply::text(data, "title").value_or(""));
            // An entry without a "url" leaves an empty address, so a tap on the row then does
            // nothing.
            urlSuccedStr = TvReply::text(data, "url").value_or("");
            break;
        }
        // Any other status, including -1, only hides the row and leaves the intro and button as
        // they were.
        default:
            viewSucceed()->setHidden(true);
            break;
    }
}

newsDataModelPtr QSImpressionViewController::toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model) const
{
    // Forwards to the free conversion function of the same name.
    return ::toNewsDataModelWithFriendInfoModel(model);
}

// ---- The strip ----------------------------------------------------------------------------------

int QSImpressionViewController::numberOfItemsInSection(ui::CollectionView&, int)
{
    // Until the first strip reply there is no list, and the strip has no cards.
    return friendInfoDataArray ? int(friendInfoDataArray->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> QSImpressionViewController::cellForItemAtIndexPath(
    ui::CollectionView& strip, const ui::IndexPath& indexPath)
{
    // A dequeued cell of another type, or none at all, is replaced by a freshly built card.
    auto cell = std::dynamic_pointer_cast<QSImpressionViewCell>(
        strip.dequeueReusableCell(QSImpressionViewCell::kIdentifier, indexPath));
    if (!cell) {
        cell = QSImpressionViewCell::loadFromNib();
    }
    const size_t item = size_t(indexPath.item());
    // An index past the list binds a null record, which leaves the card's old texts and makes its
    // tap do nothing.
    cell->updateImpressionCellWithFriendInfoModel(
        friendInfoDataArray && item < friendInfoDataArray->size() ? (*friendInfoDataArray)[item] : nullptr);
    return cell;
}

ui::Size QSImpressionViewController::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                            const ui::IndexPath&)
{
    // Every card has the fixed 110 by 160 size from QSImpressionViewCell.
    return {QSImpressionViewCell::kWidth, QSImpressionViewCell::kHeight};
}

void QSImpressionViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    const size_t item = size_t(indexPath.item());
    // An index past the list, or a missing record, opens nothing.
    if (!friendInfoDataArray || item >= friendInfoDataArray->size() || !(*friendInfoDataArray)[item]) {
        return;
    }
    auto detail = routes::open<routes::QantoNewsDetailViewController>();
    // The detail page opens with type 0 and the impression flag set, showing the record converted
    // to a news model.
    detail->setType(0);
    detail->setIsImpression(true);
    detail->setModel(toNewsDataModelWithFriendInfoModel(*(*friendInfoDataArray)[item]));
    detail.push(navigationController(), true);
}
