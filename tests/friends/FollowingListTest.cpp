/*
 * Tests the followed-users screen: sorting names into pinyin-letter sections, the group row,
 * opening chats, unfollowing by swipe, search, empty-list hints and reloading. The screen's
 * sections are a leading group row, one section per title (A to Z, then #) and an extra list, so a
 * title at index i sits in table section i + 1. Tests serve follow lists and unfollow replies
 * through the fixture, show the screen in a tab, and check rows, hints, requests, notifications
 * and IM state.
 */
#include <set>

#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "friends/QvFollowingUserViewController.h"
#include "friends/groups/GroupListViewController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImClient.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadingOverlay.h"
#include "tests/friends/FriendsTest.h"
#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/alerts/ViewControllerHUD.h"

namespace friends_testing {
namespace {

using FollowingListTest = FriendsTest;

// The pomar defaults to "1", which serves tests that only sort by name.
FriendDataPtr named(const platform::Json& userName, const std::string& pomar = "1")
{
    return FriendData::fromDictionary(userJson(pomar, userName));
}

// The names of each non-empty section, by title.
std::map<std::string, std::vector<std::string>> bySection(QvFollowingUserViewController& screen,
                                                         const std::vector<std::vector<FriendDataPtr>>& sections)
{
    // Sections past the titles are filed under <extra>, and null names are filed as <null>, so
    // every user appears somewhere in the map.
    std::map<std::string, std::vector<std::string>> shown;
    for (size_t i = 0; i < sections.size(); ++i) {
        for (const auto& user : sections[i]) {
            const std::string title = i < screen.sectionTitles.size() ? screen.sectionTitles[i] : "<extra>";
            shown[title].push_back(user->userName.value_or("<null>"));
        }
    }
    return shown;
}

TEST_F(FollowingListTest, NamesFallInTheSectionOfTheirFirstPinyinLetter)
{
    auto screen = std::make_shared<QvFollowingUserViewController>();
    struct Case {
        platform::Json name;
        std::string title;
    };
    // Each case pairs a name with the section the test expects; empty, null and digit-led names
    // all go under #.
    const std::vector<Case> cases = {
        {"苏晴", "S"},      {"alice", "A"},     {"Bob", "B"},   {"", "#"},  {nullptr, "#"},
        {"8号技师", "#"},   {"★星星", "X"},     {"张三", "Z"},  {"zoe", "Z"}, {"赵四", "Z"},
    };
    std::vector<FriendDataPtr> users;
    for (size_t i = 0; i < cases.size(); ++i) {
        users.push_back(named(cases[i].name, std::to_string(i)));
    }
    auto sections = screen->sortDataArray(users);
    // 27 titles: A to Z, then #.
    ASSERT_EQ(screen->sectionTitles.size(), 27u);
    EXPECT_EQ(screen->sectionTitles.front(), "A");
    EXPECT_EQ(screen->sectionTitles.back(), "#");
    ASSERT_EQ(sections.size(), screen->sectionTitles.size() + 1) << "one list more than titles";
    // The extra list after the titles stays empty for these names.
    EXPECT_TRUE(sections.back().empty());
    auto shown = bySection(*screen, sections);
    for (const auto& c : cases) {
        const std::string name = c.name.is_null() ? "<null>" : c.name.get<std::string>();
        const auto& list = shown[c.title];
        EXPECT_NE(std::find(list.begin(), list.end(), name), list.end()) << name << " under " << c.title;
    }
    // Only the first letter counts: the three Z names keep the order they came in.
    EXPECT_EQ(shown["Z"], (std::vector<std::string>{"张三", "zoe", "赵四"}));
    // The sort key of an empty name is pinned as it stands.
    EXPECT_EQ(QvFollowingUserViewController::sortKey(*named("")), "123");
}

TEST_F(FollowingListTest, HeadersAndIndexOnlyForSectionsWithSomeone)
{
    followUsers({userJson("100002", "周知远"), userJson("100003", "苏晴"), userJson("100005", "Ann")});
    auto screen = std::make_shared<QvFollowingUserViewController>();
    showInTab(screen);
    auto& table = *screen->tableView();
    EXPECT_EQ(table.sectionIndexTitles(), (std::vector<std::string>{"A", "S", "Z"}));
    // One group section, 27 title sections and the extra list make 29.
    EXPECT_EQ(table.numberOfSections(), 29) << "group section, 27 titles and the extra list";
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);
    EXPECT_TRUE(driver.hasText(QvFollowingUserViewController::kGroupRowText));
    EXPECT_TRUE(driver.hasText("苏晴"));
    for (int section = 0; section < table.numberOfSections(); ++section) {
        const bool filled = section > 0 && table.numberOfRowsInSection(section) > 0;
        // Header height is 22 only for a user section with rows; the group section and empty
        // sections get 0.
        EXPECT_EQ(screen->heightForHeaderInSection(table, section), filled ? 22 : 0) << section;
    }
    // S is the 19th letter, at title index 18; the group section shifts it to section 19.
    auto header = screen->viewForHeaderInSection(table, 19);  // "S"
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(ui::Driver::dump(*header).find("\"S\"") != std::string::npos, true) << ui::Driver::dump(*header);
    // The index leads to its section.
    EXPECT_EQ(screen->sectionForSectionIndexTitle(table, "S", 1), 19);
}

TEST_F(FollowingListTest, GroupRowOpensMyGroupsAndReloadsTheSameOneNextTime)
{
    // Logs into IM so the group list has a client to read from.
    logInIm();
    replyJson("attention/list", listReply(platform::Json::array()));
    auto screen = std::make_shared<QvFollowingUserViewController>();
    showInTab(screen);
    finishRequests();
    driver.tap(QvFollowingUserViewController::kGroupRowText);
    driver.settle();
    auto groups = top<GroupListViewController>();
    ASSERT_NE(groups, nullptr) << driver.dump();
    EXPECT_TRUE(groups->dataSource.empty());
    driver.pressBack();
    driver.settle();

    // A group that arrives while My groups is away is there on the next tap.
    imService->createGroupAs(TvTools::GetHxKey("100002"), "周末骑行群", {TvTools::GetHxKey(kMe)}, {});
    settle();
    // Cleared so that only a reload on the next tap can refill it.
    groups->dataSource.clear();
    driver.tap(QvFollowingUserViewController::kGroupRowText);
    driver.settle();
    // The same My groups instance is pushed again rather than a new one.
    EXPECT_EQ(top<GroupListViewController>(), groups);
    ASSERT_EQ(groups->dataSource.size(), 1u);
    EXPECT_EQ(groups->dataSource.front()->groupSubject(), "周末骑行群");
}

TEST_F(FollowingListTest, UserRowOpensTheOneToOneChat)
{
    followUsers({userJson("100003", "苏晴")});
    auto screen = std::make_shared<QvFollowingUserViewController>();
    showInTab(screen);
    driver.tap("苏晴");
    driver.settle();
    auto chat = top<RecordingChat>();
    ASSERT_NE(chat, nullptr) << driver.dump();
    EXPECT_EQ(chat->chatter, TvTools::GetHxKey("100003"));
    EXPECT_FALSE(chat->isGroup);
    EXPECT_EQ(chat->pomar, "100003");
    EXPECT_EQ(chat->title(), "苏晴");
    // The chat's delegate is the following screen itself.
    EXPECT_EQ(chat->delegate.lock().get(), static_cast<ChatViewControllerDelegate*>(screen.get()));
    // The delegate answers the chat's profile question from the follow cache.
    FriendDataPtr answered;
    // The callback receives the cached record for that key; the last argument is null.
    chat->delegate.lock()->avatarWithChatter(
        TvTools::GetHxKey("100003"), [&](const FriendDataPtr& record) { answered = record; }, nullptr);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->userName, "苏晴");
}

