// The album page: header, paging, the cells' reports, the publisher callback,
// the report sheet and the friend request over the instant-messaging service.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/text/Localized.h"
#include "foundation/account/TvTools.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/PopupAlert.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "profile/album/MineAlbumCell.h"
#include "profile/album/PostsViewController.h"
#include "profile/album/dataModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/profile/album/AlbumScreenTest.h"
#include "tests/support/Pixels.h"

using namespace album_testing;
using platform::Json;
using testing_support::CannedReply;

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Fixture helpers that read the page's right bar entry and drive the load-more footer.
class MinePhotoAlbumVCTest : public AlbumScreenTest {
protected:
    // Returns null when there is no right item, or when its custom view is not a button.
    static std::shared_ptr<ui::Button> rightButton(MinePhotoAlbumVC& page)
    {
        auto item = page.navigationItem().rightBarButtonItem();
        return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
    }
    // Returns an empty name when there is no button. The tests tell the own album from another
    // member's by this picture.
    static std::string rightPicture(MinePhotoAlbumVC& page)
    {
        auto button = rightButton(page);
        return button ? button->backgroundImageForState(ui::ControlStateNormal)->name() : "";
    }
    // Starting the footer's refresh sends the next-page request. settle(0) runs the start, and
    // finishRequests drains the reply.
    void loadMore(MinePhotoAlbumVC& page)
    {
        page.loadMoreFooter->startRefreshing();
        driver.settle(0);
        finishRequests();
    }
};

// Listener for the other member's client. It records each buddy request that arrives as a pair of
// sender and message.
class RequestListener : public platform::ImChatDelegate {
public:
    std::vector<std::pair<std::string, std::string>> requests;
    void onImBuddyRequest(const std::string& username, const std::string& message) override
    {
        requests.emplace_back(username, message);
    }
};

TEST_F(MinePhotoAlbumVCTest, TheOwnAlbumOffersThePublisherAndDeletionAndKeepsItsTitle)
{
    replyJson("friend/album/index", simplePage(1, 3));
    // The title given here is kept on the own album, while another member's album takes the
    // member's name instead.
    auto page = openAlbum(kOwnPomar, "我的相册");
    EXPECT_TRUE(page->isOwnAlbum());
    EXPECT_EQ(rightPicture(*page), "add.png");
    // The own album has no friend-request button.
    EXPECT_FALSE(page->addBtn);
    EXPECT_EQ(page->title(), "我的相册");
    ASSERT_FALSE(page->tableView->visibleCells().empty());
    for (const auto& shown : page->tableView->visibleCells()) {
        // Every visible cell holds its delete button as a direct subview.
        EXPECT_EQ(std::static_pointer_cast<MineAlbumCell>(shown)->deleteBtn->superview(), shown.get());
    }
    EXPECT_TRUE(driver.hasText("删除"));

    auto requests = requestsTo("friend/album/index");
    ASSERT_EQ(requests.size(), 1u);
    // The first load asks for page 1 with a page size of 20 for the album's member number.
    EXPECT_EQ(sent(requests[0]), (Params{{"page", "1"}, {"pageSize", "20"}, {"pomar", kOwnPomar}}));
    auto lookups = requestsTo("pomar/user/query");
    // The profile is looked up exactly once, by the hxKey derived from the member number.
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].parameter("hxKey"), TvTools::GetHxKey(kOwnPomar));
    EXPECT_EQ(page->nameLabel->text(), kOwnName);
    EXPECT_EQ(page->genderView->image()->name(), "girl");
    EXPECT_EQ(page->pomarLabel->text(), kOwnPomar);
    // Its entry pushes the post publisher.
    driver.tap(*rightButton(*page));
    driver.settle();
    EXPECT_TRUE(dynamic_cast<PostsViewController*>(driver.topScreen())) << driver.dump();
}

TEST_F(MinePhotoAlbumVCTest, AnotherMembersAlbumOffersTheReportAndAFriendRequestUntilBuddies)
{
    for (bool buddy : {false, true}) {
        SCOPED_TRACE(buddy);
        // The second pass first makes the members buddies over instant messaging. The viewer sends
        // a request, the other accepts, and the test waits until TvHttpTool sees them as buddies.
        if (buddy) {
            auto other = imClientOf(kOtherPomar);
            ASSERT_FALSE(platform::ImClient::shared().sendImBuddyRequest(TvTools::GetHxKey(kOtherPomar), "hi"));
            waitUntil([&] { return !other->acceptImBuddyRequest(TvTools::GetHxKey(kOwnPomar)); });
            waitUntil([] { return TvHttpTool::isMemberOfBuddiesWithhxKey(TvTools::GetHxKey(kOtherPomar)); });
        }
        replyJson("friend/album/index", simplePage(1, 2));
        auto page = openAlbum(kOtherPomar, "相册");
        EXPECT_FALSE(page->isOwnAlbum());
        EXPECT_EQ(rightPicture(*page), "navbar_more");
        // The add button and its text are there only while the two are not buddies. Another
        // member's album never shows "删除".
        EXPECT_EQ(bool(page->addBtn), !buddy);
        EXPECT_EQ(driver.hasText("加为好友"), !buddy);
        EXPECT_FALSE(driver.hasText("删除"));
        // The title becomes the member's name from the profile, not the "相册" given.
        EXPECT_EQ(page->title(), kOtherName);
        EXPECT_EQ(page->genderView->image()->name(), "boy");
    }
}

