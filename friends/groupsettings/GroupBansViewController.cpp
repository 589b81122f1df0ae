/*
 * Shows a group's bans as a grid of ContactView tiles inside one scroll view: viewDidLoad adds the
 * scroll view and fetches the bans, and the fetch answer rebuilds the grid from the group's ban
 * list. Lifting a ban replaces the held group with the client's answer and rebuilds the grid
 * again. A long press on the grid turns deletion mode on and a tap anywhere turns it off;
 * setEditing passes the mode to every tile except the logged-in account's own. isUpdate_ records
 * that a lift was attempted, so back knows to post the change notice.
 */
#include "friends/groupsettings/GroupBansViewController.h"

#include "foundation/text/Localized.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/groups/GroupBackItem.h"
#include "friends/groupsettings/ContactView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImClient.h"
#include "platform/ui/NavigationController.h"

GroupBansViewController::GroupBansViewController(platform::ImGroupPtr group) : group_(std::move(group)) {}

std::weak_ptr<GroupBansViewController> GroupBansViewController::weakSelf()
{
    return std::static_pointer_cast<GroupBansViewController>(sharedController());
}

int GroupBansViewController::rowCount(size_t bans)
{
    // One extra slot is counted before rounding up: 4 bans give (4+1+4)/5 = 1 row, 5 bans give
    // (5+1+4)/5 = 2 rows, and 0 bans still give 1 row.
    return int((bans + 1 + kTilesPerRow - 1) / kTilesPerRow);
}

const std::shared_ptr<ui::ScrollView>& GroupBansViewController::scrollView()
{
    if (!scrollView_) {
        // The scroll view is built on first use because it needs the view's width; its height of
        // one tile is replaced by reloadGrid.
        scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(10, 10, view()->width() - 20, kTileSize));
        scrollView_->setBackgroundColor(platform::Color::clear());
        std::weak_ptr<GroupBansViewController> weak = weakSelf();
        longPress_ = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
            auto self = weak.lock();
            // Only the Began state acts, so one long press turns the mode on once, and a press
            // while already editing does nothing.
            if (self && recognizer.state() == ui::GestureState::Began && !self->isEditing_) {
                self->setEditing(true);
            }
        });
        longPress_->setMinimumPressDuration(0.5);
        scrollView_->addGestureRecognizer(longPress_);
    }
    return scrollView_;
}

void GroupBansViewController::loadView()
{
    BaseViewController::loadView();
    view()->setBackgroundColor(platform::Color::white());
}

void GroupBansViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(Localized("title.groupBlackList"));
    std::weak_ptr<GroupBansViewController> weak = weakSelf();
    navigationItem().setLeftBarButtonItem(groupBackItem([weak] {
        if (auto self = weak.lock()) {
            self->back();
        }
    }));
    tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        auto self = weak.lock();
        if (self && recognizer.state() == ui::GestureState::Ended && self->isEditing_) {
            self->setEditing(false);
        }
    });
    // The tap does not cancel touches, so the touch still reaches the views under it, such as a
    // tile's delete button.
    tap_->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap_);
    view()->addSubview(scrollView());
    fetchBans();
}

std::vector<std::shared_ptr<ContactView>> GroupBansViewController::tiles() const
{
    std::vector<std::shared_ptr<ContactView>> out;
    if (scrollView_) {
        for (const auto& sub : scrollView_->subviews()) {
            if (auto tile = std::dynamic_pointer_cast<ContactView>(sub)) {
                out.push_back(tile);
            }
        }
    }
    return out;
}

void GroupBansViewController::fetchBans()
{
    if (!group_) {
        return;
    }
    // Any HUD still shown is hidden first, so progress indicators do not stack.
    hideHud(*this);
    showHudInView(*this, *view(), Localized("group.ban.fetching"));
    std::weak_ptr<GroupBansViewController> weak = weakSelf();
    platform::ImClient::shared().fetchImGroupBans(
        group_->groupId(), [weak](const std::vector<std::string>&, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            hideHud(*self);
            if (error) {
                showHint(*self, formatWithText(Localized("group.ban.fetchFail"), error->description));
                return;
            }
            // The client has brought the held group's ban list up to date.
            self->reloadGrid();
        });
}

