/*
 * Runs the group detail screen. loadLayout builds a scroll view with the member grid, the name
 * row, the push-switch row, the report and clear rows and the leave button, and layoutRows stacks
 * them. viewDidLoad fetches the group from the IM client; a found group leads to reloadDataSource,
 * which asks the service for the members' profiles, rebuilds the grid with buildGrid and sets the
 * owner-only parts. occupantType (0 for the owner, 1 otherwise) and notAMember_ decide renaming,
 * inviting and the button's title, and reloadGeneration_ lets only the latest member reply count.
 * Adding, renaming, muting, leaving and dismissing go through the IM client, with weak references
 * in every callback.
 */
#include "friends/groups/GroupChatDetailController.h"

#include <algorithm>

#include "foundation/account/KeptGroupNames.h"
#include "foundation/account/TvClaimTools.h"
#include "foundation/alerts/EMAlertView.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "friends/groupsettings/GroupSubject.h"
#include "friends/picker/ContactSelectionViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupAlert.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/ScrollView.h"

using platform::ImClient;

namespace {

const char* const kReasons[] = {"色情低俗", "政治敏感", "广告骚扰", "垃圾信息"};
const platform::Color kBorder = platform::Color::rgb(107, 107, 107, 0.5);
const platform::Color kPageBackground = platform::Color::rgb(242, 242, 242);
const platform::Color kRowText = platform::Color::rgb(33, 33, 33);

// The client's own group list is searched by id first, then lookUpImGroup is tried. The result may
// be null, and every method here checks chatGroup before using it.
platform::ImGroupPtr findGroup(const std::string& groupId)
{
    for (const auto& group : ImClient::shared().myImGroups()) {
        if (group && group->groupId() == groupId) {
            return group;
        }
    }
    return ImClient::shared().lookUpImGroup(groupId);
}

std::shared_ptr<ui::Label> rowLabel(const std::string& text, ui::Rect frame)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(platform::Font::systemFont(15));
    label->setTextColor(kRowText);
    return label;
}

// A whole row as a button, its title at the left.
std::shared_ptr<ui::Button> rowButton(ui::Rect frame, const std::string& title)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setBackgroundColor(platform::Color::clear());
    // The label starts 15 points in and spans the row's height. It ignores touches so that taps
    // reach the button.
    auto label = rowLabel(title, ui::Rect(15, 0, 200, frame.height()));
    label->setUserInteractionEnabled(false);
    button->addSubview(label);
    return button;
}

}  // namespace

// The first two arguments are unused. groupId_ is set again after delegation, so it holds the id
// even when no group was found.
GroupChatDetailController::GroupChatDetailController(const std::string&, const std::string&,
                                                     const std::string& groupId)
    : GroupChatDetailController(findGroup(groupId))
{
    groupId_ = groupId;
}

GroupChatDetailController::GroupChatDetailController(platform::ImGroupPtr group) : chatGroup(std::move(group))
{
    // Starts with no members and as a non-owner, until the fetched group says otherwise.
    dataSource.clear();
    occupantType = 1;
    if (chatGroup) {
        groupId_ = chatGroup->groupId();
    }
}

std::shared_ptr<GroupChatDetailController> GroupChatDetailController::create(const std::string& nibName,
                                                                             const std::string& bundle,
                                                                             const std::string& groupId)
{
    return std::make_shared<GroupChatDetailController>(nibName, bundle, groupId);
}

GroupChatDetailController::~GroupChatDetailController() = default;

std::weak_ptr<GroupChatDetailController> GroupChatDetailController::weakSelf()
{
    return std::static_pointer_cast<GroupChatDetailController>(sharedController());
}

int GroupChatDetailController::gridGap(double width)
{
    // Five 50-point cells share the width with six equal gaps: for a width of 320, (320 - 250) / 6
    // = 11 after truncation to int.
    return int((width - 250) / 6);
}

double GroupChatDetailController::gridHeight(size_t members)
{
    // Gives n / 5 + 1 rows of 90 points plus margins, which always leaves room for an invite cell
    // at index n. For example, 10 members give 2 * 90 + 105 = 285, three rows, and the invite cell
    // at index 10 opens the third row.
    return double(members / 5) * 90 + 105;
}

