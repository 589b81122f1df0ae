/*
 * The details screen of a one-to-one chat shows three sections of one row each: the partner's
 * profile, a report row and a clear-history row. viewDidLoad asks for the partner's profile by
 * chat key and reloads the table when it arrives. Reporting goes through TvClaimTools. Clearing
 * asks for confirmation and then posts a notification carrying the partner's member number.
 * addMembers opens a contact picker with the partner preselected, and its delegate callback builds
 * a NewGroup, creates the group, opens its conversation and then returns to, or pushes, the shared
 * messages screen.
 */
#include "chat/details/WJSingleChatDetailVc.h"

#include <algorithm>

#include "chat/MessageViewController.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/Localized.h"
#include "foundation/account/TvClaimTools.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/Window.h"

namespace {

// The logged-in member's name from the stored record.
std::string myName()
{
    // Returns an empty name when the stored record is not an object or has no string "userName".
    const platform::Json me = TvuserInfoTool::GetUserInfo();
    if (me.is_object() && me.contains("userName") && me["userName"].is_string()) {
        return me["userName"].get<std::string>();
    }
    return {};
}

}  // namespace

WJSingleChatDetailVc::WJSingleChatDetailVc() = default;

WJSingleChatDetailVc::~WJSingleChatDetailVc()
{
    // Detaches the table's data source and delegate, so a table that outlives the screen does not
    // call back into it.
    if (SingleChatTable_) {
        SingleChatTable_->setDataSource(static_cast<ui::TableViewDataSource*>(nullptr));
        SingleChatTable_->setDelegate(static_cast<ui::TableViewDelegate*>(nullptr));
    }
}

void WJSingleChatDetailVc::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    ui::PopupOverlay::setHidesOnTouchOutside(true);
    view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    // Titles of sections 1 and 2; only the front entry of each list is shown.
    SingleChatArray = {kReportRow};
    SingleChatArray2 = {kClearRow};

    // The HUD stays until the profile answer or its failure hides it.
    showHudInView(*this, *view(), "");
    // Weak capture: an answer that arrives after the screen is gone is dropped.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvTools::getOneUserInfomationByHxKey(
        TvTools::GetHxKey(userPomar_),
        [weak](const FriendDataPtr& record, const std::optional<std::string>&) {
            auto self = std::static_pointer_cast<WJSingleChatDetailVc>(weak.lock());
            if (!self) {
                return;
            }
            self->friendData = record;
            // The record is stored in any case, but the table is reloaded only if it exists.
            if (self->SingleChatTable_) {
                self->SingleChatTable_->reloadData();
            }
            hideHud(*self);
        },
        [weak](const platform::HttpError& error) {
            auto self = std::static_pointer_cast<WJSingleChatDetailVc>(weak.lock());
            if (!self) {
                return;
            }
            hideHud(*self);
            showHint(*self, error.description);
        });

    const ui::Rect screen = ui::Screen::bounds();
    SingleChatTable_ =
        std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - 64), ui::TableViewStyle::Grouped);
    SingleChatTable_->registerClass<WJSingleChatTableViewCell>("SingleChatCell");
    SingleChatTable_->setDataSource(static_cast<ui::TableViewDataSource*>(this));
    SingleChatTable_->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    view()->addSubview(SingleChatTable_);
}

// ---- Table ------------------------------------------------------------------------------

int WJSingleChatDetailVc::numberOfSectionsInTableView(ui::TableView&)
{
    // Three sections of one row each: the profile, the report row and the clear-history row.
    return 3;
}

int WJSingleChatDetailVc::numberOfRowsInSection(ui::TableView&, int)
{
    return 1;
}

std::shared_ptr<ui::TableViewCell> WJSingleChatDetailVc::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<WJSingleChatTableViewCell>(tableView.dequeueReusableCell("SingleChatCell"));
        if (!cell) {
            cell = std::make_shared<WJSingleChatTableViewCell>(ui::TableViewCellStyle::Default, "SingleChatCell");
        }
        // The profile cell gets friendData, which stays null until the lookup answers.
        cell->delegate = as<singleChatDelegate>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setData(friendData);
        return cell;
    }
    auto cell = tableView.dequeueReusableCell("CellIn");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "CellIn");
    }
    // Sections 1 and 2 share one cell identifier; only the report row gets a disclosure arrow.
    const bool report = indexPath.section == 1;
    cell->textLabel()->setText(report ? SingleChatArray.front() : SingleChatArray2.front());
    cell->textLabel()->setFont(platform::Font::systemFont(15));
    cell->setAccessoryType(report ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                  : ui::TableViewCellAccessoryType::None);
    return cell;
}

double WJSingleChatDetailVc::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return indexPath.section == 0 ? 100 : 45;
}

double WJSingleChatDetailVc::heightForHeaderInSection(ui::TableView&, int section)
{
    // Only section 0 gets a 20-point header; the others get a near-zero height.
    return section == 0 ? 20 : 0.000000001;
}

