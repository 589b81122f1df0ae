// The older contacts screen, driven headless: the member's client and his
// buddies' clients on one in-process service, the buddy profiles from the
// loopback server into the member's own store.

#include <map>
#include <set>

#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/text/Localized.h"
#include "foundation/controls/LoginEmptyView.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/account/TvuserInfoTool.h"
#include "friends/applications/ApplyViewController.h"
#include "friends/contacts/ContactsViewController.h"
#include "friends/groups/GroupListViewController.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Label.h"
#include "tests/friends/FriendsTest.h"

namespace friends_testing {
namespace {

// The members of these tests: number and name.
const std::map<std::string, std::string> kContactNames = {
    {"10086", "林小月"}, {"100002", "周知远"}, {"100003", "苏晴"}, {"100004", "孙悦"}, {"100005", "Ann"}, {"100006", "陈默"}};

// Drives the contacts screen. SetUp logs the member in, clears both shared controllers and answers
// profile look-ups from kContactNames. Helpers add buddies, open the screen and read back what it
// lists. The test bodies read screen, buddies and asked.
class ContactsScreenTest : public FriendsTest {
protected:
    void SetUp() override
    {
        FriendsTest::SetUp();
        TvuserInfoTool::login();
        ApplyViewController::resetSharedForTesting();
        ContactsViewController::resetSharedForTesting();
        // The tests find alerts and buttons by these texts, such as "不能和自己聊天" and "确定". They must
        // be set before any screen is built. "deleteFailed" keeps its %@, so a failed removal's
        // hint starts with "删除失败：".
        setLocalizedStrings(R"({"search": "搜索", "searchResults": "搜索结果", "deleteFailed": "删除失败：%@",
            "prompt": "提示", "ok": "确定", "friend.notChatSelf": "不能和自己聊天",
            "friend.notDeleteSelf": "不能删除自己"})");
        // Buddy profiles for whatever names are asked.
        server().handle("POST", "/a2a/friend/usersInfo", [this](const testing_support::RecordedRequest& request) {
            platform::Json data = platform::Json::array();
            // The screen sends all the names it wants in one "hxkeys" parameter, separated by
            // commas.
            std::string names = request.parameter("hxkeys");
            {
                std::lock_guard lock(askedMutex);
                // Each request's raw name list is recorded. Tests count these entries to tell
                // whether a load asked the service or used the kept profiles.
                asked.push_back(names);
            }
            size_t start = 0;
            // The loop splits on commas. For "a,b", the first pass finds end=1 and takes "a", and
            // the next takes "b" with end npos, then breaks. With `<=`, an empty list or a
            // trailing comma still gives one empty piece, which matches no contact.
            while (start <= names.size()) {
                size_t end = names.find(',', start);
                const std::string name = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
                // Each piece is compared with every known member. A name not in kContactNames adds
                // nothing, so the reply just lacks that profile, and a name sent twice is answered
                // twice.
                for (const auto& [pomar, userName] : kContactNames) {
                    if (hx(pomar) == name) {
                        data.push_back(userJson(pomar, userName));
                    }
                }
                if (end == std::string::npos) {
                    break;
                }
                start = end + 1;
            }
            return testing_support::CannedReply::json(listReply(data));
        });
        // Logging in to IM comes last, once the look-up handler and the localized strings are in
        // place.
        logInIm();
    }
    void TearDown() override
    {
        // The screen and the buddy clients are released and both shared controllers reset before
        // the base TearDown. That way nothing from this test survives into the next SetUp.
        screen.reset();
        buddies.clear();
        ContactsViewController::resetSharedForTesting();
        ApplyViewController::resetSharedForTesting();
        FriendsTest::TearDown();
    }

