#pragma once
// Screen routes: how a screen of one subsystem opens a screen (or view) of
// another without linking that subsystem's library.
//
// Every such opening is one entry below: an interface in namespace `routes`,
// named after the screen class it stands for and holding the operations the
// openers call, spelled as the screen spells them. A route creates the screen
// and hands it back typed as that interface; the caller sets what it needs and
// pushes, presents or embeds it:
//
//     auto profile = routes::open<routes::OtherPeopleViewController>();
//     profile->setPomarId(pomar);
//     profile.push(navigationController(), true);
//
//     auto chat = routes::open<routes::ChatViewController>(TvTools::GetHxKey(pomar), false);
//     chat.screen()->setTitle(name);
//     chat->setPomar(pomar);
//     chat->setDelelgate(weakSelf);
//     chat.push(navigationController(), true);
//
// The subsystem that builds the screen derives its class from the interface
// and from its base screen, overriding the operations:
//
//     class OtherPeopleViewController : public BaseViewController, public routes::OtherPeopleViewController
//
// and fills the route in its registration function (registerProfileRoutes()
// and the like), which the app calls at start-up:
//
//     routes::fill<routes::OtherPeopleViewController>(
//         [] { return routes::made(std::make_shared<::OtherPeopleViewController>()); });
//
// A route nobody filled logs one line when it is opened and answers an empty
// opening: its operations do nothing, push and present show nothing, and it
// tests false. Tests fill routes with recording screens (routes::resetAll()
// empties every route again).
//
// A screen that needs an opening this table lacks adds an entry here: an
// interface with `className`, the `Kind` it creates (ui::ViewController or
// ui::View) and the arguments of its creation in `Arguments`. Records that
// cross subsystems are only declared here; their libraries under
// <subsystem>/records/ define them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/account/FriendData.h"
#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

class ForumListDataModel;    // circles/records
class PostPhoto;             // circles/records
class newsDataModel;         // news/records
class QSFriendInfoModel;     // impressions/records
class DataModel;             // profile/records: a personal label, as the label picker knows it
class TvDropdownMenu;

// The opener of a chat answers the chat screen's profile questions.
class ChatViewControllerDelegate {
public:
    virtual ~ChatViewControllerDelegate() = default;
    virtual void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                                   std::function<void(const platform::HttpError&)> failedBlock) = 0;
};

// The opener of the contact picker receives the chosen rows; true lets the
// picker close.
class EMChooseViewDelegate {
public:
    virtual ~EMChooseViewDelegate() = default;
    virtual bool viewController(ui::ViewController& viewController,
                                const std::vector<FriendDataPtr>& selectedSources) = 0;
    // The records a plain chooser lists; nothing when the delegate lists none itself.
    virtual std::optional<std::vector<FriendDataPtr>> viewControllerLoadDataSource(ui::ViewController& viewController)
    {
        return std::nullopt;
    }
};

namespace routes {

// ---- The machinery ------------------------------------------------------------

// What a route hands back: the created screen (or view) and its operations.
template <class Route>
class Opening {
public:
    using Kind = typename Route::Kind;

    // An empty opening: operations do nothing, nothing is shown.
    Opening() : ops_(std::make_shared<Route>()) {}
    Opening(std::shared_ptr<Kind> made, std::shared_ptr<Route> ops) : made_(std::move(made)), ops_(std::move(ops)) {}

    explicit operator bool() const { return made_ != nullptr; }
    Route* operator->() const { return ops_.get(); }
    Route& operator*() const { return *ops_; }
    // The screen (or view) itself; null for an empty opening.
    const std::shared_ptr<Kind>& screen() const { return made_; }