// The bar's entry, the publisher's on the own album and the report's on
// another member's, is seen on the bar: the pixels where it is drawn are not
// all the bar's ground.
TEST_F(MinePhotoAlbumVCTest, TheBarsEntryShowsOnTheBar)
{
    for (const std::string& pomar : {kOwnPomar, kOtherPomar}) {
        SCOPED_TRACE(pomar);
        replyJson("friend/album/index", simplePage(1, 1));
        auto page = openAlbum(pomar);
        auto button = rightButton(*page);
        ASSERT_TRUE(button);
        // The entry's rectangle is taken in window coordinates, so it can be found on the rendered
        // canvas.
        const ui::Rect entry = button->convertRectToView(button->bounds(), nullptr);
        ASSERT_GT(entry.width(), 10);
        platform::Canvas canvas(ui::Screen::bounds().size, 2);
        // Every visible window is drawn at scale 2, so the bar and its entry are drawn as they
        // would be on screen.
        ui::renderWindows(canvas, ui::Window::visibleWindows());
        // The bar's ground just left of the entry, at its height.
        const platform::Color ground = canvas.pixelAt({entry.minX() - 6, entry.midY()});
        // More than 20 pixels inside the entry must differ from that ground, or the entry counts
        // as invisible.
        EXPECT_GT(testing_support::pixelsApartFrom(canvas, entry, ground), 20)
            << "the entry (" << rightPicture(*page) << ") is lost in the bar's ground";
    }
}

