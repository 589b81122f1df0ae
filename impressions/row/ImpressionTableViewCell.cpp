/*
 * Builds the home tab's impression row: a header, a two-line strip of six tiles and a button to
 * the full list. Two independent requests feed dataArray. The impression page is appended as it
 * arrives, while the application state inserts, replaces or removes the own record at index 0 and
 * keeps isApplySuccess in step. Each reply reloads the strip, whose tiles read dataArray and, for
 * the own card, applyState. Notifications for a submission, a login or a gender change either ask
 * for the state again or clear everything and start over; every callback holds the row weakly and
 * does nothing once it is gone.
 */
#include "impressions/row/ImpressionTableViewCell.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "foundation/routes/AppNotifications.h"
#include "impressions/QSResumeImpressionViewController.h"
#include "impressions/list/OthersApplyCollectionViewCell.h"
#include "impressions/list/QvNewImpressVC.h"
#include "impressions/records/QSImpressionFriendModel.h"
#include "impressions/row/MyApplyCollectionViewCell.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// Side of the square "more" arrow, which is centred vertically in the 48-point button: (48 − 15) /
// 2 = 16.5 from its top.
constexpr double kMoreArrowSide = 15;
// The arrow's distance right of the button's centre.
constexpr double kMoreArrowOffset = 50;

}  // namespace

ImpressionTableViewCell::ImpressionTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(platform::Color::white());
    // Only the views are built here; the requests and observers wait for initWithStyle.
    setUI();
}

std::shared_ptr<ImpressionTableViewCell> ImpressionTableViewCell::initWithStyle(ui::TableViewCellStyle style,
                                                                                const std::string& reuseIdentifier)
{
    auto row = std::make_shared<ImpressionTableViewCell>(style, reuseIdentifier);
    // The callbacks capture weakSelf, which needs the row to be held by a shared pointer already,
    // so these calls come after make_shared rather than in the constructor.
    row->requestData();
    row->observeNotifications();
    return row;
}

std::weak_ptr<ImpressionTableViewCell> ImpressionTableViewCell::weakSelf()
{
    return std::static_pointer_cast<ImpressionTableViewCell>(sharedView());
}

void ImpressionTableViewCell::observeNotifications()
{
    auto weak = weakSelf();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Each observer locks the weak row first, so a notification that comes after the row is freed
    // is ignored.
    submitted_ = center.observe(this, app_notifications::kApplySubmitComplete, [weak](const platform::Notification&) {
        if (auto row = weak.lock()) {
            row->applySubmitComplete();
        }
    });
    loginState_ =
        center.observe(this, app_notifications::kLoginStateChange, [weak](const platform::Notification& notification) {
            if (auto row = weak.lock()) {
                row->loginStateChanged(notification);
            }
        });
    genderChanged_ =
        center.observe(this, app_notifications::kChangeLoginUserGender, [weak](const platform::Notification&) {
            if (auto row = weak.lock()) {
                row->genderChange();
            }
        });
}

std::string ImpressionTableViewCell::otherButtonTitle(const platform::Json& userInfo)
{
    // Any gender value other than 1 gives the second title.
    return TvReply::intValue(userInfo, "gender") == 1 ? "去看看其他妹子" : "去看看其他汉子";
}

void ImpressionTableViewCell::setUI()
{
    // Worked layout on a 375-point screen: the strip runs from 53 to 323 (stripHeight 270) and the
    // button from 323 to 371, which is rowHeight(375).
    const double w = ui::Screen::width();
    ui::View& content = *contentView();

    auto band = std::make_shared<ui::View>(ui::Rect(0, 0, w, 8));
    band->setBackgroundColor(platform::Color::rgb(238, 238, 238));
    content.addSubview(band);
    // The 15-point mark starts at 22.5, so it centres on the title's line, which runs from 20 to
    // 40.
    auto mark = std::make_shared<ui::View>(ui::Rect(8, 22.5, 3, 15));
    mark->setBackgroundColor(platform::Color::rgb(248, 215, 28));
    mark->setCornerRadius(1.5);
    content.addSubview(mark);
    auto title = std::make_shared<ui::Label>(ui::Rect(mark->right() + 14, 20, 120, 20));
    title->setFont(platform::Font::boldSystemFont(16));
    title->setTextColor(platform::Color::rgb(131, 131, 131));
    title->setText(kTitle);
    content.addSubview(title);

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    // With no spacing, three tiles each a third of the width fill a line exactly.
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    collectionView = std::make_shared<ui::CollectionView>(ui::Rect(0, kStripTop, w, stripHeight(w)), layout);
    collectionView->setBackgroundColor(platform::Color::white());
    collectionView->setShowsVerticalScrollIndicator(false);
    collectionView->registerClass<OthersApplyCollectionViewCell>(OthersApplyCollectionViewCell::kIdentifier);
    collectionView->registerClass<MyApplyCollectionViewCell>(MyApplyCollectionViewCell::kIdentifier);
    collectionView->setDataSource(static_cast<ui::CollectionViewDataSource*>(this));
    collectionView->setDelegate(static_cast<ui::CollectionViewDelegate*>(this));
    content.addSubview(collectionView);

    seeOthersBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, collectionView->bottom(), w, kButtonHeight));
    seeOthersBtn->titleLabel()->setFont(platform::Font::systemFont(15));
    seeOthersBtn->setTitleColor(platform::Color::black());
    // A right inset of 20 pulls the title left of centre, leaving room for the arrow placed 50
    // points right of the centre.
    seeOthersBtn->setTitleEdgeInsets(ui::EdgeInsets{0, 0, 0, 20});
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect(w / 2 + kMoreArrowOffset, (kButtonHeight - kMoreArrowSide) / 2,
                                                          kMoreArrowSide, kMoreArrowSide));
    arrow->setImageNamed("home_more_large");
    seeOthersBtn->addSubview(arrow);
    ui::View* raw = this;
    // The button lives inside the row: while it is tapped the row is there.
    seeOthersBtn->addTarget([raw](ui::Control&) { static_cast<ImpressionTableViewCell*>(raw)->setSeeOthersBtn(); },
                            ui::ControlEventTouchUpInside);
    content.addSubview(seeOthersBtn);
    showOtherButtonTitle();
}