    // `pomar` logs in on a client of its own and becomes the member's buddy.
    void befriend(const std::string& pomar)
    {
        // Each buddy gets its own client in its own directory, logged in with hx(pomar) as both
        // account and password.
        auto client = platform::ImClient::create(imService, home() + "/devices/" + pomar);
        client->loginImAccount(hx(pomar), hx(pomar));
        // Each settle lets the service deliver the previous step before the next step depends on
        // it: login, then the request, then the member's acceptance.
        settle();
        imService->sendBuddyRequestAs(hx(pomar), hx(kMe), "");
        settle();
        // The member's shared client accepts. The call's result must be false-y for the friendship
        // to count as made.
        ASSERT_FALSE(platform::ImClient::shared().acceptImBuddyRequest(hx(pomar)));
        settle();
        // Keeping the client keeps the buddy logged in for the rest of the test.
        buddies[pomar] = client;
    }

    std::shared_ptr<ContactsViewController> showContacts()
    {
        // A new controller each time, so nothing listed comes from an earlier screen in the same
        // test.
        screen = ContactsViewController::create();
        screen->setTitle("通讯录");
        showInTab(screen);
        // Waits until the profile look-up started by showing has been answered, so listed() is
        // already final.
        finishRequests();
        return screen;
    }

    // The names listed, section title first ("S:苏晴").
    std::vector<std::string> listed() const
    {
        // Data section i carries sectionTitles[i]. A user with no name shows as an empty name
        // after the colon.
        std::vector<std::string> out;
        for (size_t i = 0; i < screen->dataSource.size(); ++i) {
            for (const auto& user : screen->dataSource[i]) {
                out.push_back(screen->sectionTitles.at(i) + ":" + user->userName.value_or(""));
            }
        }
        return out;
    }
    ui::IndexPath pathOf(const std::string& name) const
    {
        // The table section is the data section plus one, because table section 0 holds the two
        // fixed rows. A name that is not listed records a failure and returns section 0 row 0, so
        // the test goes on.
        for (size_t i = 0; i < screen->dataSource.size(); ++i) {
            for (size_t r = 0; r < screen->dataSource[i].size(); ++r) {
                if (screen->dataSource[i][r]->userName == name) {
                    return ui::IndexPath::forRow(int(r), int(i) + 1);
                }
            }
        }
        ADD_FAILURE() << name << " is not listed";
        return ui::IndexPath::forRow(0, 0);
    }
    void swipeDelete(const std::string& name)
    {
        // Scrolls the row to the middle first so it is on screen. Each gesture is asserted, so a
        // missing row or button stops the test.
        auto& table = *screen->tableView();
        const auto path = pathOf(name);
        table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        driver.settle();
        ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(path));
        driver.settle();
        ASSERT_TRUE(table.tapDeleteConfirmationButton());
        driver.settle();
    }

    // Set by showContacts and read by listed(), pathOf() and the tests.
    std::shared_ptr<ContactsViewController> screen;
    // Keyed by pomar. Holding the client is what keeps each buddy online.
    std::map<std::string, std::shared_ptr<platform::ImClient>> buddies;
    std::mutex askedMutex;
    // One entry per profile request, holding the raw comma list.
    std::vector<std::string> asked;
};