TEST_F(MinePhotoAlbumVCTest, HeaderIsMeasuredAndPlacedAroundTheAvatar)
{
    struct Case {
        double width, height, avatarTop;
    };
    // On the 320-wide screens the avatar's top is fixed per height: 20 for 480, 40 for 568. At 375
    // by 667 it is centred in the header: (222.33 − 93.75) / 2 ≈ 64.29.
    const Case cases[] = {{320, 480, 20}, {320, 568, 40}, {375, 667, (667 / 3.0 - 375 / 4.0) / 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // The screen bounds are set before a fresh window is made, so the page is built at that
        // size.
        ui::Screen::setBounds(ui::Rect(0, 0, c.width, c.height));
        window = std::make_shared<ui::Window>();
        auto page = openAlbum(kOtherPomar);
        // The header is a third of the screen height. The avatar is a quarter of the width, round
        // at an eighth, and centred across.
        EXPECT_DOUBLE_EQ(page->headerView->height(), c.height / 3);
        const auto& avatar = *page->avatarView;
        EXPECT_DOUBLE_EQ(avatar.width(), c.width / 4);
        EXPECT_DOUBLE_EQ(avatar.top(), c.avatarTop);
        EXPECT_DOUBLE_EQ(avatar.centerX(), c.width / 2);
        EXPECT_DOUBLE_EQ(avatar.cornerRadius(), c.width / 8);
        // A short name is as wide as it is, centred under the avatar.
        const double nameWidth = page->nameLabel->sizeThatFits({0, 20}).width;
        EXPECT_NEAR(nameWidth, TvCaculateWidthOrHeight::getWidth(kOtherName, platform::Font::boldSystemFont(15), 20), 1);
        // The name sits 5 below the avatar, centred and 20 high. The 15-point gender picture sits
        // 5 to its right, raised 5 above its top.
        EXPECT_EQ(page->nameLabel->frame(),
                  ui::Rect(avatar.centerX() - nameWidth / 2, avatar.bottom() + 5, nameWidth, 20));
        EXPECT_EQ(page->genderView->frame(),
                  ui::Rect(page->nameLabel->right() + 5, page->nameLabel->top() - 5, 15, 15));
        // The small icon starts at the avatar's left, 10 below the name. The number label is
        // centred under the avatar at the icon's top.
        EXPECT_EQ(page->smallIconView->frame(), ui::Rect(avatar.left(), page->nameLabel->bottom() + 10, 20, 20));
        const double pomarWidth = TvCaculateWidthOrHeight::getWidth(kOtherPomar, platform::Font::systemFont(14), 20);
        EXPECT_EQ(page->pomarLabel->frame(),
                  ui::Rect(avatar.centerX() - pomarWidth / 2, page->smallIconView->top(), pomarWidth, 20));
        ASSERT_TRUE(page->addBtn);
        // The add button sits 20 right of the avatar, its top at the avatar's vertical centre, and
        // is 80 by 30.
        EXPECT_EQ(page->addBtn->frame(), ui::Rect(avatar.right() + 20, avatar.centerY(), 80, 30));
    }
}

// The page's view starts below the bar: the table is as tall as that view,
// so the last post's comment box scrolls fully into view at the end.
TEST_F(MinePhotoAlbumVCTest, TheLastPostScrollsFullyIntoViewAtTheEndOfTheAlbum)
{
    std::vector<PostShape> posts;
    for (int64_t id = 1; id <= 4; ++id) {
        PostShape shape;
        shape.id = id;
        shape.content = "周末去湖边走了走";
        // Posts 1 to 4 get 2, 3, 4 and 1 pictures, so the rows differ in height.
        shape.pictures = int(id % 4) + 1;
        shape.comments = {{kThirdPomar, "苏晴", "真好看"}};
        posts.push_back(shape);
    }
    const std::string firstPage = pageReply(posts);
    // Page 1 answers with the four posts and every other page with an empty list. Loads set off by
    // reaching the end therefore add nothing.
    server().handle("POST", "/a2a/friend/album/index", [firstPage](const testing_support::RecordedRequest& request) {
        return CannedReply::json(request.parameter("page") == "1" ? firstPage : pageReply({}));
    });
    for (const ui::Size size : {ui::Size(320, 568), ui::Size(375, 667), ui::Size(414, 736)}) {
        SCOPED_TRACE(size.width);
        ui::Screen::setBounds(ui::Rect(0, 0, size.width, size.height));
        window = std::make_shared<ui::Window>();
        auto page = openAlbum(kOtherPomar);
        auto& table = *page->tableView;
        // The page's view begins 64 points down, below the bar, and the table fills exactly that
        // view.
        EXPECT_EQ(page->view()->frame(), ui::Rect(0, 64, size.width, size.height - 64));
        EXPECT_EQ(table.frame(), page->view()->bounds());
        ASSERT_EQ(table.numberOfRowsInSection(0), 4);

        // To the end, as far as the table scrolls.
        for (int step = 0; step < 3; ++step) {
            table.setContentOffset(ui::Point(0, std::max(0.0, table.contentSize().height - table.height())));
            driver.settle();
            finishRequests();
        }
        auto last = std::dynamic_pointer_cast<MineAlbumCell>(table.cellForRowAtIndexPath(ui::IndexPath{0, 3}));
        ASSERT_TRUE(last) << driver.dump();
        // The comment box of the last post, in window coordinates, must lie between the bar's
        // bottom at 64 and the screen's bottom.
        const ui::Rect box = last->textView->convertRectToView(last->textView->bounds(), nullptr);
        EXPECT_LE(box.maxY(), size.height) << "the last post's comment box is on screen";
        EXPECT_GE(box.minY(), 64);
    }
}

// A long name is cut to fit: the header's name and gender picture stay on
// screen, centred under the avatar, and a comment line's name stays on its
// first row within the line.
TEST_F(MinePhotoAlbumVCTest, LongNamesAreCutToFitTheHeaderAndTheCommentLines)
{
    const std::string longName = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十AB";  // 32 characters
    // Every profile lookup answers with the long name and gender "1" for the album's member.
    server().handle("POST", "/a2a/pomar/user/query", [longName](const testing_support::RecordedRequest&) {
        Json record = {{"pomar", kOtherPomar},
                       {"userName", longName},
                       {"hxKey", TvTools::GetHxKey(kOtherPomar)},
                       {"gender", "1"},
                       {"userImg", ""}};
        return CannedReply::json(Json{{"success", 1}, {"code", 1}, {"data", record}}.dump());
    });
    PostShape shape;
    shape.id = 7;
    shape.content = "今天";
    shape.pictures = 1;
    // The first comment uses the long name and the second a short one, so both the cut and the
    // uncut cases are covered.
    shape.comments = {{kThirdPomar, longName, "很好"}, {kThirdPomar, "苏晴", "同意"}};
    replyJson("friend/album/index", pageReply({shape}));
    for (const ui::Size size : {ui::Size(320, 568), ui::Size(375, 667), ui::Size(414, 736)}) {
        SCOPED_TRACE(size.width);
        ui::Screen::setBounds(ui::Rect(0, 0, size.width, size.height));
        window = std::make_shared<ui::Window>();
        auto page = openAlbum(kOtherPomar);
        const auto& name = *page->nameLabel;
        EXPECT_EQ(name.text(), longName);
        // The header name stays on one line, starts on screen and stays centred under the avatar.
        // The gender picture stays to its right and on screen.
        EXPECT_EQ(name.numberOfLines(), 1);
        EXPECT_GE(name.left(), 0);
        EXPECT_NEAR(name.centerX(), page->avatarView->centerX(), 0.01);
        EXPECT_LE(page->genderView->right(), size.width) << "the gender picture stays on screen";
        EXPECT_GE(page->genderView->left(), name.right());

        auto cell = cellAt(*page, 0);
        ASSERT_TRUE(cell);
        // The cell is given the page's own row height and laid out again, as the table would.
        cell->setFrame(ui::Rect(0, 0, size.width, page->heightForRowAtIndexPath(*page->tableView, ui::IndexPath{0, 0})));
        cell->layoutIfNeeded();
        const auto lines = cell->commentBackView->subviews();
        ASSERT_EQ(lines.size(), 2u);
        // Each comment line is a label whose first subview is the name button.
        const auto& line = dynamic_cast<const ui::Label&>(*lines[0]);
        ASSERT_FALSE(line.subviews().empty());
        const auto& nameButton = *line.subviews().front();
        EXPECT_LE(nameButton.right(), line.width()) << "the name stays within its line";
        // The line shows the name as the button does: cut, on the first row, before ": ".
        const std::string shown = cell->commentArr[0]->shownName();
        EXPECT_NE(shown, longName);
        const auto* button = dynamic_cast<const ui::Button*>(&nameButton);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->currentTitle(), shown);
        EXPECT_EQ(ui::Driver::textOf(nameButton), longName) << "read out whole";
        EXPECT_NE(line.text().find(shown), std::string::npos);
        // The short name is left whole.
        EXPECT_EQ(cell->commentArr[1]->shownName(), "苏晴");
        // The row's height is measured from the same text the line shows.
        EXPECT_DOUBLE_EQ(line.height(), dataModel::commentTextHeight(line.text()));
    }
}