void ImpressionTableViewCell::showOtherButtonTitle()
{
    seeOthersBtn->setTitle(otherButtonTitle(TvuserInfoTool::GetUserInfo()), ui::ControlStateNormal);
}

void ImpressionTableViewCell::requestData()
{
    // The two requests are independent and their replies may come in either order; receiveList and
    // receiveState both allow for this.
    loadDate();
    applyStatus();
}

void ImpressionTableViewCell::loadDate()
{
    auto weak = weakSelf();
    // Always the first page of 20; no later page is asked for here.
    const platform::Json parameters = {
        {"gender", QvNewImpressVC::requestedGender(TvuserInfoTool::GetUserInfo())}, {"page", 1}, {"pageSize", 20}};
    TvHttpTool::requestPOSTWithURL(
        "impressApi/news/mergeList", parameters,
        [weak](const platform::Json& reply) {
            if (auto row = weak.lock()) {
                row->receiveList(reply);
            }
        },
        [weak](const platform::HttpError& error) {
            if (auto row = weak.lock()) {
                row->hint(error.description);
            }
        });
}

void ImpressionTableViewCell::applyStatus()
{
    auto weak = weakSelf();
    ImpressionApplyStatus::request(
        [weak](const ImpressionApplyStatus& state, const platform::Json&) {
            if (auto row = weak.lock()) {
                row->receiveState(state);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto row = weak.lock()) {
                row->hint("网络错误");
            }
        });
}

void ImpressionTableViewCell::receiveList(const platform::Json& reply)
{
    if (!TvReply::isSuccess(reply)) {
        // A failed reply adds nothing and leaves the strip as it was.
        hint(TvReply::text(reply, "message").value_or(""));
        return;
    }
    if (auto envelope = QSImpressionFriendModel::fromJson(reply)) {
        // Records are appended, so an own record that an earlier state reply put at index 0 stays
        // first; null entries are skipped.
        for (const auto& record : envelope->data) {
            if (record) {
                dataArray.push_back(record);
            }
        }
    }
    collectionView->reloadData();
}

void ImpressionTableViewCell::receiveState(const ImpressionApplyStatus& state)
{
    // A failed state reply shows its message and returns without reloading.
    if (!state.succeeded) {
        hint(state.message);
        return;
    }
    if (state.status == ImpressionApplyStatus::kApproved) {
        applyState = state.status;
        if (isApplySuccess && !dataArray.empty()) {
            // A second approval replaces the own record instead of adding another one.
            dataArray.front() = state.ownRecord();
        } else {
            dataArray.insert(dataArray.begin(), state.ownRecord());
        }
        isApplySuccess = true;
    } else if (state.isKnownState()) {
        applyState = state.status;
        if (isApplySuccess && !dataArray.empty()) {
            // The own record of an earlier approval is no longer the member's.
            dataArray.erase(dataArray.begin());
        }
        isApplySuccess = false;
    }
    collectionView->reloadData();
}

void ImpressionTableViewCell::applySubmitComplete()
{
    applyStatus();
}

void ImpressionTableViewCell::loginStateChanged(const platform::Notification& notification)
{
    // Starts afresh only when the notification's object reads as true, with false as the fallback.
    if (notification.objectAs<bool>(false)) {
        startAfresh();
    }
}

void ImpressionTableViewCell::genderChange()
{
    startAfresh();
}