bool GroupChatDetailController::isOwner() const
{
    if (!chatGroup) {
        return false;
    }
    const std::string owner = chatGroup->owner();
    // An empty owner never matches, even when the current account name is empty too.
    return !owner.empty() && owner == ImClient::shared().currentImAccountName();
}

bool GroupChatDetailController::isMember() const
{
    if (!chatGroup) {
        return false;
    }
    const auto occupants = chatGroup->occupants();
    const std::string me = ImClient::shared().currentImAccountName();
    // The owner counts as a member even when missing from the occupant list.
    return isOwner() || std::find(occupants.begin(), occupants.end(), me) != occupants.end();
}

void GroupChatDetailController::showNotAMember(const std::string& text)
{
    // Once set, this keeps setOwnerParts from restoring the button and arrow, drops the invite
    // cell, and makes reloadDataSource treat the viewer as a non-owner.
    notAMember_ = true;
    occupantType = 1;
    loginOutBtn->setHidden(true);
    rightArrow->setHidden(true);
    // Her pushes from a group she is not in are off, whatever the group's setting was.
    open->setOn(false);
    open->setEnabled(false);
    if (!notMemberLabel) {
        // Made once over the hidden leave button's frame and added to the same scroll view; later
        // calls only change its text and frame.
        notMemberLabel = std::make_shared<ui::Label>(loginOutBtn->frame());
        notMemberLabel->setFont(platform::Font::systemFont(15));
        notMemberLabel->setTextAlignment(platform::TextAlignment::Center);
        notMemberLabel->setTextColor(platform::Color::rgb(140, 140, 140));
        if (auto* scroll = loginOutBtn->superview()) {
            scroll->addSubview(notMemberLabel);
        }
    }
    notMemberLabel->setText(text);
    notMemberLabel->setFrame(loginOutBtn->frame());
}

void GroupChatDetailController::showGroupName()
{
    // The group's subject as the service tells it, else the name she last saw.
    std::string name = chatGroup ? chatGroup->groupSubject() : std::string();
    if (name.empty()) {
        // An empty subject, as with a group that was not found, falls back to the name kept for
        // this id.
        name = kept_group_names::lastName(groupId_);
    }
    groupName->setText(name);
}

// ---- The layout -------------------------------------------------------------------------