TEST_F(MinePhotoAlbumVCTest, AFailedProfileLookUpLeavesTheHeaderAsBuilt)
{
    server().handle("POST", "/a2a/pomar/user/query",
                    [](const testing_support::RecordedRequest&) { return CannedReply::dropped(); });
    replyJson("friend/album/index", simplePage(1, 1));
    auto page = openAlbum(kOtherPomar, "相册");
    // After the failed lookup friendData stays empty. The given title, the "me" avatar and the
    // empty name remain, and the posts still load.
    EXPECT_FALSE(page->friendData);
    EXPECT_EQ(page->title(), "相册");
    EXPECT_EQ(page->avatarView->image()->name(), "me");
    EXPECT_EQ(page->nameLabel->text(), "");
    EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 1);
    // Cells built meanwhile get an empty profile; a commenter's name still works.
    EXPECT_FALSE(cellAt(*page, 0)->friendData);
}

TEST_F(MinePhotoAlbumVCTest, PagesAppendAndAnEmptyPageIsAskedForAgain)
{
    replyJson("friend/album/index", simplePage(1, 20));
    auto page = openAlbum(kOtherPomar);
    EXPECT_EQ(page->dataSourceArr.size(), 20u);
    // After a full page of 20 the next page is 2 and the footer has stopped refreshing.
    EXPECT_EQ(page->pager.nextPage(), 2);
    EXPECT_FALSE(page->loadMoreFooter->isRefreshing());
    // Row height = 60 + 60·H/1280 + text + comments + pictures + 70. On a 568-high screen the
    // second term is 26.625.
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->tableView, ui::IndexPath{0, 0}),
                     60 + 60 * ui::Screen::bounds().height() / 1280 + page->dataSourceArr[0]->contentViewHeight() +
                         page->dataSourceArr[0]->commentViewHeight() + page->dataSourceArr[0]->photoViewHeight + 70);

    // A short page of 3 posts with ids 21 to 23 is appended to make 23, and the next page still
    // moves on, to 3.
    replyJson("friend/album/index", simplePage(21, 3));
    loadMore(*page);
    EXPECT_EQ(page->dataSourceArr.size(), 23u);
    EXPECT_EQ(page->pager.nextPage(), 3);

    // Empty pages, a null list and refusals change nothing; the same page is asked for again.
    struct Case {
        CannedReply reply;
        std::vector<std::string> hints;
    };
    // The replies are an empty list, null data, data that is not a list, a refusal, malformed JSON
    // and a dropped connection. Only the last three show a hint: the refusal shows the server's
    // text, the other two the network text.
    const Case cases[] = {
        {CannedReply::json(pageReply({})), {}},
        {CannedReply::json(R"({"success":1,"data":null})"), {}},
        {CannedReply::json(R"({"success":"1","data":{"id":4}})"), {}},
        {CannedReply::json(R"({"success":0,"message":"服务器忙"})"), {"服务器忙"}},
        {CannedReply::malformedJson(), {"网络错误"}},
        {CannedReply::dropped(), {"网络错误"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body);
        server().clearRequests();
        replyJson("friend/album/index", c.reply);
        loadMore(*page);
        auto requests = requestsTo("friend/album/index");
        ASSERT_EQ(requests.size(), 1u);
        // Each failed try asks for page 3 again, appends nothing and stops the footer.
        EXPECT_EQ(requests[0].parameter("page"), "3");
        EXPECT_EQ(page->dataSourceArr.size(), 23u);
        EXPECT_EQ(page->pager.nextPage(), 3);
        EXPECT_FALSE(page->loadMoreFooter->isRefreshing());
        EXPECT_EQ(hints(), c.hints);
        clearHints();
    }
}

