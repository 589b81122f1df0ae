/*
 * Keeps the inbox of applications for the logged-in IM account. Entries come from the stored
 * invitations when the view loads and from addNewApply as they arrive. Rows are accepted, refused
 * or swiped away through the IM client, and each removal also drops the stored invitation. One
 * shared instance serves the app, and shareController rereads the list when a different account is
 * logged in. Friend-request answers are also recorded with the HTTP service. While an accept runs,
 * back navigation stays off until a delayed HUD hide.
 */
#include "friends/applications/ApplyViewController.h"

#include <algorithm>

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "friends/applications/InvitationManager.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImClient.h"

namespace {

// A function-local static holds the one instance, so shareController and resetSharedForTesting
// reach the same pointer.
std::shared_ptr<ApplyViewController>& sharedApplyScreen()
{
    static std::shared_ptr<ApplyViewController> one;
    return one;
}

// A text entry of the application; nothing when absent or not a text.
std::string textOf(const platform::Json& dictionary, const char* key)
{
    auto it = dictionary.find(key);
    return it != dictionary.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Any JSON number is kept as given; a missing or non-number style gives none, which styleValue
// reads as 0.
std::optional<double> styleOf(const platform::Json& dictionary)
{
    auto it = dictionary.find("applyStyle");
    if (it == dictionary.end() || !it->is_number()) {
        return std::nullopt;
    }
    return it->get<double>();
}

// Uses ApplyEntity's own conversion, so an incoming style is truncated the same way as stored ones
// before they are compared.
int wholeStyle(const std::optional<double>& style)
{
    ApplyEntity probe;
    probe.style = style;
    return probe.styleValue();
}

}  // namespace

std::shared_ptr<ApplyViewController> ApplyViewController::shareController()
{
    // The lock makes creating the instance and checking the account a single step when called from
    // several threads.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto& one = sharedApplyScreen();
    if (!one) {
        one = std::make_shared<ApplyViewController>(ui::TableViewStyle::Plain);
    } else if (one->isViewLoaded() && one->listedAccount_ != one->loginUsername()) {
        // Another account logged in since the list was read: it shows that
        // account's stored applications, none of the one before.
        one->loadDataSourceFromLocalDB();
    }
    return one;
}

void ApplyViewController::resetSharedForTesting()
{
    sharedApplyScreen().reset();
}

ApplyViewController::ApplyViewController(ui::TableViewStyle style) : BaseTableViewController(style) {}

std::string ApplyViewController::loginUsername() const
{
    return platform::ImClient::shared().currentImAccountName();
}

void ApplyViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(kTitle);
    auto& table = tableView();
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerClass<ApplyFriendCell>(ApplyFriendCell::kReuseIdentifier);
    // Messages are measured as their rows come on screen, not all at each reload.
    table->setEstimatedRowHeight(ApplyFriendCell::kPlainHeight);
    loadDataSourceFromLocalDB();
}

void ApplyViewController::loadDataSourceFromLocalDB()
{
    dataSource_.clear();
    const std::string account = loginUsername();
    // The account is recorded even when it is empty, so shareController notices a later login and
    // reloads.
    listedAccount_ = account;
    if (!account.empty()) {
        auto stored = InvitationManager::sharedInstance().applyEmtitiesWithloginUser(account);
        // A null result from the manager leaves the list empty.
        if (stored) {
            dataSource_.insert(dataSource_.end(), stored->begin(), stored->end());
        }
        tableView()->reloadData();
    }
}

