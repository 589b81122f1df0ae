/*
 * Exercises the public group list and a public group's details against the in-process service and
 * a canned profile endpoint. The list is reached through GroupListViewController's
 * showPublicGroupList; pages come 50 at a time, with a cursor string that is "50" after the first
 * page and empty once the end is reached. imService holdPublicPages and releasePublicPages hold
 * page answers, so tests can count the requests in flight and choose when and in what order they
 * answer. searchFor drives the realtime search and waits for its delivered results. The details
 * tests check naming the owner by profile, layout at several screen sizes, joining open and
 * approval groups, failures, and that answers for popped screens are dropped.
 */
#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/groups/GroupListViewController.h"
#include "friends/publicgroups/GettingMoreFooterView.h"
#include "friends/publicgroups/PublicGroupDetailViewController.h"
#include "friends/publicgroups/PublicGroupListViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Testing.h"
#include "tests/friends/groups/GroupScreensTest.h"

namespace friends_testing {
namespace {

using platform::ImClient;

class PublicGroupsTest : public GroupScreensTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the server and clients exist before the profile handler is
        // registered.
        GroupScreensTest::SetUp();
        // The service knows 周知远 (100002); anyone else is not found.
        server().handle("POST", "/a2a/pomar/user/query", [](const testing_support::RecordedRequest& request) {
            // Only 100002's key is answered with a profile; every other key gets success 0 with
            // null data, the service's not-found reply.
            if (request.parameter("hxKey") == hx("100002")) {
                return testing_support::CannedReply::json(
                    platform::Json{{"success", 1}, {"data", userJson("100002", "周知远")}}.dump());
            }
            return testing_support::CannedReply::json(R"({"success":0,"message":"该用户不存在","data":null})");
        });
    }
    // The detail text of the details' row `row` (0 the owner, 1 the description).
    static std::string detailOfRow(PublicGroupDetailViewController& details, int row)
    {
        // A row with no cell or no detail label reads as an empty string, so a missing row
        // compares as empty instead of dereferencing null.
        auto cell = details.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        return cell && cell->detailTextLabel() ? cell->detailTextLabel()->text() : std::string();
    }
    // `count` public groups of other members, open and approval by turns; answers their ids.
    std::vector<std::string> publicGroups(size_t count, const std::string& prefix = "公开群")
    {
        std::vector<std::string> ids;
        for (size_t i = 0; i < count; ++i) {
            platform::ImGroupSetting setting;
            // Even indices make open groups and odd ones need approval. So ids[0] joins at once
            // and ids[1] asks for a message.
            setting.groupStyle =
                i % 2 == 0 ? platform::ImGroupStylePublicOpenJoin : platform::ImGroupStylePublicJoinNeedApproval;
            // Subjects are numbered from 1: index 0 gets "公开群1", which the tests tap and search
            // for.
            ids.push_back(
                imService->createGroupAs(hx("100002"), prefix + std::to_string(i + 1), {}, setting, "简介"));
        }
        return ids;
    }

    std::shared_ptr<PublicGroupListViewController> openList()
    {
        // The list is opened the way the app opens it, from the group list shown in a tab.
        // finishAll lets the first page arrive before the list is returned.
        auto root = std::make_shared<GroupListViewController>();
        showInTab(root);
        root->showPublicGroupList();
        finishAll();
        auto list = top<PublicGroupListViewController>();
        EXPECT_NE(list, nullptr) << driver.dump();
        return list;
    }

    // Brings the last row into view.
    void scrollToEnd(PublicGroupListViewController& list)
    {
        auto& table = list.tableView();
        const int rows = table->numberOfRowsInSection(0);
        // The guard skips scrolling on an empty table, where rows - 1 would be -1.
        if (rows > 0) {
            table->scrollToRowAtIndexPath(ui::IndexPath::forRow(rows - 1, 0), ui::TableViewScrollPosition::Bottom,
                                          false);
        }
        // The settle lets the table display the newly visible rows; showing the last row is what
        // makes the list ask for the next page.
        driver.settle(0);
    }

    static std::vector<std::string> idsOf(const std::vector<platform::ImGroupPtr>& groups)
    {
        std::vector<std::string> ids;
        for (const auto& group : groups) {
            ids.push_back(group->groupId());
        }
        return ids;
    }

