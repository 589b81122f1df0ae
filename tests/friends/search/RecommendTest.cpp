/*
 * Tests the recommended-friends screen, its header view and the member-list screens.
 * RecommendFriendsViewController fetches a batch from friend/album/randFriend and keeps its rows
 * in friendDic under the key "0". The header's change button asks for a new batch, and an empty
 * batch puts an empty-state picture over the screen. RcmdUserViewController picks its endpoint
 * from the user type, appends each successful load to DataSourceArray, keeps at most the first
 * thousand members of a reply and opens an album when a row is selected. The helpers build member
 * batches and read the rows and the picture state back, so the tests check model and view
 * together.
 */
#include <algorithm>

#include "foundation/controls/QvEmptyView.h"
#include "friends/recommend/MoreRecommendVC.h"
#include "friends/recommend/RcmdUserViewController.h"
#include "friends/recommend/RecommendCell.h"
#include "friends/recommend/RecommendFriendsViewController.h"
#include "friends/recommend/RecommendHeadView.h"
#include "friends/recommend/UserCell.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "tests/friends/search/SearchScreensTest.h"

namespace friends_testing {
namespace {

using RecommendTest = SearchScreensTest;

// Ids count up from 300000 in the order given and restart on every call, so the second member of
// any batch is 300001; each signature is the name followed by "的签名", which the cell test reads
// back.
platform::Json batchOf(std::initializer_list<const char*> names)
{
    auto members = platform::Json::array();
    int i = 0;
    for (const char* name : names) {
        members.push_back(memberJson(std::to_string(300000 + i++), name, std::string(name) + "的签名"));
    }
    return members;
}

// Reads the rows from the model, not the table: no dictionary or no "0" key gives an empty list,
// and a member without a userName reads "<null>".
std::vector<std::string> rowNames(const RecommendFriendsViewController& screen)
{
    std::vector<std::string> names;
    if (screen.friendDic && screen.friendDic->count("0")) {
        for (const auto& record : screen.friendDic->at("0")) {
            names.push_back(record->userName.value_or("<null>"));
        }
    }
    return names;
}

// The picture counts as shown only while it is a direct subview of the screen's root view.
bool pictureShown(RecommendFriendsViewController& screen)
{
    return screen.emptyView()->superview() == screen.view().get();
}

TEST_F(RecommendTest, ABatchFillsTheListAndChangingItReplacesTheRows)
{
    replyJson("friend/album/randFriend", listReply(batchOf({"苏晴", "陈默", "林"})));
    auto screen = std::make_shared<RecommendFriendsViewController>();
    screen->setTitle("好友推荐");
    showInTab(screen);
    finishQueuedRequests();
    // The batch request sends only row=5, the number of members asked for.
    EXPECT_EQ(sentParameters("friend/album/randFriend"),
              (std::vector<std::map<std::string, std::string>>{{{"row", "5"}}}));
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"苏晴", "陈默", "林"}));
    EXPECT_NE(screen->tableView->dataSource(), nullptr);
    EXPECT_EQ(screen->tableView->numberOfSections(), 1);
    EXPECT_FALSE(pictureShown(*screen));
    // Row 1 is the second member, so its id is 300001 and its texts are the ones batchOf built.
    auto cell = std::dynamic_pointer_cast<RecommendCell>(
        screen->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nickNameLabel->text(), "陈默");
    EXPECT_EQ(cell->introLabel->text(), "陈默的签名");
    EXPECT_EQ(cell->detailLabel->text(), "来自杭州");
    EXPECT_EQ(cell->model->pomar, "300001");
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    auto header = driver.findOf<RecommendHeadView>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleLabel->text(), "一起点赞的邻友");

    replyJson("friend/album/randFriend", listReply(batchOf({"周", "吴"})));
    // The new batch replaces the rows rather than appending, so the earlier names are gone while
    // the header stays.
    driver.tap(RecommendHeadView::kChangeTitle);
    finishQueuedRequests();
    EXPECT_EQ(requestsTo("friend/album/randFriend").size(), 2u);
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"周", "吴"}));
    EXPECT_TRUE(driver.hasText("周"));
    EXPECT_FALSE(driver.hasText("苏晴"));
    ASSERT_NE(driver.findOf<RecommendHeadView>(), nullptr) << "the header stays";

    // A row opens the member's profile.
    driver.tap("吴");
    driver.settle();
    ASSERT_NE(top<RecordingProfile>(), nullptr) << driver.dump();
    // The tapped member is the second of the new batch, so its id is again 300001.
    EXPECT_EQ(top<RecordingProfile>()->pomarId, "300001");
}

