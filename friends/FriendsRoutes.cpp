/*
 * Registers the factories that build the friends and groups screens: typed routes through
 * routes::fill, and name-keyed entries through ScreenRegistry::add that take one text argument.
 * Two typed routes pair the screen with an operations object that forwards the route's calls
 * through a weak pointer. The route therefore never keeps a screen alive, and calls made after the
 * screen is released do nothing or report zero. The name-keyed group screens turn their text into
 * a group with namedGroup.
 */
#include "friends/FriendsRoutes.h"

#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"
#include "friends/applications/AddFriendViewController.h"
#include "friends/applications/ApplyViewController.h"
#include "friends/contacts/ContactsViewController.h"
#include "friends/QvFollowingUserViewController.h"
#include "friends/blacklist/BlacklistTableViewController.h"
#include "friends/blacklist/PromptBlackListView.h"
#include "friends/following/QvUserAttentionListVC.h"
#include "friends/groups/GroupChatDetailController.h"
#include "friends/groups/GroupListViewController.h"
#include "friends/groups/CreateGroupViewController.h"
#include "friends/groupsettings/GroupBansViewController.h"
#include "friends/groupsettings/GroupSettingViewController.h"
#include "friends/groupsettings/GroupSubjectChangingViewController.h"
#include "friends/publicgroups/PublicGroupDetailViewController.h"
#include "friends/publicgroups/PublicGroupListViewController.h"
#include "platform/im/ImClient.h"
#include "friends/picker/ContactSelectionViewController.h"
#include "friends/discover/PoMarViewController.h"
#include "friends/recommend/MoreRecommendVC.h"
#include "friends/recommend/RcmdUserViewController.h"
#include "friends/recommend/RecommendFriendsViewController.h"
#include "friends/search/SearchFriendsViewController.h"

namespace {

// Adapts the following-users screen to its route interface; a reload reaches the screen only while
// it still exists.
class FollowingOperations : public routes::QvFollowingUserViewController {
public:
    explicit FollowingOperations(std::weak_ptr<::QvFollowingUserViewController> screen) : screen_(std::move(screen)) {}
    void reloadDataSource() override
    {
        if (auto screen = screen_.lock()) {
            screen->reloadDataSource();
        }
    }

private:
    std::weak_ptr<::QvFollowingUserViewController> screen_;
};

class ApplyOperations : public routes::ApplyViewController {
public:
    explicit ApplyOperations(std::weak_ptr<::ApplyViewController> screen) : screen_(std::move(screen)) {}
    void clear() override
    {
        if (auto screen = screen_.lock()) {
            screen->clear();
        }
    }
    size_t dataSourceCount() override
    {
        auto screen = screen_.lock();
        // A released screen reports zero applications.
        return screen ? screen->dataSource().size() : 0;
    }

private:
    std::weak_ptr<::ApplyViewController> screen_;
};

// The group an opening value names: one of the account's groups by id or
// subject, else the client's object for the id.
platform::ImGroupPtr namedGroup(const std::string& text)
{
    auto& client = platform::ImClient::shared();
    // The account's own groups are searched first, and the first group matching by id or by
    // subject wins; only after that is the client asked to look the text up as an id.
    for (const auto& group : client.myImGroups()) {
        if (group && (group->groupId() == text || group->groupSubject() == text)) {
            return group;
        }
    }
    // Empty text that matches none of the account's groups gives null.
    return text.empty() ? nullptr : client.lookUpImGroup(text);
}

}  // namespace