// The buddies less the blacklisted, then the member; in the sections of
// their names' pinyin, headers and index only where someone is.
TEST_F(ContactsScreenTest, BuddiesInPinyinSectionsWithTheMember)
{
    for (const char* pomar : {"100002", "100003", "100004", "100005", "100006"}) {
        befriend(pomar);
    }
    // Blocking 100006 must keep his name out of the request and his row off the list.
    platform::ImClient::shared().blockImBuddy(hx("100006"), 0);
    settle();
    showContacts();
    // All names go out in one look-up.
    ASSERT_EQ(asked.size(), 1u);
    // The client's buddies in its order, the blacklisted left out, then the member.
    std::set<std::string> names;
    std::string joined = asked[0];
    // The same comma split as the handler, here collecting into a set so the check ignores order.
    for (size_t start = 0, end; start <= joined.size(); start = end + 1) {
        end = joined.find(',', start);
        names.insert(joined.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{hx("100002"), hx("100003"), hx("100004"), hx("100005"), hx(kMe)}));
    // The member's own name must be the last one in the list.
    EXPECT_EQ(joined.substr(joined.size() - hx(kMe).size()), hx(kMe));
    // Sorted by pinyin: 苏晴 (su) comes before 孙悦 (sun) within S. The member 林小月 sits under L among
    // the buddies.
    EXPECT_EQ(listed(), (std::vector<std::string>{"A:Ann", "L:林小月", "S:苏晴", "S:孙悦", "Z:周知远"}));
    EXPECT_EQ(screen->contactsSource.size(), 5u);
    auto& table = *screen->tableView();
    // Four shown titles (A, L, S, Z) need not mean four data sections. sectionTitles may hold
    // empty ones too, and the table adds two sections to them.
    EXPECT_EQ(table.numberOfSections(), int(screen->sectionTitles.size()) + 2);
    EXPECT_EQ(table.numberOfRowsInSection(0), 2);
    // The side index lists only the titles that have someone.
    EXPECT_EQ(table.sectionIndexTitles(), (std::vector<std::string>{"A", "L", "S", "Z"}));
    const auto s = pathOf("苏晴").section;
    // s is the table section of 苏晴. s+1 is the next title's section, empty here, so it gets no
    // header. Section 0, the fixed rows, has none either.
    EXPECT_EQ(screen->heightForHeaderInSection(table, s), 22);
    EXPECT_EQ(screen->heightForHeaderInSection(table, s + 1), 0);
    EXPECT_EQ(screen->heightForHeaderInSection(table, 0), 0);
    // Index position 2 among A, L, S, Z is "S". It maps back to the table section s, not to 2.
    EXPECT_EQ(screen->sectionForSectionIndexTitle(table, "S", 2), s);
    EXPECT_TRUE(driver.find("新的好友"));
    EXPECT_TRUE(driver.find("我的群组"));
    EXPECT_TRUE(driver.find("Ann"));
    // The blocked buddy is neither requested nor drawn.
    EXPECT_FALSE(driver.find("陈默"));

    // The profiles are kept: the next load asks the service nothing.
    screen->reloadDataSource();
    finishRequests();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(listed().size(), 5u);

    // Taking someone off the blacklist lists him again.
    platform::ImClient::shared().unblockImBuddy(hx("100006"));
    finishRequests();
    EXPECT_EQ(listed().size(), 6u);
}

TEST_F(ContactsScreenTest, WithNoBuddyTheMemberStillListsHimself)
{
    // No buddies: the look-up carries only the member, and one row shows.
    showContacts();
    EXPECT_EQ(listed(), (std::vector<std::string>{"L:林小月"}));
}

// Names the service does not know are left out; a failed look-up shows its
// error and lists what the cache holds.
TEST_F(ContactsScreenTest, MissingAndFailedProfiles)
{
    befriend("100002");
    // 100007 is not in kContactNames, so the handler returns no profile for him and he is not
    // listed.
    befriend("100007");  // unknown to the service
    showContacts();
    EXPECT_EQ(listed(), (std::vector<std::string>{"L:林小月", "Z:周知远"}));

    // From here the look-up fails. The buddy-list news from befriend reloads, shows an error hint
    // and keeps the two rows listed before.
    reply("friend/usersInfo", testing_support::CannedReply::dropped());
    befriend("100003");  // the buddy-list news reloads
    finishRequests();
    ASSERT_FALSE(hints().empty());
    // 苏晴 is missing because her profile was never fetched before the failure.
    EXPECT_EQ(listed(), (std::vector<std::string>{"L:林小月", "Z:周知远"}));

    clearHints();
    // A successful reply with null data empties even the member's row. The two fixed rows in
    // section 0 stay.
    reply("friend/usersInfo", testing_support::CannedReply::json(R"({"success":1,"code":1,"message":"","data":null})"));
    screen->reloadDataSource();
    finishRequests();
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
}

TEST_F(ContactsScreenTest, TheFixedRowsOpenTheInboxAndTheKeptGroups)
{
    showContacts();
    // The 新的好友 row pushes the shared applications controller itself.
    driver.tap("新的好友");
    driver.settle();
    EXPECT_EQ(top<ApplyViewController>(), ApplyViewController::shareController());
    driver.pressBack();
    driver.settle();
    // The 我的群组 row pushes screen->groupController. Tapping it a second time pushes the same object
    // again.
    driver.tap("我的群组");
    finishRequests();
    auto groups = top<GroupListViewController>();
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups, screen->groupController);
    driver.pressBack();
    driver.settle();
    driver.tap("我的群组");
    finishRequests();
    EXPECT_EQ(top<GroupListViewController>(), groups);
}