void ApplyViewController::addNewApply(const platform::Json& dictionary)
{
    // Ignores a payload that is not an object, is empty, or has no username.
    if (!dictionary.is_object() || dictionary.empty()) {
        return;
    }
    const std::string username = textOf(dictionary, "username");
    if (username.empty()) {
        return;
    }
    const std::optional<double> style = styleOf(dictionary);
    const int whole = wholeStyle(style);
    const std::string groupId = textOf(dictionary, "groupId");
    const std::string message = textOf(dictionary, "applyMessage");

    // Walks from the end looking for the same applicant and style. For group styles the group id
    // must also match, and an empty incoming group id never matches.
    for (size_t i = dataSource_.size(); i-- > 0;) {
        const ApplyEntityPtr& entity = dataSource_[i];
        if (entity->styleValue() != whole || entity->applicantUsername != username) {
            continue;
        }
        if (whole != kFriendApply && (groupId.empty() || entity->groupId != groupId)) {
            continue;
        }
        // The listed record takes the new message and goes to the top; the
        // stored list keeps the record as it was first stored.
        ApplyEntityPtr merged = entity;
        merged->reason = message;
        dataSource_.erase(dataSource_.begin() + static_cast<std::ptrdiff_t>(i));
        dataSource_.insert(dataSource_.begin(), merged);
        tableView()->reloadData();
        return;
    }

    // A new application is stored under the logged-in account before it is listed, so it comes
    // back on the next load.
    auto entity = std::make_shared<ApplyEntity>();
    entity->applicantUsername = username;
    entity->style = style;
    entity->reason = message;
    entity->receiverUsername = loginUsername();
    entity->groupId = groupId;
    entity->groupSubject = textOf(dictionary, "groupname");
    InvitationManager::sharedInstance().addInvitation(*entity, entity->receiverUsername);
    dataSource_.insert(dataSource_.begin(), entity);
    tableView()->reloadData();
}

void ApplyViewController::clear()
{
    dataSource_.clear();
    // The next account to log in, the same one too, finds its stored list again.
    listedAccount_.clear();
    tableView()->reloadData();
}

ApplyEntityPtr ApplyViewController::entityAt(const ui::IndexPath& indexPath) const
{
    // A negative or past-the-end row gives null, which each caller treats as nothing to do.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataSource_.size()) {
        return nullptr;
    }
    return dataSource_[static_cast<size_t>(indexPath.row)];
}

void ApplyViewController::removeEntity(const ApplyEntityPtr& entity)
{
    // Drops the entity from the list when it is there, and removes it from the stored invitations
    // in either case.
    auto it = std::find(dataSource_.begin(), dataSource_.end(), entity);
    if (it != dataSource_.end()) {
        dataSource_.erase(it);
    }
    InvitationManager::sharedInstance().removeInvitation(*entity, loginUsername());
}

// Switches the back item, the edge-swipe gesture and the container's full-screen swipe-back
// together.
void ApplyViewController::setBackNavigationEnabled(bool enabled)
{
    if (auto back = navigationItem().leftBarButtonItem()) {
        back->setEnabled(enabled);
    }
    if (auto* nav = navigationController()) {
        nav->interactivePopGestureRecognizer()->setEnabled(enabled);
    }
    // The container's full-screen swipe-back follows the screen's own switch.
    if (!enabled) {
        // Only the first disable saves the swipe-back setting, so repeated disables do not
        // overwrite it with false. Enabling restores the saved value once.
        if (!backNavigationDisabled_) {
            swipeBackWasEnabled_ = nq_fullScreenPopGestureEnabled(*this);
        }
        backNavigationDisabled_ = true;
        setNq_fullScreenPopGestureEnabled(*this, false);
    } else if (backNavigationDisabled_) {
        backNavigationDisabled_ = false;
        setNq_fullScreenPopGestureEnabled(*this, swipeBackWasEnabled_);
    }
}

void ApplyViewController::hideHudDelay()
{
    // Runs from the delayed task after an accept: turns navigation back on and hides the HUD.
    setBackNavigationEnabled(true);
    hideHud(*this);
}

