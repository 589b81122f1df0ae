/*
 * Runs the create-group form. The name field, the description view and the switch panel are built
 * by their getters on first call and added in viewDidLoad. The two switches set isPublic and
 * isMemberOn, which styleFor turns into the group style. The add-members button checks the name
 * and pushes the contact picker with this controller as its delegate. When the picker finishes,
 * viewController collects the chosen users' chat keys and asks the IM client to create the group,
 * popping a screen on success. Button actions and async callbacks hold weak references, so a
 * closed screen ignores late results.
 */
#include "friends/groups/CreateGroupViewController.h"

#include "foundation/alerts/EMAlertView.h"
#include "foundation/input/EMTextView.h"
#include "foundation/text/Localized.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/groups/GroupBackItem.h"
#include "friends/groupsettings/GroupSubject.h"
#include "friends/picker/ContactSelectionViewController.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace {

const platform::Color kBarTitle = platform::Color::rgb(32, 134, 158);

// Builds one caption of the switch panel, at most two lines on a clear background; grey is used
// for the state captions. key is a localization key, not display text.
std::shared_ptr<ui::Label> switchLabel(ui::Rect frame, double fontSize, const std::string& key, bool grey)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(platform::Font::systemFont(fontSize));
    label->setNumberOfLines(2);
    label->setBackgroundColor(platform::Color::clear());
    if (grey) {
        label->setTextColor(platform::Color::gray());
    }
    label->setText(Localized(key));
    return label;
}

// The display name of the logged-in member, as the stored record keeps it.
std::string myDisplayName()
{
    // The stored user info is read as JSON. A missing record, a non-object or a non-string name
    // gives an empty name, and the welcome is still sent with it.
    const platform::Json me = TvuserInfoTool::GetUserInfo();
    if (me.is_object()) {
        auto it = me.find("userName");
        if (it != me.end() && it->is_string()) {
            return it->get<std::string>();
        }
    }
    return {};
}

}  // namespace

std::weak_ptr<CreateGroupViewController> CreateGroupViewController::weakSelf()
{
    // The cast is unchecked; it holds because sharedController returns this same object.
    return std::static_pointer_cast<CreateGroupViewController>(sharedController());
}

// The two switches map onto four styles. Public with the member switch on is open join, and public
// with it off needs approval. Private with it on lets members invite, and private with it off lets
// only the owner invite. Both switches start off, so the default group is private and owner-invite
// only.
platform::ImGroupStyle CreateGroupViewController::styleFor(bool isPublic, bool isMemberOn)
{
    if (isPublic) {
        return isMemberOn ? platform::ImGroupStylePublicOpenJoin : platform::ImGroupStylePublicJoinNeedApproval;
    }
    return isMemberOn ? platform::ImGroupStylePrivateMemberCanInvite : platform::ImGroupStylePrivateOnlyOwnerInvite;
}

const std::shared_ptr<ui::TextField>& CreateGroupViewController::textField()
{
    // Made on the first call and returned as the same instance afterwards, so viewDidLoad and
    // addContacts read one field.
    if (!textField_) {
        textField_ = std::make_shared<ui::TextField>(ui::Rect(10, 10, 300, 40));
        textField_->setBorder(0.5, platform::Color::lightGray());
        textField_->setCornerRadius(3);
        textField_->setLeftView(std::make_shared<ui::View>(ui::Rect(0, 0, 5, 30)));
        textField_->setLeftViewMode(ui::TextFieldViewMode::Always);
        textField_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
        textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        textField_->setFont(platform::Font::systemFont(15));
        textField_->setBackgroundColor(platform::Color::white());
        textField_->setPlaceholder(Localized("group.create.inputName"));
        textField_->setReturnKeyType(ui::ReturnKeyType::Done);
        // The aliasing pointer from as shares the controller's ownership, so textFieldShouldReturn
        // below handles Done.
        textField_->setDelegate(as<ui::TextFieldDelegate>());
    }
    return textField_;
}