void GroupChatDetailController::loadLayout()
{
    auto& root = view();
    const double width = root->width();
    root->setBackgroundColor(kPageBackground);
    // The scroll view fills the root and resizes with it. Every row lives inside it, and
    // layoutRows sets its content size.
    auto scroll = std::make_shared<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scroll->setBackgroundColor(kPageBackground);
    root->addSubview(scroll);
    contentView_ = scroll;
    std::weak_ptr<GroupChatDetailController> weak = weakSelf();

    // Rows are made at y 0; layoutRows places them, and buildGrid later sets headViewHeight from
    // the member count.
    headView = std::make_shared<ui::View>(ui::Rect(0, 0, width, headViewHeight));
    headView->setBackgroundColor(platform::Color::white());
    scroll->addSubview(headView);

    // The name row: the subject, and the arrow the owner sees.
    midView = std::make_shared<ui::View>(ui::Rect(0, 0, width, kRowHeight));
    midView->setBackgroundColor(platform::Color::white());
    auto nameButton = rowButton(midView->bounds(), "群聊名称");
    // The subject label starts at x 105 inside the row button, right-aligned, leaving 40 points at
    // the right for the arrow.
    groupName = rowLabel("", ui::Rect(105, 0, width - 145, kRowHeight));
    groupName->setTextAlignment(platform::TextAlignment::Right);
    groupName->setTextColor(platform::Color::rgb(140, 140, 140));
    groupName->setUserInteractionEnabled(false);
    nameButton->addSubview(groupName);
    rightArrow = std::make_shared<ui::ImageView>(ui::Rect(width - 30, (kRowHeight - 15) / 2, 15, 15));
    rightArrow->setImage(platform::Image::named("rightArrow"));
    rightArrow->setContentMode(platform::ContentMode::AspectFit);
    // Stays hidden until setOwnerParts finds that the viewer is the owner.
    rightArrow->setHidden(true);
    rightArrow->setUserInteractionEnabled(false);
    nameButton->addSubview(rightArrow);
    nameButton->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->changeGroupName(&sender);
        }
    });
    midView->addSubview(nameButton);
    scroll->addSubview(midView);

    // The switch row.
    midView2 = std::make_shared<ui::View>(ui::Rect(0, 0, width, kRowHeight));
    midView2->setBackgroundColor(platform::Color::white());
    midView2->addSubview(rowLabel("接收群消息推送", ui::Rect(15, 0, 200, kRowHeight)));
    open = std::make_shared<ui::Switch>(ui::Rect(width - 66, 7, 51, 31));
    // Shown as on until the fetched group gives its own push setting.
    open->setOn(true);
    open->setOnTintColor(platform::Color::rgb(248, 215, 28));
    open->addAction(ui::ControlEventValueChanged, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->openChange(sender);
        }
    });
    midView2->addSubview(open);
    scroll->addSubview(midView2);

    // The report and clear rows with the separator between them.
    bottomView = std::make_shared<ui::View>(ui::Rect(0, 0, width, 2 * kRowHeight + 1));
    bottomView->setBackgroundColor(platform::Color::white());
    auto reportButton = rowButton(ui::Rect(0, 0, width, kRowHeight), "举报");
    reportButton->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->reportBtnClick(&sender);
        }
    });
    bottomView->addSubview(reportButton);
    // segeMentViewHeight may still hold its starting value here; viewDidLoad sets it to 0.5
    // afterwards, and layoutRows resizes the separator.
    segeMentView_ = std::make_shared<ui::View>(ui::Rect(15, kRowHeight, width - 15, segeMentViewHeight));
    segeMentView_->setBackgroundColor(platform::Color::rgb(207, 210, 213));
    bottomView->addSubview(segeMentView_);
    auto cleanButton = rowButton(ui::Rect(0, kRowHeight + 1, width, kRowHeight), "清空聊天记录");
    cleanButton->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->cleanGroupMessageBtnClick(&sender);
        }
    });
    bottomView->addSubview(cleanButton);
    scroll->addSubview(bottomView);

    loginOutBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(15, 0, width - 30, 44));
    loginOutBtn->setBackgroundColor(platform::Color::rgb(230, 76, 60));
    loginOutBtn->setTitleColor(platform::Color::white());
    // Starts with the leave title; setOwnerParts switches it to the dismiss title for the owner.
    loginOutBtn->setTitle(kLeaveTitle);
    loginOutBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->loginOutBtnClick(&sender);
        }
    });
    scroll->addSubview(loginOutBtn);
    layoutRows();
}

void GroupChatDetailController::layoutRows()
{
    // Does nothing until loadLayout has built the views.
    if (!headView) {
        return;
    }
    const double width = view()->width();
    headView->setFrame(ui::Rect(0, 0, width, headViewHeight));
    // Rows stack under the grid with 10 points between them: with a 105-point grid, the name row
    // starts at y 115.
    double y = headViewHeight + 10;
    for (const auto& row : {midView, midView2, bottomView}) {
        row->setFrame(ui::Rect(0, y, width, row->height()));
        y += row->height() + 10;
    }
    segeMentView_->setFrame(ui::Rect(15, kRowHeight, width - 15, segeMentViewHeight));
    // y already includes the 10-point gap after the last row, so the button sits 30 points below
    // it.
    loginOutBtn->setFrame(ui::Rect(15, y + 20, width - 30, 44));
    if (notMemberLabel) {
        notMemberLabel->setFrame(loginOutBtn->frame());
    }
    if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(contentView_)) {
        // The content ends 30 points below the button, so the button can scroll clear of the
        // bottom edge.
        scroll->setContentSize(ui::Size{width, loginOutBtn->bottom() + 30});
    }
}

// ---- Loading ------------------------------------------------------------------------------