    // Puts `text` into the search bar as one change and waits for the realtime
    // search to deliver `expected` results (the results start from a
    // placeholder, so an empty list is a delivered one).
    void searchFor(PublicGroupListViewController& list, const std::string& text, size_t expected)
    {
        auto& search = list.searchController();
        // A single placeholder result is seeded, so a wanted count of zero is reached only after
        // the search has replaced it with its own delivered results.
        search->resultsSource.assign(1, std::any(std::string("…")));
        list.searchBar()->setText(text);
        // The delegate method is called directly with the new text, as the one change the search
        // reacts to.
        list.searchBarTextDidChange(*list.searchBar(), text);
        waitUntil([&] {
            return search->resultsSource.size() == expected &&
                   (expected > 0 || search->resultsSource.empty());
        });
        driver.settle();
    }

    std::shared_ptr<PublicGroupDetailViewController> openDetails(const std::string& id)
    {
        auto details = std::make_shared<PublicGroupDetailViewController>(id);
        push(details);
        return details;
    }
};

// ---- The list ---------------------------------------------------------------------

TEST_F(PublicGroupsTest, TheFirstPageWithACursorThenTheNextPageOnceAtTheEnd)
{
    const auto ids = publicGroups(60);
    auto list = openList();
    EXPECT_EQ(list->title(), "title.publicGroup");
    // With 60 groups on the service, the first page holds the first 50 in creation order.
    ASSERT_EQ(list->dataSource.size(), 50u);
    EXPECT_EQ(idsOf(list->dataSource), std::vector<std::string>(ids.begin(), ids.begin() + 50));
    EXPECT_EQ(list->cursor, "50");
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::StateMore);
    EXPECT_FALSE(list->isGettingMore);
    EXPECT_TRUE(driver.hasText("公开群1"));
    EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 50);

    // The last row asks for the next page, once however often it shows meanwhile.
    imService->holdPublicPages(true);
    // Page answers are held, so the next-page request stays in flight while the test scrolls.
    scrollToEnd(*list);
    settle();
    EXPECT_TRUE(list->isGettingMore);
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::StateLoading);
    EXPECT_TRUE(list->footerView()->activity()->isAnimating());
    // Scrolling back to the top and down to the end again shows the last row a second time.
    // isGettingMore must keep this to the one request counted below.
    list->tableView()->setContentOffset(ui::Point(0, 0));
    driver.settle(0);
    scrollToEnd(*list);
    settle();
    EXPECT_EQ(imService->heldPublicPageCount(), 1u);
    imService->holdPublicPages(false);
    // Releasing delivers the last 10 groups with an empty cursor, so the list holds all 60 and the
    // footer turns to noMore.
    imService->releasePublicPages();
    finishAll();
    EXPECT_EQ(idsOf(list->dataSource), ids);
    EXPECT_EQ(list->cursor, "");
    EXPECT_FALSE(list->isGettingMore);
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::StateNoMore);
    EXPECT_EQ(list->footerView()->label()->text(), "noMore");
    EXPECT_FALSE(list->footerView()->label()->isHidden());

    // No cursor: no more requests however far the list scrolls.
    imService->holdPublicPages(true);
    // Once the cursor is empty, reaching the end asks for nothing; the held count stays 0.
    scrollToEnd(*list);
    settle();
    EXPECT_EQ(imService->heldPublicPageCount(), 0u);
    EXPECT_FALSE(list->isGettingMore);
    imService->holdPublicPages(false);

    // A pull loads the first page again: its cursor lets the list load more
    // after the end it had reached, from the second page on.
    list->tableView()->setContentOffset(ui::Point(0, 0));
    driver.settle(0);
    // A pull reloads the first page. Its cursor "50" reopens paging even though the end had been
    // reached.
    list->onElasticRefresh(*list->slimeView());
    finishAll();
    ASSERT_EQ(list->dataSource.size(), 50u);
    EXPECT_EQ(list->cursor, "50");
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::StateMore);
    imService->holdPublicPages(true);
    scrollToEnd(*list);
    settle();
    EXPECT_EQ(imService->heldPublicPageCount(), 1u) << "the next page is asked for";
    imService->holdPublicPages(false);
    imService->releasePublicPages();
    finishAll();
    EXPECT_EQ(idsOf(list->dataSource), ids);
}