const std::shared_ptr<EMTextView>& CreateGroupViewController::textView()
{
    if (!textView_) {
        // Sits under the name field: the field spans y 10 to 50, and this view starts at y 70.
        textView_ = std::make_shared<EMTextView>(ui::Rect(10, 70, 300, 80));
        textView_->setBorder(0.5, platform::Color::lightGray());
        textView_->setCornerRadius(3);
        textView_->setFont(platform::Font::systemFont(14));
        textView_->setBackgroundColor(platform::Color::white());
        textView_->setPlaceholder(Localized("group.create.inputDescribe"));
        textView_->setReturnKeyType(ui::ReturnKeyType::Done);
        textView_->setDelegate(as<ui::TextViewDelegate>());
    }
    return textView_;
}

const std::shared_ptr<ui::View>& CreateGroupViewController::switchView()
{
    if (!switchView_) {
        // The switch actions capture this weak pointer, so the subviews do not keep the controller
        // alive.
        std::weak_ptr<CreateGroupViewController> weak = weakSelf();
        switchView_ = std::make_shared<ui::View>(ui::Rect(10, 160, 300, 90));
        switchView_->setBackgroundColor(platform::Color::clear());

        switchView_->addSubview(switchLabel(ui::Rect(0, 0, 100, 35), 14, "group.create.groupPermission", false));
        groupTypeSwitch = std::make_shared<ui::Switch>(ui::Rect(100, 0, 50, 35));
        groupTypeSwitch->addAction(ui::ControlEventValueChanged, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) {
                self->groupTypeChange(static_cast<ui::Switch&>(sender));
            }
        });
        switchView_->addSubview(groupTypeSwitch);
        // Starts at the private caption, to match isPublic being false and the switch being off.
        groupTypeLabel = switchLabel(ui::Rect(groupTypeSwitch->right() + 5, 0, 100, 35), 12, "group.create.private", true);
        switchView_->addSubview(groupTypeLabel);

        // These captions match the private style with the member switch off; groupMemberChange
        // rewrites them when either switch moves.
        groupMemberTitleLabel =
            switchLabel(ui::Rect(0, 55, 100, 35), 14, "group.create.occupantPermissions", false);
        switchView_->addSubview(groupMemberTitleLabel);
        groupMemberSwitch = std::make_shared<ui::Switch>(ui::Rect(100, 55, 50, 35));
        groupMemberSwitch->addAction(ui::ControlEventValueChanged, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) {
                self->groupMemberChange(static_cast<ui::Switch&>(sender));
            }
        });
        switchView_->addSubview(groupMemberSwitch);
        groupMemberLabel = switchLabel(ui::Rect(groupMemberSwitch->right() + 5, 55, 150, 35), 12,
                                       "group.create.unallowedOccupantInvite", true);
        switchView_->addSubview(groupMemberLabel);
    }
    return switchView_;
}

void CreateGroupViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // With no extended layout, the fixed frames at y 10, 70 and 160 start below the navigation
    // bar.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    setTitle(Localized("title.createGroup"));
    view()->setBackgroundColor(platform::Color::rgbf(0.88, 0.88, 0.88, 1));
    std::weak_ptr<CreateGroupViewController> weak = weakSelf();

    auto addButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, 60, 44));
    addButton->setTitle(Localized("group.create.addOccupant"));
    addButton->titleLabel()->setFont(platform::Font::systemFont(14));
    addButton->setTitleColor(kBarTitle, ui::ControlStateNormal);
    addButton->setTitleColor(platform::Color::white(), ui::ControlStateHighlighted);
    addButton->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->addContacts(&sender);
        }
    });
    rightItem = ui::BarButtonItem::withCustomView(addButton);
    navigationItem().setRightBarButtonItem(rightItem);
    // The back item pops only while the screen is still inside a navigation controller.
    navigationItem().setLeftBarButtonItem(groupBackItem([weak] {
        if (auto self = weak.lock(); self && self->navigationController()) {
            self->navigationController()->popViewController(true);
        }
    }));

    // These getter calls build the three parts the first time they run, in this order.
    view()->addSubview(textField());
    view()->addSubview(textView());
    view()->addSubview(switchView());
}

bool CreateGroupViewController::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

bool CreateGroupViewController::shouldChangeTextInRange(ui::TextView& view, ui::TextRange, const std::string& replacement)
{
    // Only an exact lone newline, as from the Return key, closes the keyboard and is dropped.
    // Pasted text that contains newlines is still inserted.
    if (replacement == "\n") {
        view.resignFirstResponder();
        return false;
    }
    return true;
}