void GroupChatDetailController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    loadLayout();
    showGroupName();
    ui::PopupOverlay::setHidesOnTouchOutside(true);
    // Set after loadLayout, so the separator takes this height only from the layoutRows call
    // below.
    segeMentViewHeight = 0.5;
    for (const auto& bordered : {headView, midView, midView2, bottomView}) {
        bordered->setBorder(0.3, kBorder);
    }
    loginOutBtn->setCornerRadius(5);
    loginOutBtn->setClipsToBounds(true);
    layoutRows();

    showHudInView(*this, *view(), Localized("loadData"));
    std::weak_ptr<GroupChatDetailController> weak = weakSelf();
    ImClient::shared().fetchImGroupInfo(groupId_, true,
                                        [weak](const platform::ImGroupPtr& group, const platform::ImErrorOpt& error) {
                                            // The client's reply is moved to the main queue before
                                            // any view is touched.
                                            platform::DispatchQueue::main().async([weak, group, error] {
                                                auto self = weak.lock();
                                                if (!self) {
                                                    return;
                                                }
                                                hideHud(*self);
                                                // A group that is not found is treated as dissolved:
                                                // the kept name shows and the screen becomes
                                                // read-only with that notice, without the generic
                                                // failure hint.
                                                if (error && error->code == platform::ImErrorNotFound) {
                                                    self->showGroupName();
                                                    self->showNotAMember(Localized("group.dissolved"));
                                                    return;
                                                }
                                                // Any other failure leaves the screen as laid out,
                                                // with the switch on and the kept name.
                                                if (error || !group) {
                                                    showHint(*self, Localized("group.fetchInfoFail"));
                                                    return;
                                                }
                                                self->chatGroup = group;
                                                self->showGroupName();
                                                self->open->setOn(group->isPushNotificationEnabled(), true);
                                                self->reloadDataSource();
                                                // The owner is known now: the button says dismiss or
                                                // leave at once, whatever the members' reply does.
                                                self->setOwnerParts();
                                                // Runs after setOwnerParts, so a non-member's button
                                                // ends up hidden even though setOwnerParts has just
                                                // titled it.
                                                if (!self->isMember()) {
                                                    self->showNotAMember(Localized("group.notMember"));
                                                }
                                            });
                                        });
}

void GroupChatDetailController::reloadDataSource()
{
    dataSource.clear();
    // Only an owner who still counts as a member gets type 0; renaming and the invite cell depend
    // on it.
    occupantType = isOwner() && !notAMember_ ? 0 : 1;
    // Each call bumps the generation, and a reply carrying an older number is dropped, so of two
    // overlapping reloads only the latest fills the grid.
    const uint64_t generation = ++reloadGeneration_;
    std::vector<std::string> names = chatGroup ? chatGroup->occupants() : std::vector<std::string>();
    // Empty names are removed, so they are neither sent nor able to make the list look non-empty.
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    if (names.empty()) {
        // Nobody to ask about: an empty grid.
        hideHud(*this);
        buildGrid();
        setOwnerParts();
        return;
    }
    std::string joined;
    for (const auto& name : names) {
        // The service takes the chat keys as one comma-joined string, as in "a,b,c".
        joined += (joined.empty() ? "" : ",") + name;
    }
    std::weak_ptr<GroupChatDetailController> weak = weakSelf();
    TvHttpTool::requestPOSTWithURL(
        "friend/usersInfo", platform::Json{{"hxkeys", joined}},
        [weak, generation](const platform::Json& reply) {
            auto self = weak.lock();
            if (!self || generation != self->reloadGeneration_) {
                return;
            }
            // A reply FriendArrInfo cannot read, or one with no data, gives an empty grid rather
            // than an error. Null members are skipped, so each grid index matches dataSource.
            if (auto envelope = FriendArrInfo::fromReply(reply); envelope && envelope->data) {
                for (const auto& member : *envelope->data) {
                    if (member) {
                        self->dataSource.push_back(member);
                    }
                }
            }
            // Views change only on the main queue; dataSource is filled before this hop.
            platform::DispatchQueue::main().async([weak] {
                if (auto self = weak.lock()) {
                    hideHud(*self);
                    self->buildGrid();
                    self->setOwnerParts();
                }
            });
        },
        [weak](const platform::HttpError&) {
            // The grid keeps its old cells, but dataSource was cleared above, so a tap on an old
            // member cell finds no entry and does nothing.
            if (auto self = weak.lock()) {
                hideHud(*self);
            }
        });
}

void GroupChatDetailController::setOwnerParts()
{
    // showNotAMember has already hidden the button and arrow for a non-member; returning here
    // keeps them hidden.
    if (notAMember_) {
        return;
    }
    if (occupantType == 0) {
        loginOutBtn->setTitle(kDismissTitle);
        rightArrow->setHidden(false);
    } else {
        loginOutBtn->setTitle(kLeaveTitle);
        rightArrow->setHidden(true);
    }
}

