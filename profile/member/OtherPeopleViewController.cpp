/*
 * Drives a member's profile screen from a single member number, pomarId. viewDidLoad builds the
 * table, header and bottom bar; only when a number is set does it send two POST requests and check
 * the instant-messaging blacklist synchronously. profileArrived fills friendModel, row 0's chip
 * strings, the header and the follow button title. topicsArrived refreshes row 1. Network
 * callbacks hold the screen weakly and are dropped once it is gone. Following, chatting and the
 * posts list read friendModel, so follow and chat do nothing until a profile has been applied.
 */
#include "profile/member/OtherPeopleViewController.h"

#include "circles/records/ForumListModel.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/WJMineViewController.h"
#include "profile/WJMyDataTableViewCell.h"
#include "profile/member/OtherPeopleTableViewCell.h"

namespace {

const platform::Color kBarText = platform::Color::rgb(74, 74, 74);

// An empty string counts as no number, so viewDidLoad sends nothing for it.
bool hasNumber(const std::optional<std::string>& pomar)
{
    return pomar && !pomar->empty();
}

}  // namespace

bool OtherPeopleViewController::isOwnProfile() const
{
    // Returns false when no number is set. Otherwise it compares the stored user record's "pomar"
    // text with the number, so a stored record without that key never matches.
    return pomarId && TvReply::text(TvuserInfoTool::GetUserInfo(), "pomar") == *pomarId;
}

std::shared_ptr<OtherPeopleHeadView> OtherPeopleViewController::headView()
{
    // The header is built once, at full screen width and kHeight. buildViews installs this
    // instance as the table header, and profileArrived fills the same instance.
    if (!headView_) {
        headView_ = OtherPeopleHeadView::create(ui::Rect(0, 0, ui::Screen::bounds().width(), OtherPeopleHeadView::kHeight));
    }
    return headView_;
}

routes::Opening<routes::PromptBlackListView>& OtherPeopleViewController::blockView()
{
    if (!blockView_) {
        const ui::Rect screen = ui::Screen::bounds();
        // The overlay is created lazily, at full screen size. Its unblock account is derived from
        // pomarId as it stands at the first call, with an empty number if none is set.
        blockView_ = routes::open<routes::PromptBlackListView>(ui::Rect(0, 0, screen.width(), screen.height()));
        blockView_->setUnblockHxkey(TvTools::GetHxKey(pomarId.value_or("")));
    }
    return blockView_;
}

void OtherPeopleViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The bar is hidden and made translucent only when the page sits in a navigation stack.
    if (ui::NavigationController* nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->navigationBar()->setTranslucent(true);
    }
    // With kTopicsPageSize 2, row 1 receives at most two topics from the first page.
    pageIndex = 1;
    buildViews();
    if (hasNumber(pomarId)) {
        loadNetWorkData();
        loadOtherData();
        checkBlacklist();
    }
}