TEST_F(MinePhotoAlbumVCTest, AFiftyThousandPostReplyOpensAndScrollsMeasuringOnlyTheRowsOnScreen)
{
    // 50,000 posts with texts of their own, every third of the first ones with two comments.
    std::string body = R"({"success":1,"code":1,"message":"","data":[)";
    // 2 << 20 reserves 2 MiB up front for the long body.
    body.reserve(2u << 20);
    for (int i = 1; i <= 50000; ++i) {
        const std::string n = std::to_string(i);
        body += (i > 1 ? R"(,{"id":)" : R"({"id":)");
        body += n + R"(,"content":"第)" + n + R"(条：周末去骑车")";
        // Only multiples of 3 below 2000 get two comments, so the heavier rows all fall among the
        // first records.
        if (i % 3 == 0 && i < 2000) {
            body += R"(,"comment":[{"userName":"苏晴","message":"好美)" + n + R"("},{"userName":"林","message":"带上我"}])";
        }
        body += "}";
    }
    body += "]}";
    replyJson("friend/album/index", body);
    std::vector<std::string> lines;
    // Log lines are captured only while the page opens. The previous sink is put back afterwards.
    auto previous = platform::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    auto page = openAlbum(kOtherPomar);
    platform::setLogSink(previous);

    // The list is cut to kMaxListRecords. The first records are kept in order, ending at id 1000.
    ASSERT_EQ(page->dataSourceArr.size(), TvHttpTool::kMaxListRecords);
    EXPECT_EQ(page->dataSourceArr.back()->Id, 1000);
    // The index request shows up in exactly one log line, so the log does not repeat it for every
    // record.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("friend/album/index") != std::string::npos; }),
              1);
    // Counts the posts whose heights have been measured so far.
    auto measured = [&page] {
        return size_t(std::count_if(page->dataSourceArr.begin(), page->dataSourceArr.end(),
                                    [](const dataModelPtr& post) { return post->heightsMeasured(); }));
    };
    // Opening measures the rows on the screen (and the one that comes next into view), no more.
    auto& table = *page->tableView;
    // Opening measures at most the visible rows plus one, and at least one row.
    EXPECT_LE(measured(), table.indexPathsForVisibleRows().size() + 1);
    EXPECT_GE(measured(), 1u);

    // Scrolling a screen at a time measures at most a screen of rows each step.
    size_t before = measured();
    for (int step = 0; step < 40; ++step) {
        // Each step scrolls down one screen height and may measure at most a screen's worth of new
        // rows plus one.
        table.setContentOffset({0, table.contentOffset().y + table.bounds().height()});
        table.layoutIfNeeded();
        const size_t now = measured();
        ASSERT_LE(now - before, table.indexPathsForVisibleRows().size() + 1) << "step " << step;
        before = now;
    }
    // A jump to the last post measures the rows around it only; they show at their real heights.
    table.scrollToRowAtIndexPath({0, 999}, ui::TableViewScrollPosition::Bottom, false);
    table.layoutIfNeeded();
    EXPECT_LE(measured() - before, 2 * table.indexPathsForVisibleRows().size() + 2);
    EXPECT_TRUE(page->dataSourceArr.back()->heightsMeasured());
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 999}).height(),
                     MinePhotoAlbumVC::rowHeight(*page->dataSourceArr.back()));
    EXPECT_LT(measured(), 300u);
}