void registerFriendsRoutes()
{
    routes::fill<routes::QvFollowingUserViewController>([] {
        // Each opening makes a new following screen rather than the per-account one from
        // shareInstance.
        auto screen = std::make_shared<::QvFollowingUserViewController>();
        return routes::made<routes::QvFollowingUserViewController>(screen, std::make_shared<FollowingOperations>(screen));
    });
    routes::fill<routes::ApplyViewController>([] {
        // The applications route always hands out the single shared inbox controller.
        auto screen = ::ApplyViewController::shareController();
        return routes::made<routes::ApplyViewController>(screen, std::make_shared<ApplyOperations>(screen));
    });
    // The older contacts screen: a new one each time.
    routes::fill<routes::ContactsViewController>(
        [] { return routes::made<routes::ContactsViewController>(::ContactsViewController::create()); });
    routes::fill<routes::BlacklistTableViewController>([] {
        return routes::made<routes::BlacklistTableViewController>(std::make_shared<::BlacklistTableViewController>());
    });
    routes::fill<routes::QvUserAttentionListVC>(
        [] { return routes::made<routes::QvUserAttentionListVC>(std::make_shared<::QvUserAttentionListVC>()); });
    // This is the only factory here that takes a frame, and the view is made at that frame.
    routes::fill<routes::PromptBlackListView>([](ui::Rect frame) {
        return routes::made<routes::PromptBlackListView>(::PromptBlackListView::create(frame));
    });
    routes::fill<routes::ContactSelectionViewController>([] {
        return routes::made<routes::ContactSelectionViewController>(
            std::make_shared<::ContactSelectionViewController>());
    });
    // The group id is passed through, and the other two arguments are the same for every opening.
    routes::fill<routes::GroupChatDetailController>([](const std::string& groupId) {
        return routes::made<routes::GroupChatDetailController>(
            ::GroupChatDetailController::create("GroupChatDetailController", "", groupId));
    });
    // Adding a friend by member number has no opener; by name for the runner.
    ScreenRegistry::add("AddFriendViewController",
                        [](const std::string&) { return std::make_shared<::AddFriendViewController>(); });
    // My groups opens from the followed-users list; by name for the runner.
    ScreenRegistry::add("GroupListViewController",
                        [](const std::string&) { return std::make_shared<::GroupListViewController>(); });
    // The group screens that no screen opens; the group ones by group id or subject.
    ScreenRegistry::add("CreateGroupViewController",
                        [](const std::string&) { return std::make_shared<::CreateGroupViewController>(); });
    ScreenRegistry::add("PublicGroupListViewController", [](const std::string&) {
        return std::make_shared<::PublicGroupListViewController>(ui::TableViewStyle::Plain);
    });
    // The text serves both as the screen's argument and as its title.
    ScreenRegistry::add("PublicGroupDetailViewController", [](const std::string& text) {
        auto screen = std::make_shared<::PublicGroupDetailViewController>(text);
        screen->setTitle(text);
        return screen;
    });
    ScreenRegistry::add("GroupSubjectChangingViewController", [](const std::string& text) {
        // namedGroup may give null for text that matches no group, and the screen receives that
        // null as it is.
        return std::make_shared<::GroupSubjectChangingViewController>(namedGroup(text));
    });
    ScreenRegistry::add("GroupSettingViewController", [](const std::string& text) {
        return std::make_shared<::GroupSettingViewController>(namedGroup(text));
    });
    ScreenRegistry::add("GroupBansViewController", [](const std::string& text) {
        return std::make_shared<::GroupBansViewController>(namedGroup(text));
    });
    routes::fill<routes::SearchFriendsViewController>([] {
        return routes::made<routes::SearchFriendsViewController>(std::make_shared<::SearchFriendsViewController>());
    });
    // The user search, the recommendations and the older discover menu have no
    // opener; by name for the runner, titled as the discover menu titles them.
    ScreenRegistry::add("PoMarViewController",
                        [](const std::string&) { return std::make_shared<::PoMarViewController>(); });
    // Opened by name, the search screen gets a title; the typed search route above leaves it
    // untitled.
    ScreenRegistry::add("SearchFriendsViewController", [](const std::string&) {
        auto screen = std::make_shared<::SearchFriendsViewController>();
        screen->setTitle("查找好友");
        return screen;
    });
    ScreenRegistry::add("RecommendFriendsViewController", [](const std::string&) {
        auto screen = std::make_shared<::RecommendFriendsViewController>();
        screen->setTitle("好友推荐");
        return screen;
    });
    // TEXT: "online" (or any non-zero type) for the members online, else twenty members;
    // titled by the list it shows.
    ScreenRegistry::add("RcmdUserViewController", [](const std::string& text) {
        auto screen = std::make_shared<::RcmdUserViewController>();
        // Worked cases: "online" and "5" give the online members (type 1), while "", "0" and
        // "twenty" give the twenty members (type 0). Any other non-empty text, such as "abc", also
        // counts as online.
        const bool online = text == "online" || (!text.empty() && text != "0" && text != "twenty");
        screen->setUserType(online ? 1 : 0);
        screen->setTitle(online ? "在线的邻友" : "推荐的邻友");
        return screen;
    });
    ScreenRegistry::add("MoreRecommendVC", [](const std::string&) { return std::make_shared<::MoreRecommendVC>(); });
}