TEST_F(PublicGroupsTest, APageWithoutCursorEndsTheListAndAnEmptyOneShowsNothing)
{
    {
        // With no public groups, the first page is empty, the footer already says no more, and the
        // HUD ends hidden.
        auto list = openList();
        EXPECT_TRUE(list->dataSource.empty());
        EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::StateNoMore);
        auto hud = HUD(*list);
        EXPECT_TRUE(hud && hud->isHidden());
    }
    // Seven groups fit in one page, which comes without a cursor, so the list never asks for more.
    publicGroups(7);
    auto list = openList();
    EXPECT_EQ(list->dataSource.size(), 7u);
    EXPECT_EQ(list->cursor, "");
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::StateNoMore);
    imService->holdPublicPages(true);
    scrollToEnd(*list);
    settle();
    EXPECT_EQ(imService->heldPublicPageCount(), 0u);
}

TEST_F(PublicGroupsTest, AFailedPageIsRetriedWithTheSameCursor)
{
    const auto ids = publicGroups(55);
    // With the member offline, the very first page fails, leaving no rows and a footer in its
    // failed state.
    setOnline(false);
    auto list = openList();
    EXPECT_TRUE(list->dataSource.empty());
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::StateFailed);
    EXPECT_EQ(list->footerView()->label()->text(), "loadDataFailed");

    setOnline(true);
    list->reloadDataSource();
    finishAll();
    ASSERT_EQ(list->dataSource.size(), 50u);

    // The next page fails offline, but the loaded 50 rows and the cursor "50" stay, so a retry
    // asks for the same page.
    setOnline(false);
    scrollToEnd(*list);
    finishAll();
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::StateFailed);
    EXPECT_FALSE(list->isGettingMore);
    EXPECT_EQ(list->dataSource.size(), 50u) << "the rows stay";
    EXPECT_EQ(list->cursor, "50");

    setOnline(true);
    // Scrolling back to the top and down again shows the last row anew, which retries with cursor
    // "50". That yields the remaining 5, for all 55 in order.
    list->tableView()->setContentOffset(ui::Point(0, 0));
    driver.settle(0);
    scrollToEnd(*list);
    finishAll();
    EXPECT_EQ(idsOf(list->dataSource), ids) << "the page after the first 50, not another";
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::StateNoMore);
}

TEST_F(PublicGroupsTest, ARefreshDuringANextPageDropsThatPage)
{
    const auto ids = publicGroups(120);
    auto list = openList();
    ASSERT_EQ(list->dataSource.size(), 50u);

    // The next page (groups 51 to 100) is held in flight when the pull happens.
    imService->holdPublicPages(true);
    scrollToEnd(*list);
    settle();
    ASSERT_TRUE(list->isGettingMore);
    // The pull while the next page is on its way: a new first page (the list is
    // back at its top, so the new page's last row stays out of view).
    list->tableView()->setContentOffset(ui::Point(0, 0));
    driver.settle(0);
    // The refresh makes its own first-page request while the next page is still held.
    // isGettingMore clears, and two answers are now held.
    list->onElasticRefresh(*list->slimeView());
    settle();
    EXPECT_FALSE(list->isGettingMore) << "follows the newest request";
    ASSERT_EQ(imService->heldPublicPageCount(), 2u);
    imService->holdPublicPages(false);

    // The new first page answers first, then the stale next page: dropped.
    imService->releasePublicPages(true);
    finishAll();
    EXPECT_EQ(idsOf(list->dataSource), std::vector<std::string>(ids.begin(), ids.begin() + 50));
    EXPECT_EQ(list->cursor, "50");
    EXPECT_FALSE(list->isGettingMore);
    EXPECT_EQ(list->footerView()->state(), GettingMoreFooterView::StateMore);

    // The list goes on from the new first page.
    scrollToEnd(*list);
    finishAll();
    EXPECT_EQ(idsOf(list->dataSource), std::vector<std::string>(ids.begin(), ids.begin() + 100));
}