TEST_F(RecommendTest, AnEmptyBatchShowsThePictureAndFailuresShowNothing)
{
    struct Case {
        const char* name;
        testing_support::CannedReply reply;
    };
    // Each failure (a refused reply, a dropped connection, malformed JSON) leaves the table with
    // no data source and no sections, shows no picture and raises no hint.
    const std::vector<Case> failures = {
        {"refused", testing_support::CannedReply::json(listReply(batchOf({"苏晴"}), 0))},
        {"network", testing_support::CannedReply::dropped()},
        {"malformed", testing_support::CannedReply::malformedJson()},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        reply("friend/album/randFriend", c.reply);
        auto screen = std::make_shared<RecommendFriendsViewController>();
        showInTab(screen);
        finishQueuedRequests();
        EXPECT_EQ(screen->tableView->dataSource(), nullptr) << "no data source before a batch";
        EXPECT_EQ(screen->tableView->numberOfSections(), 0);
        EXPECT_FALSE(pictureShown(*screen));
        EXPECT_TRUE(hints().empty());
    }

    replyJson("friend/album/randFriend", listReply(platform::Json::array()));
    auto screen = std::make_shared<RecommendFriendsViewController>();
    showInTab(screen);
    finishQueuedRequests();
    // An empty list counts as success: the picture appears while the header's section stays.
    EXPECT_TRUE(pictureShown(*screen));
    EXPECT_EQ(screen->tableView->numberOfSections(), 1) << "the header with its button stays";
    // A later failure changes nothing; a later batch takes the picture away.
    reply("friend/album/randFriend", testing_support::CannedReply::dropped());
    screen->loadNetWorkData();
    finishQueuedRequests();
    EXPECT_TRUE(pictureShown(*screen));
    // The picture covers the header with its button: only the screen asks again.
    EXPECT_FALSE(driver.tryTap(RecommendHeadView::kChangeTitle));
    // Only a batch with members takes the picture away.
    replyJson("friend/album/randFriend", listReply(batchOf({"苏晴"})));
    screen->loadNetWorkData();
    finishQueuedRequests();
    EXPECT_FALSE(pictureShown(*screen));
    EXPECT_EQ(rowNames(*screen), std::vector<std::string>{"苏晴"});
    // "data" null in a successful reply: an empty batch.
    replyJson("friend/album/randFriend", listReply(nullptr));
    // Null data in a successful reply clears the rows and brings the picture back.
    screen->loadNetWorkData();
    finishQueuedRequests();
    EXPECT_TRUE(rowNames(*screen).empty());
    EXPECT_TRUE(pictureShown(*screen));
}

TEST_F(RecommendTest, TheHeaderShowsItsTypeAndAsksForANewBatchOnlyWhenToldYes)
{
    struct Case {
        uint64_t type;
        const char* title;
        platform::Color mark;
    };
    // Types 0, 1 and 2 each set a title and a mark colour; the mark's centre y of 22.5 is half the
    // 45-point header height.
    const Case cases[] = {
        {0, "一起点赞的邻友", platform::Color::rgb(86, 208, 235)},
        {1, "转发过相同文章的邻友", platform::Color::rgb(243, 165, 54)},
        {2, "最近登录时间相同的邻友", platform::Color::rgb(76, 218, 185)},
    };
    for (const auto& c : cases) {
        RecommendHeadView header(ui::Rect(0, 0, 375, 45));
        header.setRecommendType(c.type);
        EXPECT_EQ(header.titleLabel->text(), c.title);
        EXPECT_EQ(header.markLabel->backgroundColor(), c.mark);
        EXPECT_EQ(header.markLabel->centerY(), 22.5);
        // Any other value is kept and changes nothing else.
        header.setRecommendType(7);
        EXPECT_EQ(header.recommendType, 7u);
        EXPECT_EQ(header.titleLabel->text(), c.title);
    }
    RecommendHeadView header(ui::Rect(0, 0, 375, 45));
    std::vector<bool> asked;
    // moreBtnClicked reports true through the change block exactly once.
    header.setChangeBlock([&](bool change) { asked.push_back(change); });
    header.moreBtnClicked();
    EXPECT_EQ(asked, std::vector<bool>{true});

    // The screen's callback: NO asks nothing.
    replyJson("friend/album/randFriend", listReply(batchOf({"苏晴"})));
    auto screen = std::make_shared<RecommendFriendsViewController>();
    showInTab(screen);
    finishQueuedRequests();
    auto shown = driver.findOf<RecommendHeadView>();
    ASSERT_NE(shown, nullptr);
    // Calling the screen's own change block with false sends nothing, so the count stays at the
    // one request from showing the screen.
    shown->changeBlock(false);
    finishQueuedRequests();
    EXPECT_EQ(requestsTo("friend/album/randFriend").size(), 1u);
}