TEST_F(FollowingListTest, UnfollowBySwipeRemovesTheRowTheConversationAndTheCount)
{
    const std::string me = logInIm();
    followUsers({userJson("100003", "苏晴"), userJson("100004", "陈默")});
    const std::string partner = TvTools::GetHxKey("100003");
    auto conversation = platform::ImClient::shared().openImConversation(partner, platform::ImConversationTypeChat);
    platform::ImClient::shared().insertLocalImMessage(
        platform::makeImMessage(partner, {platform::makeImTextBody("你好")}));
    replyJson("attention/del", listReply(platform::Json::object()));
    int reloads = 0;
    // Counts `reloadFollowingUser` notifications; the observer is removed once the unfollow has
    // finished.
    platform::NotificationCenter::defaultCenter().addObserver(this, "reloadFollowingUser",
                                                              [&](const platform::Notification&) { ++reloads; });

    auto screen = std::make_shared<QvFollowingUserViewController>();
    showInTab(screen);
    auto& table = *screen->tableView();
    // Row 0 of section 19 (S) is 苏晴.
    const auto sRow = ui::IndexPath::forRow(0, 19);
    ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(sRow));
    EXPECT_TRUE(driver.hasText("取消关注"));
    ASSERT_TRUE(table.tapDeleteConfirmationButton());
    finishRequests();
    platform::NotificationCenter::defaultCenter().removeObserver(this);

    auto requests = requestsTo("attention/del");
    ASSERT_EQ(requests.size(), 1u);
    // The unfollow request names the user by pomar.
    EXPECT_EQ(requests[0].parameter("friend"), "100003");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(table.lastRowAnimation(), ui::TableViewRowAnimation::Fade);
    EXPECT_FALSE(driver.hasText("苏晴"));
    EXPECT_TRUE(driver.hasText("陈默"));
    EXPECT_EQ(table.sectionIndexTitles(), std::vector<std::string>{"C"});
    EXPECT_EQ(screen->contactsSource.size(), 1u);
    // The stored follow count drops from two to one and is kept as a string.
    EXPECT_EQ(TvuserInfoTool::getLoginUserData()->attentionCount, "1");
    for (const auto& c : platform::ImClient::shared().allImConversations()) {
        EXPECT_NE(c->chatter(), partner) << "the conversation goes with its messages";
    }
    // Reopening the conversation yields no messages, because they were removed with it.
    EXPECT_TRUE(platform::ImClient::shared()
                    .openImConversation(partner, platform::ImConversationTypeChat)
                    ->loadEarlierImMessages(INT64_MAX, 20)
                    .empty());
    (void)me;
    (void)conversation;
}