TEST_F(ContactsScreenTest, ABuddyOpensTheChat)
{
    befriend("100003");
    showContacts();
    driver.tap("苏晴");
    driver.settle();
    // Tapping a buddy opens a chat set to that buddy, one to one, titled with the kept name and
    // delegating back to the contacts screen.
    auto chat = top<RecordingChat>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->chatter, hx("100003"));
    EXPECT_FALSE(chat->isGroup);
    EXPECT_EQ(chat->title(), "苏晴");
    EXPECT_EQ(chat->pomar, "100003");
    EXPECT_EQ(chat->delegate.lock().get(), static_cast<ChatViewControllerDelegate*>(screen.get()));

    // The chat's profile questions: the kept buddy profile at once.
    FriendDataPtr answered;
    // The answer is checked right after the call, with no requests finished. So the kept profile
    // is given back synchronously.
    screen->avatarWithChatter(hx("100003"), [&](const FriendDataPtr& record) { answered = record; }, nullptr);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->userName, "苏晴");
}

// The member's own row: an alert for a tap and for a swipe, nothing else.
TEST_F(ContactsScreenTest, TheMembersOwnRowGivesTwoAlerts)
{
    showContacts();
    // Tapping the member's own row shows an alert. A stack of one shows no chat was pushed.
    driver.tap("林小月");
    driver.settle();
    EXPECT_TRUE(driver.find("不能和自己聊天"));
    EXPECT_EQ(stack().size(), 1u);
    driver.tap("确定");
    driver.settle();

    // Swiping the member's own row gives its own alert, and the row stays.
    swipeDelete("林小月");
    EXPECT_TRUE(driver.find("不能删除自己"));
    driver.tap("确定");
    driver.settle();
    EXPECT_EQ(listed(), (std::vector<std::string>{"L:林小月"}));
}

TEST_F(ContactsScreenTest, RemovingABuddy)
{
    befriend("100002");
    befriend("100003");
    // A local message in a conversation with 100003 lets the removal be checked to delete that
    // conversation too.
    auto conversation = platform::ImClient::shared().openImConversation(hx("100003"), platform::ImConversationTypeChat);
    auto message = platform::makeImMessage(hx("100003"), {platform::makeImTextBody("你好")});
    message->conversationChatter = hx("100003");
    platform::ImClient::shared().insertLocalImMessage(message);
    showContacts();

    // Offline: the removal fails, the buddy stays.
    imService->setConnectionState(hx(kMe), platform::ImConnectionDisconnected);
    settle();
    swipeDelete("苏晴");
    ASSERT_FALSE(hints().empty());
    EXPECT_EQ(hints().back().rfind("删除失败：", 0), 0u) << hints().back();
    EXPECT_EQ(listed(), (std::vector<std::string>{"L:林小月", "S:苏晴", "Z:周知远"}));
    EXPECT_EQ(platform::ImClient::shared().imBuddies().size(), 2u);

    clearHints();
    imService->setConnectionState(hx(kMe), platform::ImConnectionConnected);
    settle();
    {
        // The row fades at once, before the buddy-list news rebuilds the list.
        auto& table = *screen->tableView();
        // The swipe is repeated here without swipeDelete's final settle. That way listed() is read
        // right after the confirmation, before any news arrives.
        ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(pathOf("苏晴")));
        driver.settle();
        ASSERT_TRUE(table.tapDeleteConfirmationButton());
        EXPECT_EQ(listed(), (std::vector<std::string>{"L:林小月", "Z:周知远"}));
        EXPECT_EQ(screen->contactsSource.size(), 2u);
    }
    // Removing the buddy also removed the conversation opened above.
    for (const auto& c : platform::ImClient::shared().allImConversations()) {
        EXPECT_NE(c->chatter(), hx("100003"));
    }
    EXPECT_EQ(platform::ImClient::shared().imBuddies().size(), 1u);
    // The buddy-list news rebuilds the list from the service's profiles.
    waitUntil([&] { return listed() == std::vector<std::string>{"L:林小月", "Z:周知远"}; });
}