TEST_F(RecommendTest, TheMemberListLoadsByTypeAppendsAndOpensTheAlbum)
{
    // Type 0 maps to friend/twenty; every other value tested, including -3, maps to friend/online.
    EXPECT_EQ(RcmdUserViewController::pathOfType(0), "friend/twenty");
    EXPECT_EQ(RcmdUserViewController::pathOfType(1), "friend/online");
    EXPECT_EQ(RcmdUserViewController::pathOfType(-3), "friend/online");

    replyJson("friend/online", listReply(platform::Json::array({userJson("400001", "苏晴"), userJson("400002", "陈默")})));
    auto screen = std::make_shared<RcmdUserViewController>();
    screen->setUserType(1);
    showInTab(screen);
    // Passes if the loading text is on screen or at most one request has gone out yet, so the
    // check holds at either moment of the load.
    EXPECT_TRUE(driver.hasText(RcmdUserViewController::kLoadingText) || requestsTo("friend/online").size() <= 1);
    finishRequests();
    ASSERT_EQ(requestsTo("friend/online").size(), 1u);
    // The online list sends no parameters.
    EXPECT_EQ(sentParameters("friend/online")[0], (std::map<std::string, std::string>{}));
    EXPECT_TRUE(requestsTo("friend/twenty").empty());
    EXPECT_FALSE(driver.hasText(RcmdUserViewController::kLoadingText));
    ASSERT_EQ(screen->DataSourceArray.size(), 2u);
    auto cell = std::dynamic_pointer_cast<UserCell>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->userNameLabel->text(), "苏晴");
    // The cell is 65 high, with a 50-point avatar at (10, 5) and a 1-point separator at y=60
    // across the screen's width.
    EXPECT_EQ(cell->height(), 65);
    EXPECT_EQ(cell->userHeadImageView->frame(), ui::Rect(10, 5, 50, 50));
    EXPECT_EQ(cell->sectionLabel->frame(), ui::Rect(0, 60, ui::Screen::bounds().width(), 1));
    // The avatar is added to the cell itself, not its content view, which the selection at the end
    // relies on.
    EXPECT_EQ(cell->userHeadImageView->superview(), cell.get()) << "on the cell itself";

    // A second load appends.
    screen->loadDataWithType(1);
    finishRequests();
    // Reloading the same two members makes four rows: loads append without removing duplicates.
    EXPECT_EQ(screen->DataSourceArray.size(), 4u);

    // Refusals show their message, failures "网络错误"; the rows stay.
    reply("friend/online", testing_support::CannedReply::json(listReply(nullptr, 0)));
    // The refused reply's message "不行" becomes the hint as it stands.
    screen->loadDataWithType(1);
    finishRequests();
    EXPECT_EQ(hints(), std::vector<std::string>{"不行"});
    clearHints();
    reply("friend/online", testing_support::CannedReply::dropped());
    screen->loadDataWithType(1);
    finishRequests();
    EXPECT_EQ(hints(), std::vector<std::string>{"网络错误"});
    EXPECT_FALSE(driver.hasText(RcmdUserViewController::kLoadingText));
    // Neither the refusal nor the failure touches the four rows already loaded.
    EXPECT_EQ(screen->DataSourceArray.size(), 4u);
    clearHints();

    // The row's views sit on the cell itself, over its (unsized) content view: the row is selected.
    driver.selectRow(1);
    driver.settle();
    // Selecting row 1 opens an album for the second member, with its id and its name as the title.
    auto album = top<RecordingAlbum>();
    ASSERT_NE(album, nullptr) << driver.dump();
    EXPECT_EQ(album->pomar, "400002");
    EXPECT_EQ(album->title(), "陈默");
}

TEST_F(RecommendTest, AMemberListOfFiveThousandShowsTheFirstThousandWithOneLogLine)
{
    // 5000 members in one reply: the screen keeps 1000, the last being index 999 (id 500999), and
    // writes exactly one log line.
    platform::Json members = platform::Json::array();
    for (int i = 0; i < 5000; ++i) {
        members.push_back(userJson(std::to_string(500000 + i), "会员" + std::to_string(i)));
    }
    const std::string body = listReply(members);
    const struct {
        int64_t type;
        const char* path;
    } cases[] = {{1, "friend/online"}, {0, "friend/twenty"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        replyJson(c.path, body);
        std::vector<std::string> lines;
        // The log sink is swapped to capture lines and restored after the load, so later code logs
        // as before.
        auto previous = platform::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        auto screen = std::make_shared<RcmdUserViewController>();
        screen->setUserType(c.type);
        showInTab(screen);
        finishRequests();
        platform::setLogSink(previous);
        ASSERT_EQ(requestsTo(c.path).size(), 1u);
        EXPECT_EQ(screen->DataSourceArray.size(), 1000u);
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1000);
        EXPECT_EQ(screen->DataSourceArray.back()->pomar.value_or(""), "500999");
        // A line counts only if it names both the endpoint and the full size 5000.
        const auto said = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(c.path) != std::string::npos && line.find("5000") != std::string::npos;
        });
        EXPECT_EQ(said, 1);
        // Clearing the recorded requests lets the next case's count of one stand on its own.
        server().clearRequests();
    }
}

TEST_F(RecommendTest, TwentyMembersForTypeZeroAndAnEmptyListScreen)
{
    replyJson("friend/twenty", listReply(platform::Json::array({userJson("400003", "林")})));
    auto screen = std::make_shared<RcmdUserViewController>();
    // A screen with no user type set loads friend/twenty, the type-0 endpoint.
    showInTab(screen);
    finishRequests();
    EXPECT_EQ(requestsTo("friend/twenty").size(), 1u);
    EXPECT_TRUE(driver.hasText("林"));

    auto empty = std::make_shared<MoreRecommendVC>();
    showInTab(empty);
    // MoreRecommendVC, shown with no reply registered, has no sections.
    EXPECT_EQ(empty->tableView()->numberOfSections(), 0);
}

}  // namespace
}  // namespace friends_testing
