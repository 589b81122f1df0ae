/*
 * Shows a grouped menu table that refreshes an unread-count badge on each appearance. Rows of
 * sections 0 and 1 come from parallel title and image-name arrays filled in viewDidLoad; any other
 * section has one fixed row. Each appearance posts to kCountPath, and a successful reply sets the
 * count on a red badge kept in the first row of section 1. Taps on three of the rows push a screen
 * titled with that row's text and log an analytics event; the other rows only deselect.
 */
#include "friends/discover/PoMarViewController.h"

#include <algorithm>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/recommend/RecommendFriendsViewController.h"
#include "friends/search/SearchFriendsViewController.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

void PoMarViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Each title array is parallel to the image array after it, index for index;
    // cellForRowAtIndexPath checks each index separately, so a shorter image array leaves rows
    // without a picture.
    dataArray = {"查找好友", "好友推荐"};
    dataArrayImage = {"pomar_searchfriend", "pomar_recommend"};
    dataArray3 = {"Pomar圈子", "朋友圈"};
    dataArrayImage3 = {"pomar_community", "pomar_publish"};
    const ui::Rect screen = ui::Screen::bounds();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()),
                                                 ui::TableViewStyle::Grouped);
    // The page starts below the bar: the table follows the page's size, so its end can be reached.
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto me = sharedController();
    // The aliasing constructor shares ownership with the controller's own shared pointer while
    // pointing at the interface base, so the table holds the controller through a single owner
    // count.
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    table->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    view()->addSubview(table);
    pomarInformation = table;
}

void PoMarViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    loadUnreadCount();
}

const std::shared_ptr<ui::Label>& PoMarViewController::unapplyCountLabel()
{
    if (!unapplyCountLabel_) {
        // The badge is a kBadgeSize square placed 60 points from the screen's right edge and
        // rounded by a half-size corner radius; it starts hidden.
        unapplyCountLabel_ = std::make_shared<ui::Label>(
            ui::Rect(ui::Screen::bounds().width() - 60, 15, kBadgeSize, kBadgeSize));
        unapplyCountLabel_->setTextAlignment(platform::TextAlignment::Center);
        unapplyCountLabel_->setFont(platform::Font::systemFont(11));
        unapplyCountLabel_->setTextColor(platform::Color::white());
        unapplyCountLabel_->setBackgroundColor(platform::Color::red());
        unapplyCountLabel_->setCornerRadius(kBadgeSize / 2);
        unapplyCountLabel_->setClipsToBounds(true);
        unapplyCountLabel_->setHidden(true);
    }
    return unapplyCountLabel_;
}

void PoMarViewController::loadUnreadCount()
{
    // The reply is handled only while the screen still exists; a failed call and an unsuccessful
    // reply both end in a hint.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kCountPath, platform::Json::object(),
        [weak](const platform::Json& reply) {
            auto self = std::static_pointer_cast<PoMarViewController>(weak.lock());
            if (!self) {
                return;
            }
            if (TvReply::isSuccess(reply)) {
                // A successful reply's "data" field is the count; an unsuccessful one shows its
                // "message", or an empty hint when that field is absent.
                self->setUnreadCount(TvReply::intValue(reply, "data"));
            } else {
                showHint(*self, TvReply::text(reply, "message").value_or(""));
            }
        },
        [weak](const platform::HttpError& error) {
            if (auto self = weak.lock()) {
                showHint(*self, error.description);
            }
        });
}

void PoMarViewController::setUnreadCount(long long count)
{
    const auto& badge = unapplyCountLabel();
    // A count of zero or less hides the badge and leaves its old text in place.
    if (count <= 0) {
        badge->setHidden(true);
        return;
    }
    // The count is cut to int for its text; 7 gives "7". The text is measured in the badge font at
    // kBadgeSize height, and the width becomes at least kBadgeSize with x and y kept, so the badge
    // grows rightward.
    const std::string text = std::to_string(int(count));
    badge->setText(text);
    const double needed =
        platform::measureText(text, badge->font(), {platform::kUnlimitedTextExtent, kBadgeSize}).width;
    ui::Rect frame = badge->frame();
    frame.size.width = std::max(kBadgeSize, needed);
    badge->setFrame(frame);
    badge->setHidden(false);
}

int PoMarViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0:
        return int(dataArray.size());
    case 1:
        return int(dataArray3.size());
    default:
        // The fixed event row of section 2, and one row for any other section the table asks
        // about.
        return 1;
    }
}

std::shared_ptr<ui::TableViewCell> PoMarViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // A negative row turns into a huge size_t and fails every bound check, leaving the cell with
    // no text and no picture.
    const size_t row = size_t(indexPath.row);
    std::string text;
    std::string picture;
    if (indexPath.section == 0 && row < dataArray.size()) {
        text = dataArray[row];
        picture = row < dataArrayImage.size() ? dataArrayImage[row] : "";
    } else if (indexPath.section == 1 && row < dataArray3.size()) {
        text = dataArray3[row];
        picture = row < dataArrayImage3.size() ? dataArrayImage3[row] : "";
    } else if (indexPath.section == 2) {
        text = "发现活动";
        picture = "pomar_event";
    }
    cell->textLabel()->setText(text);
    cell->imageView()->setImage(picture.empty() ? nullptr : platform::Image::named(picture));
    const auto& badge = unapplyCountLabel();
    // The one badge is moved into whichever cell shows section 1, row 0, leaving its previous cell
    // first.
    if (indexPath.section == 1 && indexPath.row == 0) {
        if (badge->superview() != cell->contentView()) {
            badge->removeFromSuperview();
            cell->contentView()->addSubview(badge);
        }
    } else if (badge->superview() == cell->contentView()) {
        // A reused cell: the badge belongs to the circles row only.
        badge->removeFromSuperview();
    }
    return cell;
}

double PoMarViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 50;
}

double PoMarViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // Only the first section gets a 20-point header; the others get a near-zero height.
    return section == 0 ? 20 : 0.000000001;
}

double PoMarViewController::heightForFooterInSection(ui::TableView&, int)
{
    return 20;
}

void PoMarViewController::pushLogged(std::shared_ptr<ui::ViewController> screen, const std::string& title,
                                     const std::string& event)
{
    // A null screen, such as a route that made none, is ignored. The title is set before logging,
    // so the event records the title read back from the screen.
    if (!screen) {
        return;
    }
    screen->setTitle(title);
    platform::AnalyticsClient::shared().logAnalyticsEvent(event, screen->title());
    if (auto* nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void PoMarViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Only three rows act; a tap anywhere else is just deselected.
    if (indexPath.section == 0 && indexPath.row == 0) {
        pushLogged(std::make_shared<SearchFriendsViewController>(), "查找好友", "search");
    } else if (indexPath.section == 0 && indexPath.row == 1) {
        pushLogged(std::make_shared<RecommendFriendsViewController>(), "好友推荐", "recommend_friend");
    } else if (indexPath.section == 1 && indexPath.row == 0) {
        pushLogged(routes::open<routes::ForumViewController>().screen(), "Pomar圈子", "forum");
    }
}