TEST_F(PublicGroupsTest, ReplacedRowsAreReleased)
{
    publicGroups(60);
    auto list = openList();
    scrollToEnd(*list);
    finishAll();
    ASSERT_EQ(list->dataSource.size(), 60u);
    std::vector<std::weak_ptr<platform::ImGroup>> second;
    // Only weak pointers to rows 50 to 59 are kept, so the test itself does not hold them alive.
    for (size_t i = 50; i < 60; ++i) {
        second.push_back(list->dataSource[i]);
    }
    list->tableView()->setContentOffset(ui::Point(0, 0));
    driver.settle(0);
    // The reload replaces 60 rows with 50. Each dropped group must be freed, meaning nothing else
    // kept a strong reference to it.
    list->reloadDataSource();
    finishAll();
    EXPECT_EQ(list->dataSource.size(), 50u);
    for (const auto& group : second) {
        EXPECT_TRUE(group.expired()) << "rows of the replaced list are released";
    }
}

TEST_F(PublicGroupsTest, SearchFiltersLoadedSubjectsThenExactIdsLocallyOrOnTheService)
{
    auto ids = publicGroups(55);
    auto list = openList();
    ASSERT_EQ(list->dataSource.size(), 50u);
    auto search = list->searchController();

    // By subject among the loaded groups.
    driver.tap("搜索");
    // Among the 50 loaded groups, "公开群2" matches 公开群2 and 公开群20 to 29, which makes 11.
    searchFor(*list, "公开群2", 11);  // 2 and 20 to 29

    // An exact id that no subject matches, among the loaded: the only result, nothing asked.
    imService->holdPublicPages(true);
    // An id matches no subject, so the realtime search delivers nothing. Pressing return then
    // finds the exact id among the loaded groups. Page answers are held, yet the result arrives
    // and the HUD stays hidden, so the service was not asked.
    searchFor(*list, ids[3], 0);
    driver.pressReturn(*list->searchBar()->textField());
    driver.settle();
    ASSERT_EQ(search->resultsSource.size(), 1u);
    EXPECT_EQ(std::any_cast<platform::ImGroupPtr>(search->resultsSource[0])->groupId(), ids[3]);
    auto hud = HUD(*list);
    EXPECT_TRUE(!hud || hud->isHidden()) << "the service was not asked";

    // One not loaded yet: the service is asked.
    imService->holdPublicPages(false);
    // ids[52] is beyond the loaded 50, so return makes the list ask the service. Its answer
    // becomes the only result and shows its subject.
    searchFor(*list, ids[52], 0);
    driver.pressReturn(*list->searchBar()->textField());
    finishAll();
    ASSERT_EQ(search->resultsSource.size(), 1u);
    EXPECT_EQ(std::any_cast<platform::ImGroupPtr>(search->resultsSource[0])->groupId(), ids[52]);
    EXPECT_TRUE(driver.hasText("公开群53"));

    // Spaces typed around a subject or an id are not looked for.
    searchFor(*list, " 公开群2\u3000", 11);
    searchFor(*list, " " + ids[53] + " ", 0);
    driver.pressReturn(*list->searchBar()->textField());
    finishAll();
    ASSERT_EQ(search->resultsSource.size(), 1u);
    EXPECT_EQ(std::any_cast<platform::ImGroupPtr>(search->resultsSource[0])->groupId(), ids[53]);
    EXPECT_TRUE(hints().empty());

    // An unknown id: "notFound".
    searchFor(*list, "9999", 0);
    driver.pressReturn(*list->searchBar()->textField());
    finishAll();
    EXPECT_EQ(hints(), std::vector<std::string>{"notFound"});
    EXPECT_TRUE(search->resultsSource.empty());
}