void ImpressionTableViewCell::startAfresh()
{
    showOtherButtonTitle();
    // The list is cleared and reloaded before the new requests, so the strip shows no tiles until
    // the replies arrive; without the clear, the appended page would follow the old records.
    dataArray.clear();
    // The own record went with the list.
    isApplySuccess = false;
    collectionView->reloadData();
    requestData();
}

void ImpressionTableViewCell::hint(const std::string& text)
{
    // An empty message shows nothing.
    if (text.empty()) {
        return;
    }
    // Falls back to the overload without a controller when the row is not found inside a view
    // controller.
    if (ui::ViewController* owner = view_utils::ViewController(*this)) {
        showHint(*owner, text);
    } else {
        showHint(text);
    }
}

ui::NavigationController* ImpressionTableViewCell::navigation() const
{
    ui::ViewController* owner = view_utils::ViewController(*this);
    return owner ? owner->navigationController() : nullptr;
}

int ImpressionTableViewCell::numberOfItemsInSection(ui::CollectionView&, int)
{
    // The count never exceeds six: with 20 records the strip still shows 6 tiles.
    return dataArray.size() > 5 ? kTiles : 0;
}

std::shared_ptr<ui::CollectionViewCell> ImpressionTableViewCell::cellForItemAtIndexPath(ui::CollectionView& strip,
                                                                                       const ui::IndexPath& indexPath)
{
    const int item = indexPath.item();
    // While the member is not approved, tile 5 takes the own card and dataArray[5] is not shown.
    // Once approved, every tile, tile 0 included, shows a record.
    if (isApplySuccess || item != kOwnCardItem) {
        auto tile = std::dynamic_pointer_cast<OthersApplyCollectionViewCell>(
            strip.dequeueReusableCell(OthersApplyCollectionViewCell::kIdentifier, indexPath));
        // An index past the list returns the tile without new content.
        if (tile && item >= 0 && size_t(item) < dataArray.size()) {
            tile->updateCellWithQSFriendInfoModel(dataArray[size_t(item)]);
        }
        return tile;
    }
    auto card = std::dynamic_pointer_cast<MyApplyCollectionViewCell>(
        strip.dequeueReusableCell(MyApplyCollectionViewCell::kIdentifier, indexPath));
    if (card) {
        card->updateCellWithApplyState(applyState);
    }
    return card;
}

ui::Size ImpressionTableViewCell::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                         const ui::IndexPath&)
{
    // On a 375-point screen each tile is 125 by 135, so two lines make the 270-point strip.
    const double side = ui::Screen::width() / 3;
    return {side, side * 135 / 125};
}

void ImpressionTableViewCell::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    const int item = indexPath.item();
    if (item < 0) {
        return;
    }
    if (isApplySuccess) {
        // Tile 0 holds the own impression, which opens its own page rather than the news detail.
        if (item == 0) {
            applySucceedTapClick();
        } else {
            openDetail(size_t(item));
        }
        return;
    }
    if (item != kOwnCardItem) {
        openDetail(size_t(item));
        return;
    }
    // Only tile 5 gets here. Any other value of applyState does nothing, approval included while
    // isApplySuccess is false after starting afresh.
    switch (applyState) {
    case ImpressionApplyStatus::kNotApplied:
    case ImpressionApplyStatus::kTurnedDown:
        applyImpression();
        break;
    case ImpressionApplyStatus::kUnderReview:
        hint("审核中,请耐心等待");
        break;
    default:
        break;
    }
}

newsDataModelPtr ImpressionTableViewCell::toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model) const
{
    return ::toNewsDataModelWithFriendInfoModel(model);
}

void ImpressionTableViewCell::openDetail(size_t index)
{
    // Returns on an index past the list or on a null record.
    if (index >= dataArray.size() || !dataArray[index]) {
        return;
    }
    auto detail = routes::open<routes::QantoNewsDetailViewController>();
    detail->setModel(toNewsDataModelWithFriendInfoModel(*dataArray[index]));
    detail->setType(0);
    detail->setIsImpression(true);
    detail.push(navigation(), true);
}

void ImpressionTableViewCell::applyImpression()
{
    routes::open<routes::ResumeViewController>().push(navigation(), true);
}

void ImpressionTableViewCell::applySucceedTapClick()
{
    // The front record is the own impression only while isApplySuccess is set, and that is the
    // only path that calls this.
    if (dataArray.empty() || !dataArray.front()) {
        return;
    }
    auto page = std::make_shared<QSResumeImpressionViewController>();
    page->setUrl(dataArray.front()->url);
    // Without a navigation controller the page is built but not shown; the same holds for the list
    // below.
    if (auto* nav = navigation()) {
        nav->pushViewController(page, true);
    }
}

void ImpressionTableViewCell::setSeeOthersBtn()
{
    auto list = std::make_shared<QvNewImpressVC>();
    if (auto* nav = navigation()) {
        nav->pushViewController(list, true);
    }
}