void OtherPeopleViewController::buildViews()
{
    const double W = ui::Screen::bounds().width();
    const double H = ui::Screen::bounds().height();

    // The table starts 20 points above the view and is 20 points taller. On a 667-point screen,
    // for example, it sits at y −20 with a height of 687.
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, -20, W, H + 20), ui::TableViewStyle::Plain);
    auto me = sharedController();
    // These are aliasing pointers: they share ownership with the screen but point at its
    // data-source and delegate bases.
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    table->setTableHeaderView(headView());
    table->registerClass<WJMyDataTableViewCell>("WJMyDataCell");
    table->registerClass<WJMyPostTableViewCell>("WJMyPostCell");
    table->registerClass<OtherPeopleTableViewCell>("OtherPeopleCell");
    view()->addSubview(table);
    OtherPeopletable = table;

    // The bottom bar is two half-width, 50-point buttons. With W = 375, each is 187.5 wide and the
    // second starts at x 187.5. This button's title is set later, in profileArrived.
    addBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, H - 50, W / 2, 50));
    addBtn->setBackgroundColor(platform::Color::white());
    addBtn->setImage(platform::Image::named("profile_others_add"));
    addBtn->setImage(platform::Image::named("profile_others_add_pressed"), ui::ControlStateHighlighted);
    // A right inset of 20 shifts the image left, away from the title.
    addBtn->setImageEdgeInsets(ui::EdgeInsets{0, 0, 0, 20});
    addBtn->setTitleColor(kBarText);
    addBtn->titleLabel()->setFont(platform::Font::boldSystemFont(16));
    view()->addSubview(addBtn);

    messageBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W / 2, H - 50, W / 2, 50));
    messageBtn->setBackgroundColor(platform::Color::white());
    messageBtn->setTitle(kMessageTitle);
    messageBtn->setTitleColor(kBarText);
    messageBtn->titleLabel()->setFont(platform::Font::boldSystemFont(16));
    messageBtn->setImage(platform::Image::named("profile_others_msg"));
    messageBtn->setImage(platform::Image::named("profile_others_msg_presssed"), ui::ControlStateHighlighted);
    messageBtn->setImageEdgeInsets(ui::EdgeInsets{0, 0, 0, 20});
    view()->addSubview(messageBtn);

    // A 1-point line sits on the split at W/2 − 0.5, inset 10 points from the top and bottom of
    // the 50-point bar.
    separator = std::make_shared<ui::View>(ui::Rect(W / 2 - 0.5, H - 40, 1, 30));
    separator->setBackgroundColor(platform::Color::rgb(220, 220, 220));
    view()->addSubview(separator);

    // The page owns the buttons, so their actions may refer to it.
    addBtn->addTarget([this](ui::Control& c) { addBtnClick(static_cast<ui::Button&>(c)); },
                      ui::ControlEventTouchUpInside);
    messageBtn->addTarget([this](ui::Control& c) { setMessageBtnClick(static_cast<ui::Button&>(c)); },
                          ui::ControlEventTouchUpInside);

    // On one's own number, the bar and separator are hidden, so neither follow nor chat can be
    // started.
    const bool own = isOwnProfile();
    addBtn->setHidden(own);
    messageBtn->setHidden(own);
    separator->setHidden(own);
}

void OtherPeopleViewController::checkBlacklist()
{
    // Synchronous, while the view loads; a failed fetch answers what the client
    // knew, and an empty list puts no overlay.
    platform::ImErrorOpt error;
    const std::vector<std::string> names = platform::ImClient::shared().fetchImBlockedNames(&error);
    // Dereferencing is only reached from viewDidLoad, after hasNumber has passed.
    const std::string account = TvTools::GetHxKey(*pomarId);
    for (const auto& name : names) {
        // blockView() builds the overlay only on a match, so a member who is not blocked gets no
        // overlay here.
        if (name == account && blockView().screen()) {
            view()->addSubview(blockView().screen());
        }
    }
}

void OtherPeopleViewController::loadNetWorkData()
{
    // The HUD shows empty text. Every exit of profileArrived hides it, and so does the failure
    // callback.
    showHudInView(*this, *view(), "");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kProfilePath, platform::Json{{"pomar", pomarId.value_or("")}},
        [weak](const platform::Json& reply) {
            // The weak handle holds the base type. The cast back down reaches the private handler.
            if (auto self = std::static_pointer_cast<OtherPeopleViewController>(weak.lock())) {
                self->profileArrived(reply);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto self = weak.lock()) {
                hideHud(*self);
                showHint(*self, "网络错误");
            }
        });
}

void OtherPeopleViewController::profileArrived(const platform::Json& reply)
{
    // Any value other than 1 shows the server's message, or an empty hint if there is none.
    if (TvReply::intValue(reply, "success") != 1) {
        showHint(*this, TvReply::text(reply, "message").value_or(""));
        hideHud(*this);
        return;
    }
    const auto data = reply.find("data");
    // A missing "data" key, or data that does not parse, ends with kNoProfileHint.
    FriendDataPtr record = data != reply.end() ? FriendData::fromDictionary(*data) : nullptr;
    if (!record) {
        showHint(*this, kNoProfileHint);
        hideHud(*this);
        return;
    }
    // The account name and member number follow from the number asked for
    // when the record leaves them out.
    if (!hasNumber(record->pomar)) {
        record->pomar = pomarId.value_or("");
    }
    if (!record->hxKey || record->hxKey->empty()) {
        // record->pomar was filled just above, so this dereference always has a value.
        record->hxKey = TvTools::GetHxKey(*record->pomar);
    }
    friendModel = record;
    // The screen title and the blacklist overlay both get the member's name, and this call creates
    // the overlay if it does not exist yet.
    setTitle(record->userName.value_or(""));
    blockView()->setUserName(record->userName.value_or(""));
    if (!isOwnProfile()) {
        TvTools::modifyUserInfomationByHxKey(*record->hxKey, *record);
    }
    // Row 0's strings come from the same conversion the own-profile screen uses.
    otherDataMineAr = WJMineViewController::factsOf(record.get());
    // The title reflects the local following list. addBtnClick reads this title back to choose
    // between follow and unfollow.
    addBtn->setTitle(TvTools::isMemberOfFollowingPeopleWithHxKey(*record->hxKey) ? kFollowedTitle : kFollowTitle);
    headView()->setData(record);
    if (auto table = OtherPeopletable.lock()) {
        table->reloadData();
    }
    hideHud(*this);
}