TEST_F(MinePhotoAlbumVCTest, TheFirstLoadShowsProgressUntilTheReplyComes)
{
    // The reply is held, so the progress text stays on screen until it is released.
    replyJson("friend/album/index", CannedReply::json(simplePage(1, 2)).heldBack());
    // The page is put on screen by hand rather than through openAlbum, so nothing waits for the
    // first load to finish.
    auto page = std::make_shared<MinePhotoAlbumVC>();
    page->setPomarString(kOtherPomar);
    window->makeKeyAndVisible();
    window->setRootViewController(NqNavigationController::create(page));
    driver.settle(0);
    EXPECT_TRUE(driver.hasText("正在加载..."));
    server().releaseHeld();
    finishRequests();
    EXPECT_FALSE(driver.hasText("正在加载..."));
    EXPECT_EQ(page->dataSourceArr.size(), 2u);
}

TEST_F(MinePhotoAlbumVCTest, CellReportsReachTheirPostAfterADeletionAbove)
{
    replyJson("friend/album/index", simplePage(1, 4));
    auto page = openAlbum(kOwnPomar);
    // Cells built for rows 0, 2 and 3 before anything moves.
    auto first = cellAt(*page, 0);
    auto third = cellAt(*page, 2);
    auto fourth = cellAt(*page, 3);
    EXPECT_EQ(third->row, 2);

    replyJson("friend/album/del", R"({"success":1,"message":"删除成功"})");
    // Button index 1 of the alert handler confirms the deletion, here of post 1, leaving posts 2,
    // 3 and 4.
    first->alertViewClickedButtonAtIndex(*ui::AlertView::create("", "", {}, std::nullopt), 1);
    finishRequests();
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{2, 3, 4}));

    // The old row 2 now holds post 4; the reports go to posts 3 and 4 all the same.
    replyJson("friend/album/star", R"({"success":1,"message":"点赞成功"})");
    // The cell built for the old row 2 holds post 3. Its like must reach post 3, now at index 1,
    // not whatever post sits in row 2.
    third->starBtnClick();
    finishRequests();
    replyJson("friend/album/publish", R"({"success":1})");
    fourth->textView->setText("在哪里");
    // Passing a line break through the text delegate works like pressing the send key. The comment
    // must land on post 4, now at index 2.
    fourth->shouldChangeTextInRange(*fourth->textView, {0, 0}, "\n");
    finishRequests();
    ASSERT_EQ(page->dataSourceArr.size(), 3u);
    EXPECT_TRUE(page->dataSourceArr[1]->hasStar);
    EXPECT_EQ(page->dataSourceArr[1]->star, 1);
    EXPECT_FALSE(page->dataSourceArr[2]->hasStar);
    ASSERT_EQ(page->dataSourceArr[2]->comment.size(), 1u);
    EXPECT_EQ(page->dataSourceArr[2]->comment[0]->message, "在哪里");
    // Post 2 is untouched by both reports.
    EXPECT_TRUE(page->dataSourceArr[0]->comment.empty());

    // A post deleted twice, or gone from the list, is left alone.
    fourth->alertViewClickedButtonAtIndex(*ui::AlertView::create("", "", {}, std::nullopt), 1);
    finishRequests();
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{2, 3}));
    fourth->alertViewClickedButtonAtIndex(*ui::AlertView::create("", "", {}, std::nullopt), 1);
    fourth->starBtnClick();
    finishRequests();
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{2, 3}));
    // Post 2 still has 0 stars and post 3 keeps the single star it got.
    EXPECT_EQ(page->dataSourceArr[0]->star, 0);
    EXPECT_EQ(page->dataSourceArr[1]->star, 1);
}

TEST_F(MinePhotoAlbumVCTest, CellsAreBuiltPerDisplayedRowAndReleasedOffScreen)
{
    replyJson("friend/album/index", simplePage(1, 20));
    auto page = openAlbum(kOtherPomar);
    replyJson("friend/album/index", simplePage(21, 20));
    loadMore(*page);
    ASSERT_EQ(page->dataSourceArr.size(), 40u);

    // Weak pointers record the cells without keeping them alive.
    std::vector<std::weak_ptr<ui::TableViewCell>> seen;
    size_t mostVisible = 0;
    size_t mostAlive = 0;
    const double end = page->tableView->maxContentOffset().y;
    // The table scrolls in steps of 200 points, the last step clamped to the end, and stops once
    // the end is reached.
    for (double y = 0;; y += 200) {
        page->tableView->setContentOffset({0, std::min(y, end)});
        page->tableView->layoutIfNeeded();
        const auto visible = page->tableView->visibleCells();
        mostVisible = std::max(mostVisible, visible.size());
        for (const auto& cell : visible) {
            if (std::none_of(seen.begin(), seen.end(), [&](const auto& w) { return w.lock() == cell; })) {
                seen.push_back(cell);
            }
        }
        const auto alive = size_t(std::count_if(seen.begin(), seen.end(), [](const auto& w) { return !w.expired(); }));
        mostAlive = std::max(mostAlive, alive);
        if (y >= end) {
            break;
        }
    }
    // Every row got a cell of its own, and the cells that left were let go.
    EXPECT_GE(seen.size(), 40u);
    EXPECT_LE(mostAlive, mostVisible + 2);
    EXPECT_EQ(page->tableView->dequeueReusableCell(MinePhotoAlbumVC::kCellIdentifier), nullptr);
}