    // Pushes the screen on `nav` (nothing when either is missing).
    void push(ui::NavigationController* nav, bool animated) const
        requires std::is_base_of_v<ui::ViewController, Kind>
    {
        if (nav && made_) {
            nav->pushViewController(made_, animated);
        }
    }
    // Presents `wrap(screen)` (the screen itself by default) over `presenting`.
    void present(ui::ViewController& presenting, bool animated,
                 const std::function<std::shared_ptr<ui::ViewController>(std::shared_ptr<ui::ViewController>)>& wrap = {})
        const
        requires std::is_base_of_v<ui::ViewController, Kind>
    {
        if (made_) {
            presenting.presentViewController(wrap ? wrap(made_) : made_, animated);
        }
    }

private:
    std::shared_ptr<Kind> made_;
    std::shared_ptr<Route> ops_;
};

// The opening of an object that is both the screen and the route's interface.
template <class Route, class Screen>
Opening<Route> made(std::shared_ptr<Screen> screen)
{
    if (!screen) {
        return {};
    }
    std::shared_ptr<Route> ops = screen;
    std::shared_ptr<typename Route::Kind> kind = screen;
    return Opening<Route>(std::move(kind), std::move(ops));
}
template <class Route, class Screen>
Opening<Route> made(std::shared_ptr<Screen> screen, std::shared_ptr<Route> ops)
{
    std::shared_ptr<typename Route::Kind> kind = screen;
    return Opening<Route>(std::move(kind), std::move(ops));
}

namespace detail {
template <class Route, class Tuple>
struct MakerOf;
template <class Route, class... Args>
struct MakerOf<Route, std::tuple<Args...>> {
    using type = std::function<Opening<Route>(Args...)>;
};
void logNotFilled(const char* className);
void remember(void (*reset)());
}  // namespace detail

template <class Route>
using Maker = typename detail::MakerOf<Route, typename Route::Arguments>::type;

template <class Route>
Maker<Route>& slot()
{
    static Maker<Route> maker;
    return maker;
}

// Installs how the route creates its screen (replacing what was there).
template <class Route>
void fill(Maker<Route> maker)
{
    detail::remember([] { slot<Route>() = nullptr; });
    slot<Route>() = std::move(maker);
}

template <class Route>
bool isFilled()
{
    return bool(slot<Route>());
}

// Creates the screen of the route (an empty opening when nothing is filled).
template <class Route, class... Args>
Opening<Route> open(Args&&... args)
{
    if (auto& maker = slot<Route>()) {
        return maker(std::forward<Args>(args)...);
    }
    detail::logNotFilled(Route::className);
    return {};
}

// Empties every route filled so far (tests).
void resetAll();

// The base of every route interface: a screen created without arguments.
struct ScreenRoute {
    using Kind = ui::ViewController;
    using Arguments = std::tuple<>;
    virtual ~ScreenRoute() = default;
};

// ---- Profile and settings ---------------------------------------------------------

// Another member's profile page.
struct OtherPeopleViewController : ScreenRoute {
    static constexpr const char* className = "OtherPeopleViewController";
    virtual void setPomarId(const std::string& pomarId) {}
};

// A member's album page (the opener also sets the title).
struct MinePhotoAlbumVC : ScreenRoute {
    static constexpr const char* className = "MinePhotoAlbumVC";
    virtual void setPomarString(const std::string& pomar) {}
};

// The own basic information editor (the opener sets the title).
struct WJBasicInformationViewController : ScreenRoute {
    static constexpr const char* className = "WJBasicInformationViewController";
};

// The settings (the opener sets the title).
struct SettingViewController : ScreenRoute {
    static constexpr const char* className = "SettingViewController";
};

// Receives the occupation picker's choice: {"occupation": name, "occupationId": id}.
class BackOccupationTarget {
public:
    virtual ~BackOccupationTarget() = default;
    virtual void backOccupation(const platform::Json& choice) = 0;
};

// The occupation editor; with a target set it is a picker that saves nothing.
struct OccupationViewController : ScreenRoute {
    static constexpr const char* className = "OccupationViewController";
    virtual void setObjc(std::weak_ptr<BackOccupationTarget> target) {}
    virtual void setChooseNothing(const std::string& chooseNothing) {}
    virtual void setBlock(std::function<void(const std::string&)> block) {}
};

// Receives the label picker's choice: {"ids": "…", "labels": "…"}.
class BackLabelTarget {
public:
    virtual ~BackLabelTarget() = default;
    virtual void backLabel(const platform::Json& choice) = 0;
};

// The label editor; with a target set it is a picker that saves nothing.
struct LabelViewController : ScreenRoute {
    static constexpr const char* className = "LabelViewController";
    virtual void setSelectList(const std::vector<std::shared_ptr<DataModel>>& selectList) {}
    virtual void setObjc(std::weak_ptr<BackLabelTarget> target) {}
};

// ---- Chat ---------------------------------------------------------------------------

// A conversation: created with the partner's account name (or group id) and the
// group flag; the opener sets the title, the partner's member number and itself
// as the delegate (not owned).
struct ChatViewController : ScreenRoute {
    static constexpr const char* className = "ChatViewController";
    using Arguments = std::tuple<const std::string&, bool>;
    virtual void setPomar(const std::string& pomar) {}
    virtual void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> delegate) {}
};

// The one messages screen of the process (the route answers the same screen each time).
struct MessageViewController : ScreenRoute {
    static constexpr const char* className = "MessageViewController";
    virtual void setIsDragToReply(bool isDragToReply) {}
    virtual void refreshDataSource() {}
    virtual void networkChanged(uint64_t connectionState) {}
    virtual void isConnect(bool connected) {}
};

// The older list of every conversation, one per process.
struct ChatListViewController : ScreenRoute {
    static constexpr const char* className = "ChatListViewController";
};

// ---- Friends and groups ---------------------------------------------------------------