void OtherPeopleViewController::loadOtherData()
{
    // An unset number becomes an empty one so the request can still be built. Row 1's refresh
    // block also calls this method.
    if (!pomarId) {
        pomarId = std::string();
    }
    // The page is always pageIndex, which stays 1 after viewDidLoad, so a refresh asks for the
    // first page again.
    const platform::Json parameters = {{"pomar", *pomarId}, {"page", pageIndex}, {"pageSize", kTopicsPageSize}};
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kTopicsPath, parameters,
        [weak](const platform::Json& reply) {
            if (auto self = std::static_pointer_cast<OtherPeopleViewController>(weak.lock())) {
                self->topicsArrived(reply);
            }
        },
        [weak](const platform::HttpError& error) {
            if (auto self = weak.lock()) {
                hideHud(*self);
                showHint(*self, error.description);
            }
        });
}

void OtherPeopleViewController::topicsArrived(const platform::Json& reply)
{
    // This reply is checked on "code", while the profile reply is checked on "success". A code
    // other than 1 keeps the old topics.
    if (TvReply::intValue(reply, "code") == 1) {
        mineDataArr->clear();
        if (auto model = ForumListModel::fromJson(reply)) {
            for (const auto& topic : model->data) {
                // Null topics are skipped, so the count used for row 1's height covers real
                // entries only.
                if (topic) {
                    mineDataArr->push_back(topic);
                }
            }
        }
        if (auto table = OtherPeopletable.lock()) {
            // Only row 1 is reloaded. Its height follows the new count through postRowHeight.
            table->reloadRowsAtIndexPaths({ui::IndexPath::forRow(1, 0)}, ui::TableViewRowAnimation::None);
        }
    }
    hideHud(*this);
}

void OtherPeopleViewController::addBtnClick(ui::Button& button)
{
    // Nothing to follow before a profile has been applied.
    if (!friendModel) {
        return;
    }
    // The button title holds the state. Any title other than kFollowedTitle follows at once; the
    // followed title first asks through an action sheet.
    if (button.titleForState(ui::ControlStateNormal) != std::optional<std::string>(kFollowedTitle)) {
        follow();
        return;
    }
    std::weak_ptr<ui::ViewController> weak = sharedController();
    auto sheet = ui::AlertController::create("", "", ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::create("取消关注", ui::AlertActionStyle::Destructive, [weak](ui::AlertAction&) {
        if (auto self = std::static_pointer_cast<OtherPeopleViewController>(weak.lock())) {
            // The sheet may outlive the screen, so the action reaches it weakly.
            self->unfollow();
        }
    }));
    sheet->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
    presentViewController(sheet, true);
}

void OtherPeopleViewController::follow()
{
    showHudInView(*this, *view(), "");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // Mode 0 with the record adds the member to the following list; unfollow passes mode 1 and no
    // record.
    TvTools::addOrDeleteLocalFollowingPeopleByPomarStr(
        friendModel->pomar.value_or(""), 0, friendModel,
        [weak](bool done, const std::optional<std::string>& message) {
            auto self = std::static_pointer_cast<OtherPeopleViewController>(weak.lock());
            if (!self) {
                return;
            }
            if (done) {
                // On success the title becomes kFollowedTitle, which addBtnClick tests on the next
                // tap.
                self->addBtn->setTitle(kFollowedTitle);
                hideHud(*self);
                showHint(*self, "关注成功");
            } else {
                showHint(*self, message.value_or(""));
                hideHud(*self);
            }
        },
        [weak](const platform::HttpError& error) {
            if (auto self = weak.lock()) {
                hideHud(*self);
                showHint(*self, error.description);
            }
        });
}

