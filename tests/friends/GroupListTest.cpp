/*
 * Checks the group list screen against groups scripted in the IM service. SetUp logs in, has
 * another account create two groups that include the logged-in member (one with a subject, one
 * with an empty subject), and settles. Each test then shows a fresh screen in a tab and checks one
 * area: the rows from rowText, the search controller, pull-to-refresh, or the IM group callbacks.
 * The rows helper reads the screen's dataSource directly, so assertions see the model's order
 * rather than the drawn cells.
 */
#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/account/TvTools.h"
#include "friends/groups/GroupListViewController.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "tests/friends/FriendsTest.h"

namespace friends_testing {
namespace {

class GroupListTest : public FriendsTest {
protected:
    void SetUp() override
    {
        FriendsTest::SetUp();
        me = logInIm();
        owner = TvTools::GetHxKey("100002");
        ride = imService->createGroupAs(owner, "周末骑行群", {me}, {});
        // The empty subject is what makes the main list fall back to the group id; the first test
        // expects the id itself as the row text.
        nameless = imService->createGroupAs(owner, "", {me}, {});
        // Lets both created groups reach the client before any screen is built from them.
        settle();
    }
    std::vector<std::string> rows(GroupListViewController& screen)
    {
        std::vector<std::string> texts;
        for (const auto& group : screen.dataSource) {
            texts.push_back(GroupListViewController::rowText(*group));
        }
        return texts;
    }
    std::string me, owner, ride, nameless;
};

TEST_F(GroupListTest, ListsTheClientsGroupsWithSubjectOrIdAndOpensTheirChats)
{
    auto screen = std::make_shared<GroupListViewController>();
    showInTab(screen);
    EXPECT_EQ(screen->title(), "我的群组");
    // A row shows the subject, or the group id when the subject is empty; the expected order
    // follows the order of creation in SetUp.
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"周末骑行群", nameless}));
    EXPECT_TRUE(driver.hasText(nameless));
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->searchBar());

    driver.tap("周末骑行群");
    driver.settle();
    auto chat = top<RecordingChat>();
    ASSERT_NE(chat, nullptr) << driver.dump();
    EXPECT_EQ(chat->chatter, ride);
    EXPECT_TRUE(chat->isGroup);
    EXPECT_EQ(chat->title(), "周末骑行群");
    // The delegate is held weakly, so lock() yields the screen only while the test's shared_ptr
    // keeps it alive; the cast compares through the delegate base type.
    EXPECT_EQ(chat->delegate.lock().get(), static_cast<ChatViewControllerDelegate*>(screen.get()));
}

TEST_F(GroupListTest, SearchMatchesSubjectsOnlyAndResultRowsShowNoId)
{
    auto screen = std::make_shared<GroupListViewController>();
    showInTab(screen);
    auto search = screen->searchController();
    driver.type(*screen->searchBar()->textField(), "骑行");
    // Search results arrive asynchronously, hence the wait. The text matches only the first
    // group's subject; the nameless group's id is not searched.
    waitUntil([&] { return search->resultsSource.size() == 1; });
    EXPECT_EQ(std::any_cast<platform::ImGroupPtr>(search->resultsSource[0])->groupId(), ride);

    // An empty text hands back every group; the nameless one shows no text.
    search->resultsSource.clear();
    // Calls the bar delegate directly with an empty string instead of typing, because the driver
    // cannot type an empty string.
    screen->searchBarTextDidChange(*screen->searchBar(), "");
    waitUntil([&] { return search->resultsSource.size() == 2; });
    auto results = search->searchResultsTableView();
    // Row 1 is the nameless group: result cells show no id fallback, unlike the main list.
    auto cell = search->cellForRowAtIndexPath(*results, ui::IndexPath::forRow(1, 0));
    EXPECT_EQ(ui::Driver::textOf(*cell->textLabel()), "");

    // A result opens its chat with neither title nor delegate.
    search->didSelectRowAtIndexPath(*results, ui::IndexPath::forRow(0, 0));
    driver.settle();
    auto chat = top<RecordingChat>();
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->isGroup);
    EXPECT_EQ(chat->title(), "");
    // Opened from the search results, the chat gets no delegate, so lock() yields null.
    EXPECT_EQ(chat->delegate.lock(), nullptr);
}

TEST_F(GroupListTest, PullRefreshReplacesTheListOnSuccessAndKeepsItOnFailure)
{
    auto screen = std::make_shared<GroupListViewController>();
    showInTab(screen);
    // A group the client has not heard of yet, found by the refresh.
    const std::string third = imService->createGroupAs(owner, "读书会", {me}, {});
    // This leaves one entry. Success must give three (two from SetUp plus the new one), which
    // proves the refresh replaces the list rather than appending to it; an append would give two.
    screen->dataSource.pop_back();
    screen->onElasticRefresh(*screen->slimeView());
    // The slime view stops loading synchronously, before the fetch has answered.
    EXPECT_FALSE(screen->slimeView()->isLoading()) << "ended at once";
    waitUntil([&] { return screen->dataSource.size() == 3; });
    EXPECT_TRUE(driver.hasText("读书会"));

    // Off line the refresh fails: the list stays and nothing is shown.
    imService->setConnectionState(me, platform::ImConnectionDisconnected);
    settle();
    auto before = rows(*screen);
    screen->onElasticRefresh(*screen->slimeView());
    driver.settle();
    // The background fetch finishes on the global queue, and the second settle applies any
    // main-thread follow-up before the comparison.
    platform::DispatchQueue::global().waitUntilIdle();
    driver.settle();
    EXPECT_EQ(rows(*screen), before);
    EXPECT_TRUE(hints().empty());
    (void)third;
}

TEST_F(GroupListTest, GroupCallbacksReloadUnlessTheInfoChangeFailed)
{
    auto screen = std::make_shared<GroupListViewController>();
    showInTab(screen);
    const platform::ImError failure = platform::ImError::make(platform::ImErrorGeneral, "no");
    struct Case {
        std::function<void()> call;
        bool reloads;
    };
    // Only an info change that carries an error leaves the list alone; a list change reloads even
    // with an error.
    const std::vector<Case> cases = {
        {[&] { screen->onImGroupInfoChanged(nullptr, failure); }, false},
        {[&] { screen->onImGroupInfoChanged(nullptr, std::nullopt); }, true},
        {[&] { screen->onImGroupListChanged({}, failure); }, true},
        {[&] { screen->onImGroupListChanged({}, std::nullopt); }, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Clearing first means a size of 2 can only come from a reload caused by this case.
        screen->dataSource.clear();
        cases[i].call();
        EXPECT_EQ(screen->dataSource.size(), cases[i].reloads ? 2u : 0u) << i;
    }
}

}  // namespace
}  // namespace friends_testing