TEST_F(FollowingListTest, RefusedOrFailedUnfollowKeepsTheRowWithTheReasonHinted)
{
    struct Case {
        testing_support::CannedReply reply;
        std::string hintPrefix;
    };
    // A refusal hints 失败： followed by a reason; a dropped request only guarantees the 失败： prefix.
    for (const Case& c : {Case{testing_support::CannedReply::json(listReply(nullptr, 0)), "失败：不行"},
                          Case{testing_support::CannedReply::dropped(), "失败："}}) {
        followUsers({userJson("100003", "苏晴")});
        reply("attention/del", c.reply);
        auto screen = std::make_shared<QvFollowingUserViewController>();
        showInTab(screen);
        auto& table = *screen->tableView();
        ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(0, 19)));
        ASSERT_TRUE(table.tapDeleteConfirmationButton());
        finishRequests();
        auto shown = hints();
        ASSERT_EQ(shown.size(), 1u) << c.hintPrefix;
        EXPECT_EQ(shown[0].rfind(c.hintPrefix, 0), 0u) << shown[0];
        EXPECT_TRUE(driver.hasText("苏晴"));
        EXPECT_EQ(screen->contactsSource.size(), 1u);
        // A failed unfollow leaves the user in the follow store.
        EXPECT_TRUE(TvTools::isMemberOfFollowingPeopleWithHxKey(TvTools::GetHxKey("100003")));
        clearHints();
    }
}

TEST_F(FollowingListTest, SearchListsMatchesNoneOrAllAndCancelClearsIt)
{
    followUsers({userJson("100002", "周知远"), userJson("100003", "苏晴"), userJson("100005", "许安然")});
    auto screen = std::make_shared<QvFollowingUserViewController>();
    showInTab(screen);
    auto search = screen->searchController();
    auto results = [&] {
        std::vector<std::string> names;
        for (const auto& item : search->resultsSource) {
            const auto* user = std::any_cast<FriendDataPtr>(&item);
            names.push_back(user ? (*user)->userName.value_or("") : "?");
        }
        return names;
    };
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    // Spaces typed around the text are not looked for.
    for (const Case& c : {Case{"晴", {"苏晴"}}, Case{"zzz", {}}, Case{"", {"周知远", "苏晴", "许安然"}},
                          Case{" 苏 ", {"苏晴"}}, Case{"\u3000晴\t", {"苏晴"}}, Case{"  ", {"周知远", "苏晴", "许安然"}}}) {
        SCOPED_TRACE("[" + c.text + "]");
        // Seeded with a non-user item so the wait cannot match the previous case's results.
        search->resultsSource = {std::string("stale")};
        driver.clearText(*screen->searchBar()->textField());
        if (!c.text.empty()) {
            driver.type(*screen->searchBar()->textField(), c.text);
        }
        // Each keystroke searches; the last one's matches stay.
        waitUntil([&] { return results() == c.expected; });
        EXPECT_EQ(search->searchResultsTableView()->numberOfRowsInSection(0), int(c.expected.size()));
    }
    EXPECT_TRUE(screen->searchBar()->showsCancelButton());
    screen->searchBar()->pressCancel();
    driver.settle();
    EXPECT_EQ(screen->searchBar()->text(), "");
    EXPECT_FALSE(screen->searchBar()->showsCancelButton());

    // A result opens the chat like a row of the list.
    driver.type(*screen->searchBar()->textField(), "苏");
    waitUntil([&] { return results() == std::vector<std::string>{"苏晴"}; });
    // Selecting a search result goes through the same path as tapping a list row.
    search->didSelectRowAtIndexPath(*search->searchResultsTableView(), ui::IndexPath::forRow(0, 0));
    driver.settle();
    auto chat = top<RecordingChat>();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->pomar, "100003");
}