void GroupChatDetailController::buildGrid()
{
    // The grid is rebuilt from scratch, with every old cell removed first.
    view_utils::removeAllSubviews(*headView);
    const int gap = gridGap(view()->width());
    const size_t n = dataSource.size();
    auto cellFrame = [gap](size_t i) {
        // Cell i goes to column i % 5 and row i / 5: with a gap of 11, cell 6 sits at x = 11 + 61
        // * 1 = 72 and y = 1 * 90 + 15 = 105.
        return ui::Rect(gap + (gap + 50) * double(i % 5), double(i / 5) * 90 + 15, 50, 75);
    };
    std::weak_ptr<GroupChatDetailController> weak = weakSelf();
    auto addCell = [&](size_t i, const std::string& name, const std::function<void(ui::ImageView&)>& picture,
                       std::function<void(ui::Control&)> action) {
        // The cell is its button: the avatar and the name inside it.
        auto cell = ui::Button::create(ui::ButtonType::Custom, cellFrame(i));
        cell->setBackgroundColor(platform::Color::clear());
        // The tag is the index into dataSource, which clickUerImage reads back.
        cell->setTag(int(i));
        cell->addAction(ui::ControlEventTouchUpInside, std::move(action));
        auto avatar = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50, 50));
        avatar->setCornerRadius(25);
        avatar->setClipsToBounds(true);
        avatar->setUserInteractionEnabled(false);
        // The picture callback fills the avatar: it does nothing for members, whose picture is
        // loaded by URL afterwards, and sets the invite picture for the invite cell.
        picture(*avatar);
        cell->addSubview(avatar);
        auto label = std::make_shared<ui::Label>(ui::Rect(0, 60, 50, 15));
        label->setFont(platform::Font::systemFont(12));
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setText(name);
        label->setUserInteractionEnabled(false);
        cell->addSubview(label);
        headView->addSubview(cell);
        return avatar;
    };
    const auto placeholder = platform::Image::named("AvatarPlaceHolder");
    for (size_t i = 0; i < n; ++i) {
        const auto& member = dataSource[i];
        auto avatar = addCell(i, member->userName.value_or(""), [](ui::ImageView&) {}, [weak](ui::Control& button) {
            if (auto self = weak.lock()) {
                self->clickUerImage(button);
            }
        });
        image_view_remote::TvSetImageWithUrl(avatar, member->userImg.value_or(""), placeholder);
    }
    // The invite cell shows for the owner, or for any member when the group's style lets members
    // invite, and never for a non-member.
    const bool mayInvite =
        !notAMember_ &&
        (occupantType == 0 || (chatGroup && chatGroup->groupSetting().groupStyle == platform::ImGroupStylePrivateMemberCanInvite));
    if (mayInvite) {
        // Takes index n, after the last member, so its tag matches no member; its action is
        // addNewUser, not clickUerImage.
        addCell(
            n, "邀请", [](ui::ImageView& avatar) { avatar.setImage(platform::Image::named(kInvitePicture)); },
            [weak](ui::Control&) {
                if (auto self = weak.lock()) {
                    self->addNewUser();
                }
            });
    }
    // The height counts members only; gridHeight's n / 5 + 1 rows still fit the invite cell at
    // index n.
    headViewHeight = gridHeight(n);
    layoutRows();
}

// ---- Members -----------------------------------------------------------------------------

void GroupChatDetailController::clickUerImage(ui::Control& button)
{
    const int tag = button.tag();
    // A tag outside dataSource, such as one on an old cell after a failed reload, does nothing.
    if (tag < 0 || size_t(tag) >= dataSource.size()) {
        return;
    }
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId(dataSource[size_t(tag)]->pomar.value_or(""));
    profile.push(navigationController(), true);
}

void GroupChatDetailController::addNewUser()
{
    auto picker = std::make_shared<ContactSelectionViewController>();
    picker->setDelegate(as<EMChooseViewDelegate>());
    // The current members are passed in as already chosen.
    picker->setSelectedArray(dataSource);
    if (auto* nav = navigationController()) {
        nav->pushViewController(picker, true);
    }
}