void OtherPeopleViewController::unfollow()
{
    // This check runs again because the sheet's action fires later, apart from addBtnClick's own
    // check.
    if (!friendModel) {
        return;
    }
    showHudInView(*this, *view(), "");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvTools::addOrDeleteLocalFollowingPeopleByPomarStr(
        friendModel->pomar.value_or(""), 1, nullptr,
        [weak](bool done, const std::optional<std::string>& message) {
            auto self = std::static_pointer_cast<OtherPeopleViewController>(weak.lock());
            if (!self) {
                return;
            }
            // Unlike follow, a successful unfollow shows no hint. The HUD is hidden on both
            // outcomes.
            if (done) {
                self->addBtn->setTitle(kFollowTitle);
            } else {
                showHint(*self, message.value_or(""));
            }
            hideHud(*self);
        },
        [weak](const platform::HttpError& error) {
            if (auto self = weak.lock()) {
                hideHud(*self);
                showHint(*self, error.description);
            }
        });
}

void OtherPeopleViewController::setMessageBtnClick(ui::Button&)
{
    // Nobody to write to before a profile has been applied.
    if (!friendModel) {
        return;
    }
    // The chat opens by account name, using an empty name if the record has none.
    auto chat = routes::open<routes::ChatViewController>(friendModel->hxKey.value_or(""), false);
    if (chat.screen()) {
        chat.screen()->setTitle(friendModel->userName.value_or(""));
    }
    chat->setPomar(friendModel->pomar.value_or(""));
    // This aliasing pointer makes the chat's delegate share ownership of this screen.
    std::shared_ptr<ChatViewControllerDelegate> delegate(sharedController(),
                                                         static_cast<ChatViewControllerDelegate*>(this));
    chat->setDelelgate(delegate);
    chat.push(navigationController(), true);
}

void OtherPeopleViewController::avatarWithChatter(const std::string& chatter,
                                                  std::function<void(const FriendDataPtr&)> successBlock,
                                                  std::function<void(const platform::HttpError&)> failedBlock)
{
    // Looks up the chatter's record by account name and forwards only the record. The message is
    // dropped, and unset callbacks are skipped.
    TvTools::getOneUserInfomationByHxKey(
        chatter,
        [successBlock](const FriendDataPtr& record, const std::optional<std::string>&) {
            if (successBlock) {
                successBlock(record);
            }
        },
        [failedBlock](const platform::HttpError& error) {
            if (failedBlock) {
                failedBlock(error);
            }
        });
}

int OtherPeopleViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // Row 0 holds the basic-data chips and row 1 the topics strip.
    return 2;
}

std::shared_ptr<ui::TableViewCell> OtherPeopleViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& indexPath)
{
    if (indexPath.row == 0) {
        // The cast relies on the registrations made in buildViews for these identifiers.
        auto cell = std::dynamic_pointer_cast<WJMyDataTableViewCell>(table.dequeueReusableCell("WJMyDataCell", indexPath));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setDataArr(otherDataMineAr);
        cell->setMineAndOtherVcCell(1);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<WJMyPostTableViewCell>(table.dequeueReusableCell("WJMyPostCell", indexPath));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setMineArray(mineDataArr);
    cell->setMineAndOtherPostVcCell(1);
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // Each fill replaces the refresh block. The block ignores its integer and reloads the first
    // topics page.
    cell->setRefreshBlock([weak](int64_t) {
        if (auto self = std::static_pointer_cast<OtherPeopleViewController>(weak.lock())) {
            self->loadOtherData();
        }
    });
    return cell;
}

double OtherPeopleViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Row 0 is fixed at 110. Row 1 takes the post cell's height for the current topic count, so it
    // changes after topicsArrived.
    return indexPath.row == 0 ? 110 : postRowHeight(mineDataArr->size());
}

void OtherPeopleViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // Only the topics row opens anything.
    if (indexPath.row != 1) {
        return;
    }
    auto posts = routes::open<routes::MyPostsViewController>();
    // Before the profile arrives, the posts list gets an empty number.
    posts->setPomarId(friendModel ? friendModel->pomar.value_or("") : "");
    if (posts.screen()) {
        posts.screen()->setTitle("Ta的帖子");
    }
    posts.push(navigationController(), true);
}

void OtherPeopleViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    const ui::Size size{0, ui::Screen::bounds().height() + 50};
    // On each scroll that changes it, the content size is set back to width 0 and screen height +
    // 50. On a 667-point screen, for example, that is 717.
    if (scrollView.contentSize() != size) {
        scrollView.setContentSize(size);
    }
}