TEST_F(FollowingListTest, EmptyListHintsAtEveryAppearanceAndStillOffersGroups)
{
    logInIm();
    replyJson("attention/list", listReply(platform::Json::array()));
    auto screen = std::make_shared<QvFollowingUserViewController>();
    showInTab(screen);
    finishRequests();
    // With nobody followed, the empty hint shows and the index is empty.
    EXPECT_EQ(hints(), std::vector<std::string>{QvFollowingUserViewController::kEmptyHint});
    EXPECT_TRUE(screen->tableView()->sectionIndexTitles().empty());
    clearHints();
    driver.tap(QvFollowingUserViewController::kGroupRowText);
    driver.settle();
    EXPECT_NE(top<GroupListViewController>(), nullptr);
    // Hints are cleared before going back, so the check below sees only the hint from reappearing.
    clearHints();
    driver.pressBack();
    driver.settle();
    EXPECT_EQ(hints(), std::vector<std::string>{QvFollowingUserViewController::kEmptyHint});
}

TEST_F(FollowingListTest, ReloadsListEachUserOnceAndOnlyTheLatestAnswerCounts)
{
    followUsers({userJson("100002", "周知远"), userJson("100003", "苏晴")});
    // The shared list reloads before its view ever loaded: loading it reloads too.
    auto shared = QvFollowingUserViewController::shareInstance();
    EXPECT_FALSE(shared->isViewLoaded());
    shared->reloadDataSource();
    EXPECT_EQ(shared->contactsSource.size(), 2u);
    showInTab(shared);
    shared->reloadDataSource();
    EXPECT_EQ(shared->contactsSource.size(), 2u);

    // From the service (empty cache): a reload while one is under way wins.
    TvTools::resetFollowStore();
    replyJson("attention/list", listReply(platform::Json::array({userJson("100004", "陈默")})));
    shared->reloadDataSource();
    // While the request is open the lists are emptied and only the group section remains.
    EXPECT_TRUE(shared->dataSource.empty());
    EXPECT_EQ(shared->tableView()->numberOfSections(), 1) << "no rows of emptied lists meanwhile";
    // A pull refresh sends a second request, and its indicator stops at once.
    shared->onElasticRefresh(*shared->slimeView());
    EXPECT_FALSE(shared->slimeView()->isLoading()) << "ended at once";
    finishRequests();
    // Both requests go out, and the list ends with the single user served.
    EXPECT_EQ(requestsTo("attention/list").size(), 2u);
    ASSERT_EQ(shared->contactsSource.size(), 1u);
    EXPECT_EQ(shared->contactsSource[0]->userName, "陈默");
    auto hud = HUD(*shared);
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->isHidden());
}

TEST_F(FollowingListTest, FollowListFailureHintsAndBadRepliesGiveAnEmptyList)
{
    struct Case {
        testing_support::CannedReply reply;
        bool hinted;
    };
    // A dropped request hints the failure, while a reply with an object or bad items for data just
    // gives an empty list.
    for (const Case& c : {Case{testing_support::CannedReply::dropped(), true},
                          Case{testing_support::CannedReply::json(R"({"success":1,"data":{"a":1}})"), false},
                          Case{testing_support::CannedReply::json(R"({"success":1,"data":[null,7]})"), false}}) {
        TvTools::resetFollowStore();
        reply("attention/list", c.reply);
        auto screen = std::make_shared<QvFollowingUserViewController>();
        showInTab(screen);
        finishRequests();
        EXPECT_TRUE(screen->contactsSource.empty());
        // Hints given together show one after the other, never on top of each other.
        EXPECT_EQ(hints(), std::vector<std::string>{QvFollowingUserViewController::kEmptyHint});
        if (c.hinted) {
            // Waiting one hint's length lets the queued failure hint replace the empty hint.
            driver.advance(kHintDuration);
            driver.settle();
            auto shown = hints();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0], QvFollowingUserViewController::kEmptyHint) << "then the failure";
        }
        clearHints();
    }
}

}  // namespace
}  // namespace friends_testing