double WJSingleChatDetailVc::heightForFooterInSection(ui::TableView&, int)
{
    return 20;
}

void WJSingleChatDetailVc::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 1) {
        // Reporting names the partner by member number.
        TvClaimTools::claim(TvClaimTarget::member(userPomar_));
        return;
    }
    if (indexPath.section != 2) {
        return;
    }
    // With no messages, a hint is shown in place of the confirmation.
    if (dataSourceCount() == 0) {
        showHint(*this, Localized("message.noMessage"));
        return;
    }
    auto alert = ui::AlertView::create("提示", "是否要清空聊天记录", {}, "取消", {"是"});
    alert->setTag(kClearAlertTag);
    // The member number is copied into the handler, so it does not refer back to the screen.
    const std::string pomar = userPomar_;
    alert->setClickHandler([pomar](ui::AlertView& shown, int index) {
        // Posts only for this alert's tag and button index 1.
        if (shown.tag() == kClearAlertTag && index == 1) {
            platform::NotificationCenter::defaultCenter().post(app_notifications::kRemoveAllMessages, pomar);
        }
    });
    alert->show();
}

// ---- A new group ---------------------------------------------------------------------------

WJSingleChatDetailVc::NewGroup WJSingleChatDetailVc::newGroupFor(const std::string& myName, const FriendData& partner,
                                                                 const std::vector<FriendDataPtr>& chosen)
{
    NewGroup group;
    // Example: my name "A", partner "B" and chosen [C, D] give the subject "A,B,C", because only
    // the first chosen contact is named. The invitees are the keys of B, C and D.
    group.subject = myName + "," + partner.userName.value_or("");
    if (!chosen.empty() && chosen.front()) {
        group.subject += "," + chosen.front()->userName.value_or("");
    }
    group.setting.maxUsersCount = 200;
    group.setting.groupStyle = platform::ImGroupStylePrivateMemberCanInvite;
    // The partner is always the first invitee; null entries in chosen are skipped.
    group.invitees.push_back(partner.hxKey.value_or(""));
    for (const auto& contact : chosen) {
        if (contact) {
            group.invitees.push_back(contact->hxKey.value_or(""));
        }
    }
    group.welcome = formatWithText("%@邀请你加入群组", myName);
    return group;
}

void WJSingleChatDetailVc::addMembers()
{
    // Without the partner's profile there is nobody to start the group with.
    if (!friendData) {
        return;
    }
    auto picker = routes::open<routes::ContactSelectionViewController>();
    picker->setSelectedArray({friendData});
    picker->setDelegate(as<EMChooseViewDelegate>());
    picker.push(navigationController(), true);
}

bool WJSingleChatDetailVc::viewController(ui::ViewController&, const std::vector<FriendDataPtr>& selectedSources)
{
    // Returns true on every path.
    if (!friendData) {
        return true;
    }
    // Any earlier HUD is replaced by the group-creation one.
    hideHud(*this);
    showHudInView(*this, *view(), "正在创群");
    const NewGroup group = newGroupFor(myName(), *friendData, selectedSources);
    std::weak_ptr<ui::ViewController> weak = sharedController();
    platform::ImClient::shared().createImGroup(
        group.subject, "", group.invitees, group.welcome, group.setting,
        [weak](const platform::ImGroupPtr& created, const platform::ImErrorOpt& error) {
            auto self = std::static_pointer_cast<WJSingleChatDetailVc>(weak.lock());
            if (!self) {
                return;
            }
            // A missing group or any error shows the failure hint and creates nothing further.
            if (!created || error) {
                showHint(*self, kCreateFailed);
                hideHud(*self);
                return;
            }
            hideHud(*self);
            self->groupCreated(created);
        });
    return true;
}

void WJSingleChatDetailVc::groupCreated(const platform::ImGroupPtr& group)
{
    // Opens the new group's conversation and refreshes the shared messages screen, so the group is
    // listed before the screen is shown.
    platform::ImClient::shared().openImConversation(group->groupId(), platform::ImConversationTypeGroupChat);
    auto messages = MessageViewController::shareIntance();
    messages->refreshDataSource();
    auto* nav = navigationController();
    if (!nav) {
        return;
    }
    // The one messages screen may be on the stack already: go back to it.
    std::vector<std::shared_ptr<ui::ViewController>> stack;
    // The stack is taken from the custom container when there is one, otherwise from the
    // navigation controller.
    if (auto* container = nq_navigationController(*this)) {
        stack = container->nq_viewControllers();
    } else {
        stack = nav->viewControllers();
    }
    auto found = std::find(stack.begin(), stack.end(), messages);
    // Example: the messages screen at the bottom of the stack pops to the root, one higher up pops
    // to it, and one not on the stack is pushed.
    if (found == stack.begin() && !stack.empty()) {
        nav->popToRootViewController(true);
        return;
    }
    if (found != stack.end()) {
        nav->popToViewController(messages.get(), true);
        return;
    }
    nav->pushViewController(messages, true);
}