bool GroupChatDetailController::viewController(ui::ViewController&, const std::vector<FriendDataPtr>& selectedSources)
{
    // Without a group there is no limit to check against, so false keeps the picker open.
    if (!chatGroup) {
        return false;
    }
    const size_t k = selectedSources.size();
    const auto maximum = static_cast<unsigned>(chatGroup->groupSetting().maxUsersCount);
    // The limit counts the current occupants plus the chosen users: with a limit of 200 and 195
    // occupants, choosing 6 is refused and choosing 5 passes.
    if (maximum < static_cast<unsigned>(k + size_t(chatGroup->groupOccupantsCount()))) {
        EMAlertView::showAlertWithTitle(Localized("group.maxUserCount"), "", nullptr, Localized("ok"), {});
        return false;
    }
    // An empty choice also returns false, after the limit check, and leaves the picker open.
    if (k == 0) {
        return false;
    }
    hideHud(*this);
    showHudInView(*this, *view(), Localized("group.addingOccupant"));
    std::vector<std::string> names;
    for (const auto& user : selectedSources) {
        // A null user or one with no chat key goes in as an empty name, so there is one entry per
        // chosen user.
        names.push_back(user ? user->hxKey.value_or("") : "");
    }
    std::string inviter;
    const platform::Json me = TvuserInfoTool::GetUserInfo();
    // A missing or non-string stored name gives an empty inviter in the welcome.
    if (me.is_object() && me.contains("userName") && me["userName"].is_string()) {
        inviter = me["userName"].get<std::string>();
    }
    const std::string welcome =
        formatWithText(formatWithText(Localized("group.somebodyInvite"), inviter), chatGroup->groupSubject());
    // The id and the other values are copied into the background task, so it never reads the
    // controller.
    const std::string groupId = groupId_;
    std::weak_ptr<GroupChatDetailController> weak = weakSelf();
    // The client's add blocks until it is done: off the main thread.
    platform::DispatchQueue::global().async([weak, names, groupId, welcome] {
        platform::ImErrorOpt error;
        // Blocks this background thread until the client answers; the error comes back through the
        // pointer.
        auto group = ImClient::shared().addImGroupMembers(names, groupId, welcome, &error);
        platform::DispatchQueue::main().async([weak, group, error] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error || !group) {
                // The group and the grid stay as they were.
                hideHud(*self);
                // With no error object, the hint has empty text.
                showHint(*self, error ? error->description : std::string());
                return;
            }
            self->chatGroup = group;
            // The returned group replaces the old one and the member list is fetched again; that
            // reload hides the HUD on each of its paths.
            self->reloadDataSource();
        });
    });
    return true;
}

// ---- Rows ------------------------------------------------------------------------------------

void GroupChatDetailController::changeGroupName(ui::Control*)
{
    // Only the owner, type 0, may rename; taps from anyone else do nothing.
    if (occupantType != 0) {
        return;
    }
    auto alert = ui::AlertView::create("", "群聊名称", {}, Localized("cancel"), {Localized("ok")});
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    if (auto field = alert->textFieldAtIndex(0)) {
        field->setPlaceholder(kRenamePlaceholder);
    }
    std::weak_ptr<GroupChatDetailController> weak = weakSelf();
    alert->setClickHandler([weak](ui::AlertView& shown, int index) {
        auto self = weak.lock();
        // Any button other than cancel counts as confirming.
        if (!self || index == shown.cancelButtonIndex()) {
            return;
        }
        auto field = shown.textFieldAtIndex(0);
        const std::string subject = field ? field->text() : std::string();
        if (!isUsableGroupSubject(subject)) {
            // An empty or blank name would blank the group for every member.
            showHint(*self, refusedGroupSubjectHint());
            return;
        }
        // The new subject shows once the client has taken it.
        ImClient::shared().changeImGroupSubject(
            subject, self->groupId_, [weak, subject](const platform::ImGroupPtr&, const platform::ImErrorOpt& error) {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (error) {
                    showHint(*self, error->description);
                    return;
                }
                // The label shows the subject as typed, not one read back from the client.
                self->groupName->setText(subject);
            });
    });
    alert->show();
}