// The badge counts the inbox: none hidden, 20 wide for one or two digits, wider for three.
TEST_F(ContactsScreenTest, TheApplicationsBadge)
{
    showContacts();
    auto badge = screen->unapplyCountLabel();
    EXPECT_TRUE(badge->isHidden());
    auto inbox = ApplyViewController::shareController();
    // Cases by total inbox size: 0 hides the badge, 9 fits the 20-point minimum, and 123 needs
    // more.
    struct Case {
        int count;
        bool shown;
        bool wider;
    };
    int added = 0;
    for (const auto& c : {Case{0, false, false}, Case{9, true, false}, Case{123, true, true}}) {
        SCOPED_TRACE(c.count);
        // `added` carries over between cases, so each case adds only the difference: 9 entries,
        // then 114 more to reach 123.
        for (; added < c.count; ++added) {
            inbox->addNewApply(platform::Json{{"username", "applicant" + std::to_string(added)},
                                              {"applyMessage", "你好"},
                                              {"applyStyle", 0}});
        }
        // The badge changes only when reloadApplyView runs. The inbox does not update it on its
        // own.
        screen->reloadApplyView();
        EXPECT_EQ(badge->isHidden(), !c.shown);
        if (!c.shown) {
            continue;
        }
        EXPECT_EQ(badge->text(), std::to_string(c.count));
        EXPECT_EQ(badge->frame().x(), 36);
        EXPECT_EQ(badge->frame().height(), 20);
        // The width comes from badgeWidth. It is never narrower than the count measured in
        // 11-point system font at height 20.
        EXPECT_EQ(badge->frame().width(), ContactsViewController::badgeWidth(std::to_string(c.count)));
        EXPECT_GE(badge->frame().width(),
                  TvCaculateWidthOrHeight::getWidth(std::to_string(c.count), platform::Font::systemFont(11), 20));
        if (!c.wider) {
            EXPECT_EQ(badge->frame().width(), 20);
        }
    }
    EXPECT_TRUE(driver.find("123"));
    // Longer counts widen the badge.
    EXPECT_GT(ContactsViewController::badgeWidth("12345"), 20);
}

// A friend request arriving while the screen shows updates the badge.
TEST_F(ContactsScreenTest, AFriendRequestWhileShownUpdatesTheBadge)
{
    showContacts();
    auto inbox = ApplyViewController::shareController();
    // The entry is put in the inbox with the sender's name. The service's request then reaches the
    // shown screen's listener, which shows the badge with a count of 1.
    inbox->addNewApply(platform::Json{{"username", hx("100005")}, {"applyMessage", "你好"}, {"applyStyle", 0}});
    imService->sendBuddyRequestAs(hx("100005"), hx(kMe), "你好");
    settle();
    driver.settle();
    EXPECT_FALSE(screen->unapplyCountLabel()->isHidden());
    EXPECT_EQ(screen->unapplyCountLabel()->text(), "1");
}