// ---- The switches -----------------------------------------------------------------

void CreateGroupViewController::groupTypeChange(ui::Switch& sender)
{
    // Set first, because groupMemberChange below picks its captions from isPublic.
    isPublic = sender.isOn();
    // The member switch goes back to off without animation, and its handler is run directly so its
    // captions and isMemberOn follow the new type.
    groupMemberSwitch->setOn(false, false);
    groupMemberChange(*groupMemberSwitch);
    groupTypeLabel->setText(Localized(isPublic ? "group.create.public" : "group.create.private"));
}

void CreateGroupViewController::groupMemberChange(ui::Switch& sender)
{
    const bool on = sender.isOn();
    // The member switch means joining freely in a public group and inviting in a private one, so
    // its captions depend on the group type.
    if (isPublic) {
        groupMemberTitleLabel->setText(Localized("group.create.occupantJoinPermissions"));
        groupMemberLabel->setText(Localized(on ? "group.create.open" : "group.create.needApply"));
    } else {
        groupMemberTitleLabel->setText(Localized("group.create.occupantPermissions"));
        groupMemberLabel->setText(
            Localized(on ? "group.create.allowedOccupantInvite" : "group.create.unallowedOccupantInvite"));
    }
    // creation reads this value through styleFor.
    isMemberOn = on;
}

// ---- Members and creation ---------------------------------------------------------

void CreateGroupViewController::addContacts(ui::Control*)
{
    // A blank name is refused as renaming refuses it: the group would show no name.
    if (!isUsableGroupSubject(textField()->text())) {
        EMAlertView::showAlertWithTitle(Localized("prompt"), Localized("group.create.inputName"), nullptr,
                                        Localized("ok"), {});
        return;
    }
    // Editing ends before the picker is pushed, so the keyboard does not stay up over it.
    view()->endEditing(true);
    auto picker = std::make_shared<ContactSelectionViewController>();
    // When the picker finishes it calls viewController below.
    picker->setDelegate(as<EMChooseViewDelegate>());
    if (auto* nav = navigationController()) {
        nav->pushViewController(picker, true);
    }
}

bool CreateGroupViewController::viewController(ui::ViewController&, const std::vector<FriendDataPtr>& selectedSources)
{
    // kMaxUsersCount is 200, so 200 chosen users are refused and 199 pass. Returning false keeps
    // the picker open.
    if (selectedSources.size() >= size_t(kMaxUsersCount)) {
        EMAlertView::showAlertWithTitle(Localized("group.maxUserCount"), "", nullptr, Localized("ok"), {});
        return false;
    }
    // Any HUD still up is hidden before the creating one shows, so only one is on screen.
    hideHud(*this);
    showHudInView(*this, *view(), Localized("group.create.ongoing"));

    std::vector<std::string> invitees;
    for (const auto& user : selectedSources) {
        // Users with no chat key, or an empty one, are dropped without notice. The group is still
        // created with the rest, or with nobody invited.
        if (user && user->hxKey && !user->hxKey->empty()) {
            invitees.push_back(*user->hxKey);
        }
    }
    platform::ImGroupSetting setting;
    // Uses the same limit as the check above.
    setting.maxUsersCount = kMaxUsersCount;
    setting.groupStyle = styleFor(isPublic, isMemberOn);
    const std::string subject = textField()->text();
    // The welcome names the inviter as members know the inviter, by display name.
    const std::string welcome =
        formatWithText(formatWithText(Localized("group.somebodyInvite"), myDisplayName()), subject);

    std::weak_ptr<CreateGroupViewController> weak = weakSelf();
    platform::ImClient::shared().createImGroup(
        subject, textView()->text(), invitees, welcome, setting,
        [weak](const platform::ImGroupPtr& group, const platform::ImErrorOpt& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            hideHud(*self);
            // Either a missing group or an error counts as failure.
            if (!group || error) {
                // Everything entered stays for another try.
                showHint(*self, Localized("group.create.fail"));
                return;
            }
            showHint(*self, Localized("group.create.success"));
            if (auto* nav = self->navigationController()) {
                // Pops one screen off the navigation stack once the group exists.
                nav->popViewController(true);
            }
        });
    // True tells the picker the choice was taken, before creation has finished.
    return true;
}