TEST_F(MinePhotoAlbumVCTest, ThePublisherCallbackReloadsTheFirstPage)
{
    replyJson("friend/album/index", simplePage(1, 20));
    auto page = openAlbum(kOwnPomar);
    // The table is scrolled away first, so the offset the reload sets can be seen.
    page->tableView->setContentOffset({0, 900});
    driver.settle();

    // NO changes nothing.
    server().clearRequests();
    // NO sends no request at all.
    page->publisherDidFinish(false);
    finishRequests();
    EXPECT_TRUE(requestsTo("friend/album/index").empty());

    // An empty first page keeps the rows; a page with posts replaces them.
    replyJson("friend/album/index", pageReply({}));
    // YES with an empty first page sends one request for page 1 and keeps the 20 rows. It sets
    // isRefrsh and moves the offset to the header's height.
    page->publisherDidFinish(true);
    finishRequests();
    ASSERT_EQ(requestsTo("friend/album/index").size(), 1u);
    EXPECT_EQ(requestsTo("friend/album/index")[0].parameter("page"), "1");
    EXPECT_EQ(page->dataSourceArr.size(), 20u);
    EXPECT_TRUE(page->isRefrsh);
    EXPECT_DOUBLE_EQ(page->tableView->contentOffset().y, page->headerView->height());

    // YES with posts replaces the rows with ids 100 and 101 and resets the next page to 2.
    replyJson("friend/album/index", simplePage(100, 2));
    page->publisherDidFinish(true);
    finishRequests();
    EXPECT_EQ(ids(*page), (std::vector<int64_t>{100, 101}));
    EXPECT_EQ(page->pager.nextPage(), 2);
}