TEST_F(ContactsScreenTest, ListenerReactions)
{
    showContacts();
    // A fresh group list is given to the screen before its listener callbacks are called.
    auto groups = std::make_shared<GroupListViewController>(ui::TableViewStyle::Plain);
    screen->groupController = groups;
    struct Case {
        const char* name;
        std::function<void(platform::ImChatDelegate&)> call;
        bool reloadsList;
    };
    const std::vector<Case> cases = {
        {"buddy list changed", [](auto& d) { d.onImBuddyListChanged({}); }, true},
        {"removed by buddy", [](auto& d) { d.onImRemovedByBuddy("x"); }, true},
        {"buddy accepted", [](auto& d) { d.onImBuddyAccepted("x"); }, true},
        {"accept succeeded", [](auto& d) { d.onImBuddyAcceptSucceeded("x"); }, true},
        {"blocked list changed", [](auto& d) { d.onImBlockedListChanged({}); }, true},
        {"buddy request", [](auto& d) { d.onImBuddyRequest("x", ""); }, false},
        {"group invitation", [](auto& d) { d.onImGroupInvitation("g", "x", ""); }, false},
        {"join application", [](auto& d) { d.onImJoinApplication("g", "n", "x", "", std::nullopt); }, false},
    };
    auto inbox = ApplyViewController::shareController();
    int applicant = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One inbox entry per case, with the badge hidden beforehand. That way each case shows
        // whether it redrew the badge itself.
        inbox->addNewApply(
            platform::Json{{"username", "a" + std::to_string(applicant++)}, {"applyMessage", ""}, {"applyStyle", 0}});
        screen->unapplyCountLabel()->setHidden(true);
        const auto before = screen->contactsSource;
        // The screen is called directly as the IM delegate, with no service involved.
        c.call(*screen);
        finishRequests();
        // A reload makes new records (the kept profiles, read again).
        EXPECT_EQ(screen->contactsSource != before, c.reloadsList);
        // Cases that reload leave the badge hidden. The request, invitation and application cases
        // show it.
        EXPECT_EQ(!screen->unapplyCountLabel()->isHidden(), !c.reloadsList);
        EXPECT_EQ(listed(), (std::vector<std::string>{"L:林小月"}));
    }
}

TEST_F(ContactsScreenTest, LoggedOutShowsTheLoginPictureAndLoadsNothing)
{
    // Logged out, the screen adds its empty view last, full width and 113 points shorter than the
    // screen. It makes no profile request and builds no list.
    TvuserInfoTool::logout();
    showContacts();
    auto empty = screen->emptyView();
    EXPECT_EQ(empty->superview(), screen->view().get());
    EXPECT_EQ(screen->view()->subviews().back().get(), empty.get());
    EXPECT_EQ(empty->frame(), ui::Rect(0, 0, ui::Screen::bounds().width(), ui::Screen::bounds().height() - 113));
    EXPECT_TRUE(driver.find("登录/注册"));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(screen->contactsSource.empty());

    TvuserInfoTool::login();
    // After logging in, the next appearance takes the empty view off again.
    screen->viewWillAppear(false);
    EXPECT_FALSE(empty->superview());
}

// A pull asks the client for the buddy list; the list is rebuilt from the news it sends.
TEST_F(ContactsScreenTest, RefreshEndsOnTheBuddyListAndRebuilds)
{
    showContacts();
    EXPECT_EQ(listed().size(), 1u);
    // A buddy made on the service side only, as another device would.
    auto client = platform::ImClient::create(imService, home() + "/devices/100002");
    client->loginImAccount(hx("100002"), hx("100002"));
    settle();
    client->sendImBuddyRequest(hx(kMe), "");
    settle();
    platform::ImClient::shared().acceptImBuddyRequest(hx("100002"));
    auto& slime = *screen->slimeView();
    // The refresh must stop loading once the buddy-list news has rebuilt the list.
    screen->onElasticRefresh(slime);
    finishRequests();
    EXPECT_FALSE(slime.isLoading());
    EXPECT_EQ(listed(), (std::vector<std::string>{"L:林小月", "Z:周知远"}));
}

TEST_F(ContactsScreenTest, SearchFindsNamesAndOpensChats)
{
    befriend("100003");
    befriend("100002");
    showContacts();
    // "苏" matches only 苏晴, not 周知远. Results are polled until there is exactly one.
    driver.type(*screen->searchBar()->textField(), "苏");
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0);
        return screen->searchController()->resultsSource.size() == 1;
    }));
    driver.settle();
    auto results = screen->searchController()->searchResultsTableView();
    // The one result is row 0 of section 0 in the results table. Tapping it opens the chat with
    // 100003.
    results->tapRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    driver.settle();
    auto chat = top<RecordingChat>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->chatter, hx("100003"));
}

}  // namespace
}  // namespace friends_testing