TEST_F(PublicGroupsTest, AGroupWithoutSubjectShowsItsIdInTheListOnly)
{
    platform::ImGroupSetting open;
    open.groupStyle = platform::ImGroupStylePublicOpenJoin;
    // This group is created with an empty subject by an owner the profile handler does not know.
    const std::string bare = imService->createGroupAs(hx("100003"), "", {}, open);
    auto list = openList();
    ASSERT_EQ(list->dataSource.size(), 1u);
    // The list row shows the group's id in place of the missing subject.
    EXPECT_TRUE(driver.hasText(bare)) << driver.dump();
    driver.tap("搜索");
    searchFor(*list, bare, 0);
    auto search = list->searchController();
    driver.pressReturn(*list->searchBar()->textField());
    driver.settle();
    ASSERT_EQ(search->resultsSource.size(), 1u);
    auto cell = search->searchResultsTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_NE(cell, nullptr) << driver.dump();
    // A search result for the same group shows an empty caption, unlike the list row.
    EXPECT_EQ(cell->textLabel()->text(), "");
}

TEST_F(PublicGroupsTest, ARowOpensTheDetailsTitledWithTheSubject)
{
    const auto ids = publicGroups(3);
    auto list = openList();
    // Tapping the second row opens the details for ids[1], titled with its subject.
    driver.tap("公开群2");
    finishAll();
    auto details = top<PublicGroupDetailViewController>();
    ASSERT_NE(details, nullptr) << driver.dump();
    EXPECT_EQ(details->groupId(), ids[1]);
    EXPECT_EQ(details->title(), "公开群2");
}

// ---- The details ------------------------------------------------------------------

TEST_F(PublicGroupsTest, TheDetailsShowTheGroupWithRowsSizedByTheDescription)
{
    platform::ImGroupSetting setting;
    setting.groupStyle = platform::ImGroupStylePublicOpenJoin;
    const std::string longText =
        "每周六早上八点在西湖边集合，沿着北山街一路骑到灵隐，中途休息两次，新人请提前到群里报名，"
        "自备头盔和水，雨天改期，活动结束后一起吃早饭。";
    struct Case {
        std::string description;
        bool tall;
    };
    // Each case creates its own group owned by 100002, one with a short description and one long
    // enough to need a taller row.
    for (const Case& c : {Case{"短", false}, Case{longText, true}}) {
        SCOPED_TRACE(c.description);
        const std::string id = imService->createGroupAs(hx("100002"), "骑行", {}, setting, c.description);
        auto details = openDetails(id);
        ASSERT_NE(details->group, nullptr);
        EXPECT_EQ(details->nameLabel()->text(), "骑行");
        // The owner by her name, once her profile is found.
        waitUntil([&] { return detailOfRow(*details, 0) == "周知远"; });
        EXPECT_FALSE(driver.hasText(hx("100002"))) << "never by her chat account";
        EXPECT_EQ(details->headerView()->height(), 90);
        // The name label starts at x 80 and is the screen width minus 100 wide, so its right edge
        // sits 20 from the screen's edge.
        EXPECT_EQ(details->nameLabel()->frame(), ui::Rect(80, 20, ui::Screen::width() - 100, 30));
        auto& table = *details->tableView();
        EXPECT_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 50);
        const double height = table.rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height();
        if (c.tall) {
            EXPECT_GT(height, 50);
            // The tall row's height must equal what descriptionRowHeight computes for the same
            // text.
            EXPECT_EQ(height, PublicGroupDetailViewController::descriptionRowHeight(c.description));
        } else {
            EXPECT_EQ(height, 50);
        }
        EXPECT_TRUE(details->footerButton()->isEnabled());
        EXPECT_EQ(details->footerButton()->currentTitle(), "group.join");
    }
}

// An owner the service cannot find leaves the row empty, never her chat
// account.
TEST_F(PublicGroupsTest, AnOwnerNotFoundLeavesTheRowEmpty)
{
    platform::ImGroupSetting setting;
    setting.groupStyle = platform::ImGroupStylePublicOpenJoin;
    // 100005 is unknown to the profile handler, so the owner's profile query fails.
    const std::string id = imService->createGroupAs(hx("100005"), "读书", {}, setting, "简介");
    auto details = openDetails(id);
    ASSERT_NE(details->group, nullptr);
    // The check waits for the single profile query; finishRequests then delivers the not-found
    // reply before the row is read.
    waitUntil([&] { return requestsTo("pomar/user/query").size() == 1u; });
    finishRequests();
    EXPECT_EQ(detailOfRow(*details, 0), "");
    EXPECT_FALSE(driver.findContaining(hx("100005"))) << driver.dump();
}

