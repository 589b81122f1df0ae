/*
 * Searches for a member by the number typed into the header field and lists the profiles the
 * search returns. Tapping a result checks, in turn, for an existing buddy, a pending request and
 * the member's own blacklist before asking for a message. The alert's answer sends the buddy
 * request through the IM bridge and then records it with the service, which closes the screen on
 * success. The header strip and the text field are made lazily and kept. selectedIndexPath carries
 * the tapped row from the tap to the alert answer, which looks the row up in dataSource again.
 */
#include "friends/applications/AddFriendViewController.h"

#include "foundation/alerts/EMAlertView.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/applications/AddFriendCell.h"
#include "friends/applications/ApplyViewController.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"

namespace {

const platform::Color kStripGrey = platform::Color::rgbf(0.88, 0.88, 0.88);

}  // namespace

AddFriendViewController::AddFriendViewController(ui::TableViewStyle style) : BaseTableViewController(style) {}

const std::shared_ptr<ui::View>& AddFriendViewController::headerView()
{
    if (!headerView_) {
        // Made on the first call and reused after that; the width is taken from the table at that
        // moment.
        headerView_ = std::make_shared<ui::View>(ui::Rect(0, 0, tableView()->width(), 60));
        headerView_->setBackgroundColor(kStripGrey);
    }
    return headerView_;
}

const std::shared_ptr<ui::TextField>& AddFriendViewController::textField()
{
    if (!textField_) {
        textField_ = std::make_shared<ui::TextField>(ui::Rect(10, 10, view()->width() - 20, 40));
        textField_->setBorder(0.5, platform::Color::lightGray());
        textField_->setCornerRadius(3);
        textField_->setLeftView(std::make_shared<ui::View>(ui::Rect(0, 0, 5, 30)));
        textField_->setLeftViewMode(ui::TextFieldViewMode::Always);
        textField_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
        textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        textField_->setFont(platform::Font::systemFont(15));
        textField_->setBackgroundColor(platform::Color::white());
        textField_->setPlaceholder(kPlaceholder);
        textField_->setKeyboardType(ui::KeyboardType::NumberPad);
        textField_->setReturnKeyType(ui::ReturnKeyType::Done);
        // The controller's own shared pointer is the delegate, so the return key reaches
        // textFieldShouldReturn below.
        textField_->setDelegate(std::static_pointer_cast<AddFriendViewController>(sharedController()));
    }
    return textField_;
}

void AddFriendViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(Localized("friend.add"));
    view()->setBackgroundColor(platform::Color::white());
    auto& table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setTableHeaderView(headerView());
    auto footer = std::make_shared<ui::View>();
    footer->setBackgroundColor(kStripGrey);
    table->setTableFooterView(footer);
    table->registerClass<AddFriendCell>(AddFriendCell::kReuseIdentifier);

    auto search = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, 60, 44));
    search->setTitle(Localized("search"));
    search->titleLabel()->setFont(platform::Font::systemFont(15));
    search->setTitleColor(platform::Color::white());
    search->setTitleColor(platform::Color::lightGray(), ui::ControlStateHighlighted);
    // The button holds only a weak reference, so it does not keep the screen alive, and a tap
    // after the screen is gone does nothing.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    search->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<AddFriendViewController>(weak.lock())) {
            self->searchAction();
        }
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(search));

    // The field lies inside the table, inset 10 points within the 60-point header strip, so it
    // scrolls with the results.
    table->addSubview(textField());
}

void AddFriendViewController::showPrompt(const std::string& message)
{
    ui::AlertView::create(Localized("prompt"), message, {}, Localized("ok"))->show();
}

void AddFriendViewController::searchAction()
{
    auto field = textField();
    field->resignFirstResponder();
    const std::string number = field->text();
    if (number.empty()) {
        return;
    }
    // Turns the member number into the IM account key so it can be compared with the logged-in
    // account and with the applications already in the inbox.
    const std::string hxKey = TvTools::GetHxKey(number);
    if (hxKey == TvImBridge::current()->currentImAccountName()) {
        showPrompt(Localized("friend.notAddSelf"));
        return;
    }
    // If this account's friend request is already waiting in the inbox, a prompt is shown and no
    // search runs; group applications from the same account do not count.
    for (const auto& apply : ApplyViewController::shareController()->dataSource()) {
        if (apply->styleValue() == ApplyViewController::kFriendApply && apply->applicantUsername == hxKey) {
            showPrompt(formatWithText(Localized("friend.repeatInvite"), number));
            return;
        }
    }
    // Earlier results are cleared before the request, so a search that finds no one leaves the
    // list blank.
    dataSource.clear();
    tableView()->reloadData();
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::getSearchUserDetailInfoWithPomarStr(
        number, "",
        [weak](const FriendDataPtr& record) {
            // Drops the answer when the screen is gone or no profile came back.
            auto self = std::static_pointer_cast<AddFriendViewController>(weak.lock());
            if (!self || !record) {
                return;
            }
            self->dataSource.push_back(record);
            self->tableView()->reloadData();
        },
        nullptr);
}

// Scans the IM client's buddy list; an entry in the not-followed state does not count as an
// existing buddy.
bool AddFriendViewController::didBuddyExist(const std::string& hxKey)
{
    for (const auto& buddy : TvImBridge::current()->imBuddies()) {
        if (buddy.username == hxKey && buddy.followState != platform::ImFollowStateNotFollowed) {
            return true;
        }
    }
    return false;
}