void GroupChatDetailController::openChange(ui::Control&)
{
    // The switch has already flipped, so its new state is what gets sent.
    const bool on = open->isOn();
    hideHud(*this);
    showHudInView(*this, *view(), Localized("group.setting.save"));
    std::weak_ptr<GroupChatDetailController> weak = weakSelf();
    // The client takes a mute flag, so on means not muted and off means muted.
    ImClient::shared().muteImGroupPush(groupId_, !on,
                                       [weak](const platform::ImGroupPtr&, const platform::ImErrorOpt& error) {
                                           auto self = weak.lock();
                                           if (!self) {
                                               return;
                                           }
                                           hideHud(*self);
                                           showHint(*self, Localized(error ? "group.setting.fail"
                                                                           : "group.setting.success"));
                                       });
}

void GroupChatDetailController::reportBtnClick(ui::Control*)
{
    std::vector<std::string> reasons(std::begin(kReasons), std::end(kReasons));
    std::weak_ptr<GroupChatDetailController> weak = weakSelf();
    // The reasons are copied into the handler so an index can be mapped back to its text; an index
    // out of range does nothing.
    auto sheet = ui::PopupSheet::create(kReportTitle, reasons, [weak, reasons](ui::PopupSheet&, int index) {
        auto self = weak.lock();
        if (!self || index < 0 || size_t(index) >= reasons.size()) {
            return;
        }
        self->report(reasons[size_t(index)]);
    });
    sheet->show();
}

void GroupChatDetailController::report(const std::string& reason)
{
    hideHud(*this);
    showHudInView(*this, *view(), "正在举报...");
    std::weak_ptr<GroupChatDetailController> weak = weakSelf();
    TvClaimTools::sendClaim(
        reason, TvClaimTarget::group(groupId_),
        [weak](const platform::Json& reply) {
            auto self = weak.lock();
            // Success means an integer 1 under "success"; anything else shows the reply's message,
            // or an empty hint when there is none.
            if (TvReply::intValue(reply, "success") == 1) {
                // The alert and the hints need no screen, so they still show after the screen has
                // closed.
                ui::PopupAlert::create("提示", "你的举报已提交审核,我们会尽快处理,感谢你的支持")->show();
            } else {
                showHint(TvReply::text(reply, "message").value_or(""));
            }
            if (self) {
                hideHud(*self);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto self = weak.lock()) {
                hideHud(*self);
            }
            showHint("网络错误");
        });
}

void GroupChatDetailController::cleanGroupMessageBtnClick(ui::Control*)
{
    // Copied so the confirmation handler needs no reference to the screen.
    const std::string groupId = groupId_;
    EMAlertView::showAlertWithTitle(
        Localized("prompt"), Localized("sureToDelete"),
        [groupId](int buttonIndex, EMAlertView&) {
            // Cancel comes first at index 0, so only the confirming button at index 1 posts.
            if (buttonIndex == 1) {
                // Only the group id is posted; the screen deletes nothing itself, and the
                // observers of this notice do the clearing.
                platform::NotificationCenter::defaultCenter().post(app_notifications::kRemoveAllMessages, groupId);
            }
        },
        Localized("cancel"), {Localized("ok")});
}

void GroupChatDetailController::loginOutBtnClick(ui::Control*)
{
    // The group's owner decides, not the button's title.
    const bool dismiss = isOwner();
    hideHud(*this);
    showHudInView(*this, *view(), Localized(dismiss ? "group.destroy" : "group.leave"));
    std::weak_ptr<GroupChatDetailController> weak = weakSelf();
    const std::string groupId = groupId_;
    // One completion serves both calls; the flag chosen before the call picks the failure text.
    auto done = [weak, dismiss, groupId](const platform::ImGroupPtr&, const platform::ImErrorOpt& error) {
        auto self = weak.lock();
        if (self) {
            hideHud(*self);
        }
        if (error) {
            if (self) {
                showHint(*self, Localized(dismiss ? "group.destroyFail" : "group.leaveFail"));
            }
            return;
        }
        // The group's chat screens close, and this screen with them.
        platform::NotificationCenter::defaultCenter().post(app_notifications::kExitGroup, groupId);
    };
    // The owner destroys the group for everyone, and anyone else only leaves it.
    if (dismiss) {
        ImClient::shared().destroyImGroup(groupId_, done);
    } else {
        ImClient::shared().leaveImGroup(groupId_, done);
    }
}