// The contact picker over the followed users.
struct ContactSelectionViewController : ScreenRoute {
    static constexpr const char* className = "ContactSelectionViewController";
    virtual void setSelectedArray(const std::vector<FriendDataPtr>& selected) {}
    virtual void setDelegate(std::weak_ptr<EMChooseViewDelegate> delegate) {}
    virtual void setIsSecretFrdsChoose(bool isSecretFrdsChoose) {}
};

// A chat group's details, created for the group id (the opener sets the title).
struct GroupChatDetailController : ScreenRoute {
    static constexpr const char* className = "GroupChatDetailController";
    using Arguments = std::tuple<const std::string&>;
};

// A followed-users list of its own (not the process-wide one).
struct QvFollowingUserViewController : ScreenRoute {
    static constexpr const char* className = "QvFollowingUserViewController";
    virtual void reloadDataSource() {}
};

// The one applications inbox of the process.
struct ApplyViewController : ScreenRoute {
    static constexpr const char* className = "ApplyViewController";
    virtual void clear() {}
    // How many applications the inbox lists (its dataSource).
    virtual size_t dataSourceCount() { return 0; }
};

// The older contacts screen: a new one each time (the opener sets the title).
struct ContactsViewController : ScreenRoute {
    static constexpr const char* className = "ContactsViewController";
};

// The user search form (the opener sets the title).
struct SearchFriendsViewController : ScreenRoute {
    static constexpr const char* className = "SearchFriendsViewController";
};

// The blacklist (the opener sets the title).
struct BlacklistTableViewController : ScreenRoute {
    static constexpr const char* className = "BlacklistTableViewController";
};

// The members another member follows.
struct QvUserAttentionListVC : ScreenRoute {
    static constexpr const char* className = "QvUserAttentionListVC";
    virtual void setPomar(const std::string& pomar) {}
};

// The full-screen notice over a blacklisted member's profile.
struct PromptBlackListView {
    static constexpr const char* className = "PromptBlackListView";
    using Kind = ui::View;
    using Arguments = std::tuple<ui::Rect>;
    virtual ~PromptBlackListView() = default;
    // The member's nickname (shown in its top bar) and account name (taken off the blacklist).
    virtual void setUserName(const std::string& userName) {}
    virtual void setUnblockHxkey(const std::string& unblockHxkey) {}
};

// ---- Circles --------------------------------------------------------------------------

// The forum notices (pushed, or embedded by the messages screen).
struct ForumNoticeViewController : ScreenRoute {
    static constexpr const char* className = "ForumNoticeViewController";
};

// The older grid of the forum sections (the opener sets the title).
struct ForumViewController : ScreenRoute {
    static constexpr const char* className = "ForumViewController";
};

// One member's topics (the opener sets the title).
struct MyPostsViewController : ScreenRoute {
    static constexpr const char* className = "MyPostsViewController";
    virtual void setPomarId(const std::string& pomarId) {}
};

// A topic with its floors (the opener sets the title).
struct ForumDetailViewController : ScreenRoute {
    static constexpr const char* className = "ForumDetailViewController";
    virtual void setModel(const std::shared_ptr<ForumListDataModel>& model) {}
    virtual void setRow(int64_t row) {}
    virtual void setForumType(int64_t forumType) {}
    virtual void setRefreshBlock(std::function<void(int64_t row)> refreshBlock) {}
};

// The full-screen preview of picked photos.
struct ImageDetailViewController : ScreenRoute {
    static constexpr const char* className = "ImageDetailViewController";
    virtual void setArray_photos(const std::vector<std::shared_ptr<PostPhoto>>& photos) {}
    virtual void setIndex(int64_t index) {}
    virtual void setDeletePhotoBlock(std::function<void(const std::vector<std::shared_ptr<PostPhoto>>&)> block) {}
};

// The topic list of all sections, embedded as a child screen.
struct QvForumVC : ScreenRoute {
    static constexpr const char* className = "QvForumVC";
    virtual void hiddenSelectView() {}
    virtual void postTopic() {}
};

// The title-only drop-down list hosted by a TvDropdownMenu.
struct WJPostDropdownMenuWithTitleVC : ScreenRoute {
    static constexpr const char* className = "WJPostDropdownMenuWithTitleVC";
    virtual void setTitleDataSourceArr(const std::vector<std::string>& titles) {}
    virtual void setMenu(const std::shared_ptr<TvDropdownMenu>& menu) {}
    virtual void setSelectedRow(int64_t row) {}
    virtual void setTvMenuBlock(std::function<void(int64_t row)> block) {}
};