// At every width the header's line spans the screen, the name fills it to
// its margin and the join button sits in the middle.
TEST_F(PublicGroupsTest, TheDetailsTakeTheirSizesFromTheScreen)
{
    const auto ids = publicGroups(1);
    for (const auto& size : {ui::Size(320, 568), ui::Size(375, 667), ui::Size(414, 736)}) {
        SCOPED_TRACE(size.width);
        // Each width gets new screen bounds, a fresh window and a cleared container, so the
        // details lay out from the new bounds rather than reuse an old layout.
        ui::Screen::setBounds(ui::Rect(0, 0, size.width, size.height));
        window->setRootViewController(nullptr);
        window->setVisible(false);
        window = std::make_shared<ui::Window>();
        container.reset();
        auto details = openDetails(ids[0]);
        // Converting to a nil view gives rects in window coordinates, so positions are compared
        // against the screen width.
        const auto inWindow = [](const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); };
        const ui::Rect button = inWindow(*details->footerButton());
        EXPECT_DOUBLE_EQ(button.midX(), size.width / 2) << "the join button centred";
        // The button keeps 40 on each side. For example, at width 320 it is 240 wide and centred
        // at 160.
        EXPECT_DOUBLE_EQ(button.width(), size.width - 80);
        EXPECT_DOUBLE_EQ(inWindow(*details->nameLabel()).maxX(), size.width - 20);
        for (const auto& part : {details->headerView(), details->footerView()}) {
            EXPECT_DOUBLE_EQ(inWindow(*part).width(), size.width);
            bool lineFound = false;
            for (const auto& sub : part->subviews()) {
                // A subview 0.5 high is taken as the separator line. Both the header and the
                // footer must have one spanning the full width.
                if (sub->height() == 0.5) {
                    lineFound = true;
                    EXPECT_DOUBLE_EQ(inWindow(*sub).minX(), 0);
                    EXPECT_DOUBLE_EQ(inWindow(*sub).maxX(), size.width) << "the line spans the screen";
                }
            }
            EXPECT_TRUE(lineFound);
        }
    }
}

TEST_F(PublicGroupsTest, AJoinedGroupHasADisabledButtonAndAnEmptySubjectShowsTheId)
{
    // The member belongs to this group, and its subject is empty. The name shows the id and the
    // join button is disabled as joined.
    auto group = groupOf("100002", {"10086"}, platform::ImGroupStylePublicOpenJoin, "");
    auto details = openDetails(group->groupId());
    EXPECT_EQ(details->nameLabel()->text(), group->groupId());
    EXPECT_TRUE(details->isJoined(details->group));
    EXPECT_FALSE(details->footerButton()->isEnabled());
    EXPECT_EQ(details->footerButton()->currentTitle(), "group.joined");
}

TEST_F(PublicGroupsTest, AnOpenGroupIsJoinedAtOnceAndTheScreenPops)
{
    const auto ids = publicGroups(1);
    auto list = openList();
    driver.tap("公开群1");
    finishAll();
    ASSERT_NE(top<PublicGroupDetailViewController>(), nullptr);
    // The first group is open, so joining needs no alert. The screen pops back to the list and the
    // group becomes the member's only one.
    driver.tap("group.join");
    finishAll();
    EXPECT_FALSE(driver.isAlertShown());
    EXPECT_EQ(top<PublicGroupListViewController>(), list);
    EXPECT_EQ(idsOf(ImClient::shared().myImGroups()), ids);
    EXPECT_TRUE(hints().empty());
}