TEST_F(MinePhotoAlbumVCTest, TheReportSheetSendsTheReasonWithTheAlbumsMember)
{
    struct Case {
        CannedReply reply;
        bool alert;
        std::vector<std::string> hints;
    };
    // Success shows the submitted alert and no hint. A refusal shows the server's text, and a
    // dropped connection shows the network text.
    const Case cases[] = {
        {CannedReply::json(R"({"success":1,"message":""})"), true, {}},
        {CannedReply::json(R"({"success":0,"message":"请勿重复举报"})"), false, {"请勿重复举报"}},
        {CannedReply::dropped(), false, {"网络错误"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        server().clearRequests();
        replyJson("complaint/complain", c.reply);
        auto page = openAlbum(kOtherPomar);
        driver.tap(*rightButton(*page));
        driver.settle();
        auto sheet = driver.findOf<ui::PopupSheet>();
        ASSERT_TRUE(sheet);
        // The sheet shows its title, four reasons in this order, and a cancel choice.
        EXPECT_TRUE(driver.hasText("举报(请选择举报原因)"));
        std::vector<std::string> titles;
        for (const auto& choice : sheet->choices()) {
            titles.push_back(choice.title);
        }
        EXPECT_EQ(titles, (std::vector<std::string>{"色情低俗", "政治敏感", "广告骚扰", "垃圾信息"}));
        EXPECT_TRUE(driver.hasText("取消"));
        driver.tap("广告骚扰");
        finishRequests();
        auto requests = requestsTo("complaint/complain");
        ASSERT_EQ(requests.size(), 1u);
        // The report carries the chosen reason's title, the type "album" and the member number of
        // the album shown.
        EXPECT_EQ(sent(requests[0]),
                  (Params{{"content", "广告骚扰"}, {"complainType", "album"}, {"pomar", kOtherPomar}}));
        EXPECT_FALSE(driver.hasText("正在举报..."));
        EXPECT_EQ(bool(driver.findOf<ui::PopupAlert>()), c.alert);
        if (c.alert) {
            EXPECT_TRUE(driver.hasText("你的举报已提交审核,我们会尽快处理,感谢你的支持"));
            // The alert is closed with "好的" before the hints are checked.
            driver.tapAlertButton("好的");
            driver.settle();
        }
        EXPECT_EQ(hints(), c.hints);
        clearHints();
    }
}

// Tests for the friend request, with the other member's client listening so the requests it
// receives can be read.
class AddFriendTest : public MinePhotoAlbumVCTest {
protected:
    void SetUp() override
    {
        MinePhotoAlbumVCTest::SetUp();
        other = imClientOf(kOtherPomar);
        listener = std::make_shared<RequestListener>();
        other->addImListener(listener);
    }
    std::shared_ptr<platform::ImClient> other;
    std::shared_ptr<RequestListener> listener;
};

TEST_F(AddFriendTest, TheMessageGoesWithTheRequestOrTheInvitationInstead)
{
    struct Case {
        std::string typed;
        std::string sent;
    };
    // A typed message is sent after the "附加消息：" prefix. With nothing typed, the localized
    // invitation filled with the album member's name is sent instead.
    const Case cases[] = {
        {"你好，我是小月", "附加消息：你好，我是小月"},
        {"", formatWithText(Localized("friend.somebodyInvite"), kOtherName)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        listener->requests.clear();
        auto page = openAlbum(kOtherPomar);
        driver.tap("加为好友");
        driver.settle();
        ASSERT_TRUE(driver.hasText(Localized("saySomething")));
        if (!c.typed.empty()) {
            driver.type(*driver.findOf<ui::TextField>(), c.typed);
        }
        driver.tapAlertButton(Localized("ok"));
        // The test waits until the other client receives the request, which must come from the
        // viewer's hxKey. The success hint is shown and the apply dialog is gone.
        waitUntil([&] { return !listener->requests.empty(); });
        EXPECT_EQ(listener->requests[0].first, TvTools::GetHxKey(kOwnPomar));
        EXPECT_EQ(listener->requests[0].second, c.sent);
        EXPECT_EQ(hints(), std::vector<std::string>{Localized("friend.sendApplySuccess")});
        EXPECT_FALSE(driver.hasText(Localized("friend.sendApply")));
        clearHints();
        // A request now waits. A waiting entry is on the buddy list, so the buddy
        // test answers first, as it does once the member accepted.
        for (bool accepted : {false, true}) {
            SCOPED_TRACE(accepted);
            if (accepted) {
                ASSERT_FALSE(other->acceptImBuddyRequest(TvTools::GetHxKey(kOwnPomar)));
                waitUntil([] {
                    for (const auto& buddy : platform::ImClient::shared().imBuddies()) {
                        if (buddy->followState == platform::ImFollowStateFollowedBoth) {
                            return true;
                        }
                    }
                    return false;
                });
            }
            driver.tap("加为好友");
            driver.settle();
            EXPECT_TRUE(driver.hasText(formatWithText(Localized("friend.repeat"), kOtherName)));
            driver.tapAlertButton(Localized("ok"));
            driver.settle();
        }
        // The buddy is removed, and the test waits until TvHttpTool no longer lists them, so the
        // next case starts as strangers.
        ASSERT_FALSE(platform::ImClient::shared().removeImBuddy(TvTools::GetHxKey(kOtherPomar), true));
        waitUntil([] { return !TvHttpTool::isMemberOfBuddiesWithhxKey(TvTools::GetHxKey(kOtherPomar)); });
    }
}

TEST_F(AddFriendTest, CancellingNoProfileAndAnErrorOfTheClient)
{
    auto page = openAlbum(kOtherPomar);
    driver.tap("加为好友");
    driver.settle();
    // Cancelling the dialog sends nothing.
    driver.tapAlertButton(Localized("cancel"));
    driver.settle();

    // Without the profile there is no account to ask.
    page->friendData.reset();
    driver.tap("加为好友");
    driver.settle();
    driver.tapAlertButton(Localized("ok"));
    driver.settle();
    EXPECT_TRUE(hints().empty());

    // The client logged out: the request fails with its hint.
    page->friendData = std::make_shared<FriendData>();
    page->friendData->hxKey = TvTools::GetHxKey(kOtherPomar);
    page->friendData->userName = kOtherName;
    bool loggedOut = false;
    platform::ImClient::shared().logoutImAccount(false, [&](const platform::ImErrorOpt&) { loggedOut = true; });
    waitUntil([&] { return loggedOut; });
    driver.tap("加为好友");
    driver.settle();
    driver.tapAlertButton(Localized("ok"));
    driver.settle();
    // With the client logged out, the request fails with the fail hint, and no request reaches the
    // other member.
    EXPECT_EQ(hints(), std::vector<std::string>{Localized("friend.sendApplyFail")});
    driver.settle();
    EXPECT_TRUE(listener->requests.empty());
}

}  // namespace