// The forum's paging carousel (a view, created with its frame).
struct ForumReusableView {
    static constexpr const char* className = "ForumReusableView";
    using Kind = ui::View;
    using Arguments = std::tuple<ui::Rect>;
    virtual ~ForumReusableView() = default;
    virtual void setIsImpression(bool isImpression) {}
    virtual void setModelArr(const std::vector<std::shared_ptr<QSFriendInfoModel>>& models) {}
    // The automatic paging, for hosts that start and stop it as they appear
    // and go: seconds between page turns, starting again, stopping.
    virtual void setRepeatTime(int64_t seconds) {}
    virtual void startAutoScroll() {}
    virtual void StopAutoScroll() {}
};

// ---- Impressions -----------------------------------------------------------------------

// The impression list of the opposite sex.
struct QvNewImpressVC : ScreenRoute {
    static constexpr const char* className = "QvNewImpressVC";
};

// The coming-soon page of impressions (embedded by the discover feed).
struct NewImpressionVc : ScreenRoute {
    static constexpr const char* className = "NewImpressionVc";
};

// The impression application questionnaire.
struct ResumeViewController : ScreenRoute {
    static constexpr const char* className = "ResumeViewController";
};

// Row 4 of the home table: impressions of the opposite sex and the member's
// own application. The row loads and refreshes itself; the home table only
// shows it (under the reuse identifier "ImpressionCell").
struct ImpressionTableViewCell {
    static constexpr const char* className = "ImpressionTableViewCell";
    using Kind = ui::TableViewCell;
    using Arguments = std::tuple<>;
    virtual ~ImpressionTableViewCell() = default;
};

// The member's own impression page.
struct QSResumeImpressionViewController : ScreenRoute {
    static constexpr const char* className = "QSResumeImpressionViewController";
    virtual void setUrl(const std::string& url) {}
};

// ---- News and interviews ------------------------------------------------------------------

// The one detail page of news, interview-column and impression items.
struct QantoNewsDetailViewController : ScreenRoute {
    static constexpr const char* className = "QantoNewsDetailViewController";
    virtual void setModel(const std::shared_ptr<newsDataModel>& model) {}
    virtual void setType(int64_t type) {}
    virtual void setIsImpression(bool isImpression) {}
};

// The comment list of an item (the opener sets the title).
struct ReplyViewController : ScreenRoute {
    static constexpr const char* className = "ReplyViewController";
    virtual void setNewsId(const std::string& newsId) {}
    virtual void setReplytype(int64_t replytype) {}
};

// The article list of a column (the opener sets the title, which picks the
// column: "两性百科" lists the slow-life column).
struct OldCommunityVC : ScreenRoute {
    static constexpr const char* className = "OldCommunityVC";
};

// The discover feed, embedded as a child screen.
struct neighbourViewController : ScreenRoute {
    static constexpr const char* className = "neighbourViewController";
};

// The header card of the newest slow-life article (a view, created with its frame).
struct QvSlowLifeView {
    static constexpr const char* className = "QvSlowLifeView";
    using Kind = ui::View;
    using Arguments = std::tuple<ui::Rect>;
    virtual ~QvSlowLifeView() = default;
    virtual void setModel(const std::shared_ptr<newsDataModel>& model) {}
};

// A subject's detail page (the opener sets the title).
struct SubjectDetailsViewController : ScreenRoute {
    static constexpr const char* className = "SubjectDetailsViewController";
    virtual void setNewsDataModel(const std::shared_ptr<newsDataModel>& model) {}
};

// The past subjects with their search (the opener sets the title).
struct SubjectViewController : ScreenRoute {
    static constexpr const char* className = "SubjectViewController";
};

// ---- Launch and accounts --------------------------------------------------------------------

// The remembered-account login (presented in a navigation container).
struct LoggedUserViewController : ScreenRoute {
    static constexpr const char* className = "LoggedUserViewController";
    virtual void setLastViewAgeVc(uint64_t lastViewAgeVc) {}
};

// The phone-and-password and WeChat login (presented in a navigation container).
struct LoginViewController : ScreenRoute {
    static constexpr const char* className = "LoginViewController";
};

// The password change (the opener sets the title).
struct PwModify1ViewController : ScreenRoute {
    static constexpr const char* className = "PwModify1ViewController";
    virtual void setIsSecertChatPwChange(bool isSecertChatPwChange) {}
};

// The user agreement page (the opener sets the title).
struct PomarProtocolViewController : ScreenRoute {
    static constexpr const char* className = "PomarProtocolViewController";
};

// The login gate of TvTools (needPushedViewController): creates the login flow
// (already in its navigation container) that TvTools presents over the screen
// that asked; `selection` tells the remembered-account login how it was opened.
struct LoginGate {
    static constexpr const char* className = "LoginGate";
    using Kind = ui::ViewController;
    using Arguments = std::tuple<unsigned>;
    virtual ~LoginGate() = default;
};

}  // namespace routes