bool AddFriendViewController::hasSendBuddyRequest(const std::string& hxKey)
{
    return TvTools::hasSendBuddyRequest(hxKey);
}

int AddFriendViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(dataSource.size());
}

double AddFriendViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> AddFriendViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath)
{
    // Falls back to a new cell when the dequeued one is not an AddFriendCell.
    auto cell = std::dynamic_pointer_cast<AddFriendCell>(
        tableView.dequeueReusableCell(AddFriendCell::kReuseIdentifier, indexPath));
    if (!cell) {
        cell = std::make_shared<AddFriendCell>();
    }
    // A row outside the results gets a blank cell instead of an index past the end.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataSource.size()) {
        return cell;
    }
    const FriendDataPtr& record = dataSource[static_cast<size_t>(indexPath.row)];
    // A missing avatar URL shows the placeholder head image, and a missing name leaves the label
    // empty.
    image_view_remote::TvSetImageWithUrl(cell->imageViewShared(), record->userImg.value_or(""),
                                         platform::Image::named("chatListCellHead"));
    cell->textLabel()->setText(record->userName.value_or(""));
    return cell;
}

void AddFriendViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Stored before the range check so the message alert later knows which row it belongs to;
    // sendFriendApplyAtIndexPath checks the range again.
    selectedIndexPath = indexPath;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataSource.size()) {
        return;
    }
    const FriendDataPtr& record = dataSource[static_cast<size_t>(indexPath.row)];
    const std::string hxKey = record->hxKey.value_or("");
    const std::string userName = record->userName.value_or("");
    // Checked in order: existing buddy, then pending request, then the member's own blacklist. The
    // first match shows why no request is sent; if none matches, the message alert opens.
    if (didBuddyExist(hxKey)) {
        EMAlertView::showAlertWithTitle(formatWithText(Localized("friend.repeat"), userName), "", nullptr,
                                        Localized("ok"), {});
    } else if (hasSendBuddyRequest(hxKey)) {
        EMAlertView::showAlertWithTitle(formatWithText(Localized("friend.repeatApply"), userName), "", nullptr,
                                        Localized("ok"), {});
    } else if (TvTools::isOnOwnBlacklist(hxKey)) {
        EMAlertView::showAlertWithTitle(formatWithText(Localized("friend.blockedByMe"), userName), "", nullptr,
                                        Localized("ok"), {});
    } else {
        showMessageAlertView();
    }
}

void AddFriendViewController::showMessageAlertView()
{
    // The controller is the alert's delegate, so the chosen button comes back to
    // alertViewClickedButtonAtIndex with the typed text.
    auto alert = ui::AlertView::create("", Localized("saySomething"),
                                       std::static_pointer_cast<AddFriendViewController>(sharedController()),
                                       Localized("cancel"), {Localized("ok")});
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    alert->show();
}

void AddFriendViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index)
{
    // Sends nothing on cancel, or when no row was ever tapped.
    if (index == alert.cancelButtonIndex() || !selectedIndexPath) {
        return;
    }
    auto input = alert.textFieldAtIndex(0);
    const std::string text = input ? input->text() : "";
    std::string message;
    // A typed note gets a fixed prefix. An empty note is replaced by a localized invitation line
    // that names the logged-in member, taken from the stored user info.
    if (!text.empty()) {
        message = "附加消息：" + text;
    } else {
        message = formatWithText(Localized("friend.somebodyInvite"),
                                 TvReply::text(TvuserInfoTool::GetUserInfo(), "userName").value_or(""));
    }
    sendFriendApplyAtIndexPath(*selectedIndexPath, message);
}

void AddFriendViewController::sendFriendApplyAtIndexPath(const ui::IndexPath& indexPath, const std::string& message)
{
    // Checked again because a new search may have replaced the results while the alert was open.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataSource.size()) {
        return;
    }
    const std::string hxKey = dataSource[static_cast<size_t>(indexPath.row)]->hxKey.value_or("");
    // A profile without an IM key cannot be sent a request.
    if (hxKey.empty()) {
        return;
    }
    showHudInView(*this, *view(), Localized("friend.sendApply"));
    // The request is sent between showing and hiding the HUD, and the HUD is hidden before the
    // result is checked, so it goes away on both paths.
    platform::ImErrorOpt error = TvImBridge::current()->sendImBuddyRequest(hxKey, message);
    hideHud(*this);
    if (error) {
        showHint(TvTools::friendApplyFailureHint(*error));
        return;
    }
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // Status 0 records the request with the service. The screen closes only after the service
    // confirms; otherwise the service's message is shown and the screen stays.
    TvHttpTool::requestPOSTWithURL(
        "friend/applyRecord", platform::Json{{"hxKey", hxKey}, {"status", 0}},
        [weak](const platform::Json& reply) {
            if (!TvReply::isSuccess(reply)) {
                showHint(TvReply::text(reply, "message").value_or(""));
                return;
            }
            showHint(Localized("friend.sendApplySuccess"));
            // The hint is shown even when the screen is gone; the pop needs the screen to be alive
            // and inside a navigation stack.
            if (auto self = weak.lock()) {
                if (auto* nav = self->navigationController()) {
                    nav->popViewController(true);
                }
            }
        },
        [](const platform::HttpError&) { showHint("网络错误"); });
}

bool AddFriendViewController::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    return true;
}