void ApplyViewController::recordAcceptedFriend(const std::string& applicant)
{
    // Status 1 records the accept with the service; a failure only shows a hint.
    TvHttpTool::requestPOSTWithURL(
        "friend/applyRecord", platform::Json{{"hxKey", applicant}, {"status", 1}},
        [](const platform::Json& reply) {
            if (!TvReply::isSuccess(reply)) {
                showHint(TvReply::text(reply, "message").value_or(""));
            }
        },
        [](const platform::HttpError& error) { showHint(error.description); });
    // Looks up the applicant's profile by IM key, writes it into the local buddy table, then asks
    // the service to add the friend. A missing profile stops both steps.
    TvHttpTool::getSearchUserDetailInfoWithPomarStr(
        "", applicant,
        [applicant](const FriendDataPtr& record) {
            if (!record) {
                return;
            }
            TvHttpTool::UpdateLocalBuddyTabelByhxKey(applicant, record->dictionary(), 0);
            TvHttpTool::requestPOSTWithURL("friend/addByKey", platform::Json{{"hxKey", applicant}}, nullptr,
                                           [](const platform::HttpError& error) { showHint(error.description); });
        },
        nullptr);
}

void ApplyViewController::applyCellAddFriendAtIndexPath(const ui::IndexPath& indexPath)
{
    ApplyEntityPtr entity = entityAt(indexPath);
    if (!entity) {
        return;
    }
    // Holds the screen for the length of the method; the delayed task below holds only a weak
    // reference.
    auto keep = sharedController();
    setBackNavigationEnabled(false);
    showHudInView(*this, *view(), "");

    auto& im = platform::ImClient::shared();
    platform::ImErrorOpt error;
    // Friend requests and join applications are accepted through the IM client. Any other style,
    // such as a group invitation, makes no IM call and gets no error, so its row is removed as if
    // accepted.
    switch (entity->styleValue()) {
    case kFriendApply:
        error = im.acceptImBuddyRequest(entity->applicantUsername);
        // The service hears of the new friend only once the client made it one.
        if (!error) {
            recordAcceptedFriend(entity->applicantUsername);
        }
        break;
    case kJoinGroupApply:
        error = im.acceptImJoinApplication(entity->groupId, entity->groupSubject, entity->applicantUsername);
        break;
    default:
        break;
    }

    // The HUD and the disabled back navigation stay up for kHideHudDelay whatever the result; the
    // task does nothing if the screen is gone.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    platform::RunLoop::main().postDelayed(kHideHudDelay, [weak] {
        if (auto self = std::static_pointer_cast<ApplyViewController>(weak.lock())) {
            self->hideHudDelay();
        }
    });

    // On failure the row stays so it can be tried again.
    if (error) {
        showHint(Localized("acceptFail"));
        return;
    }
    removeEntity(entity);
    tableView()->reloadData();
}

void ApplyViewController::applyCellRefuseFriendAtIndexPath(const ui::IndexPath& indexPath)
{
    ApplyEntityPtr entity = entityAt(indexPath);
    if (!entity) {
        return;
    }
    auto keep = sharedController();
    showHudInView(*this, *view(), Localized("sendingApply"));
    auto& im = platform::ImClient::shared();
    switch (entity->styleValue()) {
    case kFriendApply:
        // If the IM client returns an error, the row stays and no record is posted to the service.
        if (im.rejectImBuddyRequest(entity->applicantUsername, "")) {
            hideHud(*this);
            showHint(Localized("rejectFail"));
            return;
        }
        break;
    case kJoinGroupApply:
        im.rejectImJoinApplication(entity->groupId, entity->groupSubject, entity->applicantUsername);
        break;
    // A group invitation makes no IM call here but is still recorded and removed below.
    default:
        break;
    }
    hideHud(*this);
    // Status 2 is posted for every style that reaches this point, keyed by the applicant.
    TvHttpTool::requestPOSTWithURL(
        "friend/applyRecord", platform::Json{{"hxKey", entity->applicantUsername}, {"status", 2}},
        [](const platform::Json& reply) {
            if (!TvReply::isSuccess(reply)) {
                showHint(TvReply::text(reply, "message").value_or(""));
            }
        },
        [](const platform::HttpError&) { showHint("网络错误"); });
    removeEntity(entity);
    tableView()->reloadData();
}

int ApplyViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(dataSource_.size());
}

double ApplyViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // The height follows the message; an out-of-range row gets the plain 64.
    ApplyEntityPtr entity = entityAt(indexPath);
    return ApplyFriendCell::heightWithContent(entity ? entity->reason : "");
}