TEST_F(PublicGroupsTest, AnApprovalGroupAsksForAMessageAndSendsEvenAnEmptyOne)
{
    std::shared_ptr<GroupListener> owner;
    // The owner's client listens, so the join applications reaching the owner can be read.
    otherClient("100002", &owner);
    const auto ids = publicGroups(2);
    auto details = openDetails(ids[1]);
    ASSERT_EQ(details->group->groupSetting().groupStyle, platform::ImGroupStylePublicJoinNeedApproval);

    driver.tap("group.join");
    driver.settle();
    ASSERT_TRUE(driver.isAlertShown());
    EXPECT_TRUE(driver.hasText("saySomething"));
    // Cancelling the alert sends no application.
    driver.tapAlertButton("取消");
    finishAll();
    EXPECT_TRUE(owner->applications.empty());

    driver.tap("group.join");
    driver.settle();
    // Confirming with the message left empty still sends an application, with an empty message.
    driver.tapAlertButton("确定");
    finishAll();
    ASSERT_TRUE(waitFor([&] { return !owner->applications.empty(); }));
    EXPECT_EQ(owner->applications, std::vector<std::string>{""});
    EXPECT_EQ(hints(), std::vector<std::string>{"group.sendApplyRepeat"});
    EXPECT_EQ(top<PublicGroupDetailViewController>(), details) << "the screen stays";
    // After applying, the screen stays and its button is not updated to reflect the application.
    EXPECT_TRUE(details->footerButton()->isEnabled()) << "the button is not refreshed";
    clearHints();

    // Again: the service's refusal is shown as it words it.
    driver.tap("group.join");
    driver.settle();
    // The alert's message field is found by its class name and typed into, so the second
    // application carries a text.
    driver.type(*driver.findByClassName("TextField"), "想加入");
    driver.tapAlertButton("确定");
    finishAll();
    ASSERT_TRUE(waitFor([&] { return owner->applications.size() == 2u; }));
    EXPECT_EQ(owner->applications.back(), "想加入");
}

TEST_F(PublicGroupsTest, FailuresLeaveAnInertButtonOrAHint)
{
    // A fetch that fails: an empty name and a button that does nothing.
    auto missing = openDetails("404");
    EXPECT_EQ(missing->group, nullptr);
    EXPECT_EQ(missing->nameLabel()->text(), "");
    EXPECT_TRUE(missing->footerButton()->isEnabled());
    EXPECT_EQ(missing->footerButton()->currentTitle(), "group.join");
    driver.tap("group.join");
    finishAll();
    EXPECT_FALSE(driver.isAlertShown());
    EXPECT_TRUE(hints().empty());
    EXPECT_EQ(top<PublicGroupDetailViewController>(), missing);

    // A join that fails: hinted, the screen and the button stay.
    const auto ids = publicGroups(1);
    auto details = openDetails(ids[0]);
    // The member goes offline after the details loaded, so only the join request fails.
    setOnline(false);
    driver.tap("group.join");
    finishAll();
    EXPECT_EQ(hints(), std::vector<std::string>{"group.join.fail"});
    EXPECT_EQ(top<PublicGroupDetailViewController>(), details);
    EXPECT_TRUE(details->footerButton()->isEnabled());
}

TEST_F(PublicGroupsTest, AnswersForScreensThatAreGoneAreIgnored)
{
    const auto ids = publicGroups(3);
    // Page answers are held, so the list's first page is still pending when it is popped.
    imService->holdPublicPages(true);
    auto root = std::make_shared<GroupListViewController>();
    showInTab(root);
    std::weak_ptr<PublicGroupListViewController> list;
    {
        auto screen = std::make_shared<PublicGroupListViewController>();
        list = screen;
        root->navigationController()->pushViewController(screen, false);
        driver.settle();
        settle();
        ASSERT_EQ(imService->heldPublicPageCount(), 1u);
        // The screen is popped inside the scope, so once the block ends the test holds only a weak
        // pointer to it.
        screen->navigationController()->popViewController(false);
    }
    driver.settle();
    // The pending page request must not keep the popped list alive.
    EXPECT_TRUE(list.expired());
    imService->holdPublicPages(false);
    // The held page answer is released after its screen is gone, and must be ignored.
    imService->releasePublicPages();

    // The details: popped before the fetch answers.
    std::weak_ptr<PublicGroupDetailViewController> gone;
    {
        auto details = std::make_shared<PublicGroupDetailViewController>(ids[0]);
        gone = details;
        root->navigationController()->pushViewController(details, false);
        driver.settle(0);
        // The details are popped right after the push settles, before its group fetch answers.
        // Once that answer arrives, no hint shows and the group list stays on top.
        details->navigationController()->popViewController(false);
    }
    finishAll();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(hints().empty());
    EXPECT_EQ(top<GroupListViewController>(), root);
}

}  // namespace
}  // namespace friends_testing
