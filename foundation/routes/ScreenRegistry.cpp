/*
 * Keeps one process-wide map from class name to a maker of screens and fills it with the screen
 * routes. add stores a maker, replacing any under that name. make calls it with the text and
 * answers null for an unknown name or an empty maker, and classNames walks the map, so names come
 * out sorted. registerRoutedScreens adds a maker per route that opens the route, hands TEXT to the
 * screen's one setter where it has one, and sometimes sets the title.
 */
#include "foundation/routes/ScreenRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "foundation/controls/ButtonExtension.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"

namespace {

// Function-local static, created on first use.
std::map<std::string, ScreenRegistry::Maker>& screenMakers()
{
    static std::map<std::string, ScreenRegistry::Maker> screens;
    return screens;
}

// Registers a route whose opening value TEXT is given with `apply`.
template <class Route>
void addRoute(std::function<void(Route&, const std::string&)> apply = {})
{
    // For an unfilled route, apply is skipped and the maker answers null, since an empty opening
    // has no screen.
    ScreenRegistry::add(Route::className, [apply](const std::string& text) -> std::shared_ptr<ui::ViewController> {
        auto opening = routes::open<Route>();
        if (opening && apply) {
            apply(*opening, text);
        }
        return opening.screen();
    });
}

// Reads leading digits in base 10: text with none reads as 0, and "12abc" reads as 12.
int64_t number(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

// A plain screen that hosts the circle topic list the way the screens that
// embed it do: the list as a child screen, the post button on the right of
// the bar, and the pop-ups closed when the screen goes.
class CircleListHost : public BaseViewController {
public:
    std::string className() const override { return "CircleListHost"; }

    void viewDidLoad() override
    {
        BaseViewController::viewDidLoad();
        // Opened on load, not at construction, so the route is asked only when the view is built;
        // an unfilled route leaves a bare screen.
        list_ = routes::open<routes::QvForumVC>();
        if (!list_) {
            return;
        }
        addChildViewController(list_.screen());
        view()->addSubview(list_.screen()->view());
        // The button captures a copy of the opening, which shares its screen, rather than this.
        auto list = list_;
        navigationItem().setRightBarButtonItem(button_extension::itemWithAction(
            [list] { list->postTopic(); }, "pomar_community_navbar_edit", "pomar_community_navbar_edit_pressed"));
    }
    // Chains to the base first, then closes the list's pop-ups.
    void viewWillDisappear(bool animated) override
    {
        BaseViewController::viewWillDisappear(animated);
        // On an empty opening this call does nothing, because its operations are the route's
        // defaults.
        list_->hiddenSelectView();
    }

private:
    routes::Opening<routes::QvForumVC> list_;
};

}  // namespace

void ScreenRegistry::add(const std::string& className, Maker maker)
{
    screenMakers()[className] = std::move(maker);
}

bool ScreenRegistry::contains(const std::string& className)
{
    return screenMakers().count(className) > 0;
}

// An entry that holds an empty function is treated like a missing one.
std::shared_ptr<ui::ViewController> ScreenRegistry::make(const std::string& className, const std::string& text)
{
    auto it = screenMakers().find(className);
    if (it == screenMakers().end() || !it->second) {
        return nullptr;
    }
    return it->second(text);
}

std::vector<std::string> ScreenRegistry::classNames()
{
    std::vector<std::string> names;
    for (const auto& entry : screenMakers()) {
        names.push_back(entry.first);
    }
    return names;
}

void ScreenRegistry::reset()
{
    screenMakers().clear();
}

void registerRoutedScreens()
{
    // TEXT goes to the setter as it is, with no check.
    addRoute<routes::OtherPeopleViewController>([](auto& s, const std::string& t) { s.setPomarId(t); });
    addRoute<routes::MinePhotoAlbumVC>([](auto& s, const std::string& t) { s.setPomarString(t); });
    // Routes without a setter ignore TEXT.
    addRoute<routes::WJBasicInformationViewController>();
    addRoute<routes::SettingViewController>();
    addRoute<routes::OccupationViewController>();
    addRoute<routes::LabelViewController>();
    // TEXT is the partner's account name, and the group flag is always false, so only one-to-one
    // chats open this way.
    ScreenRegistry::add(routes::ChatViewController::className, [](const std::string& text) {
        return routes::open<routes::ChatViewController>(text, false).screen();
    });
    addRoute<routes::MessageViewController>();
    addRoute<routes::ContactSelectionViewController>();
    // TEXT: the group id.
    ScreenRegistry::add(routes::GroupChatDetailController::className, [](const std::string& text) {
        auto details = routes::open<routes::GroupChatDetailController>(text);
        // The title is set only when the route made a screen.
        if (details.screen()) {
            details.screen()->setTitle("群组详情");
        }
        return details.screen();
    });
    addRoute<routes::QvFollowingUserViewController>();
    addRoute<routes::ApplyViewController>();
    addRoute<routes::BlacklistTableViewController>();
    addRoute<routes::QvUserAttentionListVC>([](auto& s, const std::string& t) { s.setPomar(t); });
    addRoute<routes::ForumNoticeViewController>();
    // Titled as the older discover screen opens it.
    ScreenRegistry::add(routes::ForumViewController::className, [](const std::string&) {
        auto grid = routes::open<routes::ForumViewController>();
        if (grid.screen()) {
            grid.screen()->setTitle("Pomar圈子");
        }
        return grid.screen();
    });
    // TEXT: a member number, titled as a profile page opens it; without one the
    // own list, titled as the Me tab opens it.
    ScreenRegistry::add(routes::MyPostsViewController::className, [](const std::string& text) {
        auto posts = routes::open<routes::MyPostsViewController>();
        if (posts && !text.empty()) {
            posts->setPomarId(text);
        }
        if (posts.screen()) {
            posts.screen()->setTitle(text.empty() ? "我的帖子" : "Ta的帖子");
        }
        return posts.screen();
    });
    // TEXT is read as a number, so a non-numeric value sets type 0.
    addRoute<routes::ForumDetailViewController>([](auto& s, const std::string& t) { s.setForumType(number(t)); });
    addRoute<routes::ImageDetailViewController>();
    // Checked first so that an unfilled route gives null instead of a host with nothing inside;
    // the host opens its own list on load.
    ScreenRegistry::add(routes::QvForumVC::className, [](const std::string&) -> std::shared_ptr<ui::ViewController> {
        if (!routes::isFilled<routes::QvForumVC>()) {
            return nullptr;
        }
        return std::make_shared<CircleListHost>();
    });
    addRoute<routes::WJPostDropdownMenuWithTitleVC>();
    addRoute<routes::QvNewImpressVC>();
    addRoute<routes::NewImpressionVc>();
    addRoute<routes::ResumeViewController>();
    addRoute<routes::QSResumeImpressionViewController>([](auto& s, const std::string& t) { s.setUrl(t); });
    // Uses the same numeric reading as the forum type.
    addRoute<routes::QantoNewsDetailViewController>([](auto& s, const std::string& t) { s.setType(number(t)); });
    addRoute<routes::ReplyViewController>([](auto& s, const std::string& t) { s.setNewsId(t); });
    addRoute<routes::OldCommunityVC>();
    addRoute<routes::neighbourViewController>();
    addRoute<routes::SubjectDetailsViewController>();
    addRoute<routes::SubjectViewController>();
    addRoute<routes::LoggedUserViewController>();
    // The older form of the messages screen, titled as the messages screen.
    ScreenRegistry::add(routes::ChatListViewController::className, [](const std::string&) {
        auto list = routes::open<routes::ChatListViewController>();
        if (list.screen()) {
            list.screen()->setTitle("消息");
        }
        return list.screen();
    });
    // Titled as the older conversation list opens it.
    ScreenRegistry::add(routes::ContactsViewController::className, [](const std::string&) {
        auto contacts = routes::open<routes::ContactsViewController>();
        if (contacts.screen()) {
            contacts.screen()->setTitle("通讯录");
        }
        return contacts.screen();
    });
    addRoute<routes::LoginViewController>();
    addRoute<routes::PwModify1ViewController>();
    addRoute<routes::PomarProtocolViewController>();
}