std::shared_ptr<ui::TableViewCell> ApplyViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ApplyFriendCell>(
        tableView.dequeueReusableCell(ApplyFriendCell::kReuseIdentifier, indexPath));
    if (!cell) {
        cell = std::make_shared<ApplyFriendCell>();
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Each reuse points the cell back at this screen and, for a valid row, at its index path and
    // entity, so taps act on the right record.
    cell->setDelegate(std::static_pointer_cast<ApplyViewController>(sharedController()));
    ApplyEntityPtr entity = entityAt(indexPath);
    if (!entity) {
        return cell;
    }
    cell->setIndexPath(indexPath);
    cell->entity = entity;
    switch (entity->styleValue()) {
    case kFriendApply: {
        std::weak_ptr<ui::View> weakCell = cell;
        std::weak_ptr<ApplyEntity> shown = entity;
        // For a friend request, the title, avatar and member number come from a profile lookup
        // each time the row is shown; the cell keeps its earlier contents until the answer
        // arrives.
        TvHttpTool::getSearchUserDetailInfoWithPomarStr(
            "", entity->applicantUsername,
            [weakCell, shown](const FriendDataPtr& record) {
                auto target = std::static_pointer_cast<ApplyFriendCell>(weakCell.lock());
                // An answer for a record the cell no longer shows is dropped.
                if (!target || target->entity.lock() != shown.lock()) {
                    return;
                }
                target->titleLabel->setText(record ? record->userName.value_or("") : "");
                image_view_remote::TvSetImageWithUrl(target->headerImageView,
                                                     record ? record->userImg.value_or("") : "",
                                                     platform::Image::named("chatListCellHead"));
                target->setPomarId(record ? record->pomar.value_or("") : "");
                target->setNeedsLayout();
            },
            nullptr);
        break;
    }
    // Group invitations and join applications show a fixed title and the group picture.
    case kGroupApply:
    case kJoinGroupApply:
        cell->titleLabel->setText(Localized("title.groupApply"));
        cell->headerImageView->setImage(platform::Image::named("groupPrivateHeader"));
        break;
    default:
        break;
    }
    cell->contentLabel->setText(entity->reason);
    cell->setNeedsLayout();
    return cell;
}

bool ApplyViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return true;
}

void ApplyViewController::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                             const ui::IndexPath& indexPath)
{
    if (style != ui::TableViewCellEditingStyle::Delete) {
        return;
    }
    ApplyEntityPtr entity = entityAt(indexPath);
    if (!entity) {
        return;
    }
    auto keep = sharedController();
    showHudInView(*this, *view(), Localized("sendingApply"));
    auto& im = platform::ImClient::shared();
    // Swiping a row away rejects it through the IM client according to its style; only a failed
    // friend-request rejection keeps the row.
    switch (entity->styleValue()) {
    case kFriendApply:
        if (im.rejectImBuddyRequest(entity->applicantUsername, "")) {
            hideHud(*this);
            showHint("拒绝失败");
            return;
        }
        break;
    case kGroupApply:
        im.rejectImGroupInvitation(entity->groupId, entity->applicantUsername, "");
        break;
    case kJoinGroupApply:
        im.rejectImJoinApplication(entity->groupId, entity->groupSubject, entity->applicantUsername);
        break;
    default:
        break;
    }
    hideHud(*this);
    removeEntity(entity);
    // Deletes only that row, with a fade, instead of reloading, so the other visible cells keep
    // their old index paths until rebindVisibleCells runs.
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
    rebindVisibleCells();
}

// Recomputes each visible cell's row from the entity it shows, so accept and refuse after a
// deletion act on the right application. A cell whose entity is no longer listed is left
// unchanged.
void ApplyViewController::rebindVisibleCells()
{
    for (const auto& visible : tableView()->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<ApplyFriendCell>(visible);
        if (!cell) {
            continue;
        }
        auto it = std::find(dataSource_.begin(), dataSource_.end(), cell->entity.lock());
        if (it != dataSource_.end()) {
            cell->setIndexPath(ui::IndexPath::forRow(static_cast<int>(it - dataSource_.begin()), 0));
        }
    }
}