void GroupBansViewController::reloadGrid()
{
    auto& scroll = scrollView();
    // Only the ContactView subviews are removed; any other subviews of the scroll view stay.
    for (const auto& tile : tiles()) {
        tile->removeFromSuperview();
    }
    const std::vector<std::string> bans = group_ ? group_->bans() : std::vector<std::string>();
    const int rows = rowCount(bans.size());
    const double width = view()->width() - 20;
    // The grid is exactly as tall as its rows, and the row count is also kept in the scroll view's
    // tag.
    scroll->setFrame(ui::Rect(10, 20, width, rows * kTileSize));
    scroll->setContentSize(ui::Size{width, rows * kTileSize});
    scroll->setTag(rows);
    // With no bans, the grid stays emptied at one row high.
    if (bans.empty()) {
        return;
    }
    const std::string me = platform::ImClient::shared().currentImAccountName();
    const auto picture = platform::Image::named("chatListCellHead.png");
    std::weak_ptr<GroupBansViewController> weak = weakSelf();
    for (size_t i = 0; i < bans.size(); ++i) {
        // Tiles fill rows left to right: ban 7 goes to column 7 % 5 = 2 and row 7 / 5 = 1, at
        // (120, 60).
        auto tile = ContactView::create(ui::Rect(double(i % kTilesPerRow) * kTileSize,
                                                 double(i / kTilesPerRow) * kTileSize, kTileSize, kTileSize));
        tile->index = int64_t(i);
        tile->setImage(picture);
        tile->showMember(bans[i]);
        // The logged-in account's own tile is left out of deletion mode, here and in setEditing.
        if (bans[i] != me) {
            tile->setEditing(isEditing_);
        }
        // The callback holds the controller weakly, since the tiles belong to its scroll view,
        // which it owns.
        tile->deleteContact = [weak](int64_t index) {
            if (auto self = weak.lock()) {
                self->removeBan(index);
            }
        };
        scroll->addSubview(tile);
    }
}

void GroupBansViewController::setEditing(bool on)
{
    isEditing_ = on;
    const std::string me = platform::ImClient::shared().currentImAccountName();
    for (const auto& tile : tiles()) {
        if (tile->member() != me) {
            tile->setEditing(on);
        }
    }
}

void GroupBansViewController::removeBan(int64_t index)
{
    // The flag is set before the checks, so even a lift that is refused or fails makes back post
    // the notice.
    isUpdate_ = true;
    if (!group_) {
        return;
    }
    const std::vector<std::string> bans = group_->bans();
    // The index comes from a tile built from an earlier ban list; an index outside the current
    // list is ignored.
    if (index < 0 || size_t(index) >= bans.size()) {
        return;
    }
    hideHud(*this);
    showHudInView(*this, *view(), Localized("group.ban.removing"));
    std::weak_ptr<GroupBansViewController> weak = weakSelf();
    platform::ImClient::shared().unbanImGroupMembers(
        {bans[size_t(index)]}, group_->groupId(),
        [weak](const platform::ImGroupPtr& group, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            hideHud(*self);
            if (error) {
                showHint(*self, error->description);
                return;
            }
            // The group in the answer replaces the held one when it is given; otherwise the grid
            // is rebuilt from the held group's list.
            if (group) {
                self->group_ = group;
            }
            self->reloadGrid();
        });
}

void GroupBansViewController::back()
{
    if (isUpdate_) {
        // The notice is posted before the pop, and only after a lift was attempted.
        platform::NotificationCenter::defaultCenter().post(kBansChanged);
    }
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}
