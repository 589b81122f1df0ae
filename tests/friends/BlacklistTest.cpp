/*
 * Tests the blacklist screen and the prompt that covers a blacklisted member's profile. The
 * fixture blocks three IM keys as the logged-in member. It follows one of them, so that profile
 * comes from the cache, and answers user queries with a profile only for the second, leaving the
 * third unknown. HeldImBridge keeps each unblock's completion in pending, so tests can answer in
 * any order or with an error. The screen and the prompt change only when those callbacks run.
 */
#include "foundation/account/TvTools.h"
#include "friends/blacklist/BlackListCell.h"
#include "friends/blacklist/BlacklistTableViewController.h"
#include "friends/blacklist/PromptBlackListView.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"
#include "tests/friends/FriendsTest.h"

namespace friends_testing {
namespace {

class BlacklistTest : public FriendsTest {
protected:
    void SetUp() override
    {
        FriendsTest::SetUp();
        // The keys come from GetHxKey, so they match the hxKey the screen sends in its user
        // queries.
        followed = TvTools::GetHxKey("100003");
        looked = TvTools::GetHxKey("100004");
        unknown = TvTools::GetHxKey("999999");
        const std::string me = TvTools::GetHxKey(kMe);
        for (const auto& name : {followed, looked, unknown}) {
            // Each key is blocked on the fake IM service before login, so the fetched blacklist
            // holds all three.
            imService->blockAs(me, name);
        }
        // Following 100003 lets its row show a profile without any query answer.
        followUsers({userJson("100003", "苏晴")});
        // Only the looked key gets a profile. Any other key, including unknown, gets a success 0
        // reply with null data.
        server().handle("POST", "/a2a/pomar/user/query", [this](const testing_support::RecordedRequest& request) {
            if (request.parameter("hxKey") == looked) {
                return testing_support::CannedReply::json(
                    platform::Json{{"success", 1}, {"data", userJson("100004", "陈默")}}.dump());
            }
            return testing_support::CannedReply::json(R"({"success":0,"message":"该用户不存在","data":null})");
        });
        logInIm();
    }
    std::shared_ptr<BlacklistTableViewController> openList()
    {
        auto screen = std::make_shared<BlacklistTableViewController>();
        screen->setTitle(BlacklistTableViewController::kTitle);
        showInTab(screen);
        finishRequests();
        return screen;
    }
    // Finds the row by key in dataSourceArr and asks the table for that cell. It returns null once
    // the key is no longer listed.
    std::shared_ptr<BlackListCell> cellOf(BlacklistTableViewController& screen, const std::string& name)
    {
        auto& names = screen.dataSourceArr;
        auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end()) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<BlackListCell>(
            screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(int(it - names.begin()), 0)));
    }
    std::string followed, looked, unknown;
};

TEST_F(BlacklistTest, RowsShowProfilesFromTheCacheOrTheServiceAndUnblockRemovesThem)
{
    auto screen = openList();
    ASSERT_EQ(screen->dataSourceArr.size(), 3u);
    EXPECT_TRUE(driver.hasText("苏晴"));
    EXPECT_TRUE(driver.hasText("陈默"));
    auto known = cellOf(*screen, followed);
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->height(), BlackListCell::kRowHeight);
    EXPECT_EQ(known->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    // The unblock button sits 90 points in from the right edge and is 70 by 45, whatever the
    // screen width.
    EXPECT_EQ(known->removeBlackBtn->frame(), ui::Rect(ui::Screen::bounds().width() - 90, 0, 70, 45));
    EXPECT_FALSE(screen->tableView()->showsEmptyRowSeparators());

    // Without a profile the row is still there and its button still works.
    auto nameless = cellOf(*screen, unknown);
    ASSERT_NE(nameless, nullptr);
    // data() is null because the query for the unknown key was answered without a profile.
    EXPECT_EQ(nameless->data(), nullptr);
    driver.tap(*nameless->removeBlackBtn);
    finishRequests();
    EXPECT_EQ(std::count(screen->dataSourceArr.begin(), screen->dataSourceArr.end(), unknown), 0);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    // The IM client's own list shrinks along with the row, so the unblock reached the service.
    EXPECT_EQ(platform::ImClient::shared().fetchImBlockedNames().size(), 2u);

    // Opened again, the list is fetched again.
    driver.tap(*cellOf(*screen, followed)->removeBlackBtn);
    finishRequests();
    auto again = openList();
    // Reopening fetches anew and gets only the key still blocked.
    EXPECT_EQ(again->dataSourceArr, std::vector<std::string>{looked});
}

TEST_F(BlacklistTest, ALongNameEndsBeforeTheUnblockButton)
{
    auto cell = std::make_shared<BlackListCell>(ui::TableViewCellStyle::Default, "BlackListCell");
    auto record = std::make_shared<FriendData>();
    record->userName = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十AB";
    cell->setData(record);
    const auto& name = *cell->blackListName;
    EXPECT_EQ(name.text(), *record->userName);
    EXPECT_EQ(name.numberOfLines(), 1);
    // The name starts 5 points right of the picture and must end at least 5 points before the
    // button, on one line.
    EXPECT_EQ(name.left(), cell->blackListImg->right() + 5);
    EXPECT_LE(name.right(), cell->removeBlackBtn->left() - 5);
    // A short name keeps its own width.
    record = std::make_shared<FriendData>();
    record->userName = "苏晴";
    cell->setData(record);
    // A short name is sized to its text, not stretched up to the button.
    EXPECT_LT(cell->blackListName->right(), cell->removeBlackBtn->left() - 100);
}

TEST_F(BlacklistTest, TwoUnblocksAnsweredInTheOppositeOrderRemoveExactlyTheirRows)
{
    auto bridge = std::make_shared<HeldImBridge>();
    TvImBridge::install(bridge);
    auto screen = openList();
    // The keys are copied before any answer changes dataSourceArr, so the expectation below can
    // name them.
    const auto names = screen->dataSourceArr;
    ASSERT_EQ(names.size(), 3u);
    // The second press comes before the first answer (the progress overlay
    // of the first would keep a finger off it: the press is sent directly).
    driver.tap(*cellOf(*screen, names[0])->removeBlackBtn);
    cellOf(*screen, names[2])->removeBlackBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(bridge->pending.size(), 2u);
    // The answers arrive in reverse order, and each must still remove exactly its own key, leaving
    // only names[1].
    bridge->pending[1](std::nullopt);
    driver.settle();
    bridge->pending[0](std::nullopt);
    driver.settle();
    EXPECT_EQ(screen->dataSourceArr, std::vector<std::string>{names[1]});
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(BlacklistTest, FailedUnblockIsHintedAndKeepsTheRow)
{
    auto bridge = std::make_shared<HeldImBridge>();
    TvImBridge::install(bridge);
    auto screen = openList();
    driver.tap(*cellOf(*screen, looked)->removeBlackBtn);
    ASSERT_EQ(bridge->pending.size(), 1u);
    // A general IM error carries a message, and that message itself must appear as a hint.
    bridge->pending[0](platform::ImError::make(platform::ImErrorGeneral, "服务器忙"));
    driver.settle();
    // All three rows stay after the failure.
    EXPECT_EQ(screen->dataSourceArr.size(), 3u);
    auto shown = hints();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "服务器忙"), shown.end()) << driver.dump();
}

TEST_F(BlacklistTest, AProfileAnsweredAfterItsCellWasReusedStaysOutOfTheOtherRow)
{
    // The service answers slowly; meanwhile the cell shows another name.
    server().handle("POST", "/a2a/pomar/user/query", [](const testing_support::RecordedRequest&) {
        auto canned = testing_support::CannedReply::json(
            platform::Json{{"success", 1}, {"data", userJson("100004", "陈默")}}.dump());
        return canned.heldBack();
    });
    auto screen = std::make_shared<BlacklistTableViewController>();
    screen->dataSourceArr = {looked, followed};
    auto table = std::make_shared<ui::TableView>();
    auto cell = std::make_shared<BlackListCell>();
    // The factory always returns the same cell, so both rows reuse one cell.
    table->registerClass([cell] { return cell; }, "BlackListCell");
    screen->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0));
    screen->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(1, 0));
    // The followed profile is shown at once, while the one for looked waits on the held reply.
    EXPECT_EQ(cell->blackListName->text(), "苏晴");
    server().releaseHeld();
    finishRequests();
    EXPECT_EQ(cell->blackListName->text(), "苏晴");
    // shownName still holds the followed key, so the late answer for looked left the reused cell
    // alone.
    EXPECT_EQ(cell->shownName, followed);
}

TEST_F(BlacklistTest, AFailedFetchShowsAnEmptyTableAndNoMessage)
{
    // A client that is not logged in cannot fetch the blacklist.
    platform::ImClient::setShared(nullptr);
    auto screen = openList();
    EXPECT_TRUE(screen->dataSourceArr.empty());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(screen->tableView()->showsEmptyRowSeparators());
    EXPECT_TRUE(hints().empty());
}

// ---- The prompt over a blacklisted member's profile ----

class PromptTest : public FriendsTest {};

// The picture below the bar, the texts below the picture and the button
// below them, all on screen, at every height.
TEST_F(PromptTest, LaysItselfOutBelowThePictureAtEveryHeight)
{
    struct Case {
        ui::Size screen;
        double pictureTop;
    };
    // Only the picture's top changes with the height. The texts sit 210 and 280 below it and the
    // button 355 below it.
    for (const Case& c : {Case{{320, 568}, 74}, Case{{375, 667}, 97.5}, Case{{414, 736}, 132}}) {
        SCOPED_TRACE(testing::PrintToString(c.screen.width));
        ui::Screen::setBounds(ui::Rect({0, 0}, c.screen));
        auto prompt = PromptBlackListView::create(ui::Screen::bounds());
        prompt->setUserName("王一帆");
        const double w = c.screen.width;
        EXPECT_EQ(prompt->nameLabel->text(), "王一帆");
        EXPECT_EQ(prompt->nameLabel->frame(), ui::Rect(50, 30, w - 100, 30));
        EXPECT_EQ(prompt->pictureView->frame(), ui::Rect(w / 2 - 100, c.pictureTop, 200, 200));
        EXPECT_EQ(prompt->firstLabel->frame(), ui::Rect(w / 2 - 75, c.pictureTop + 210, 150, 60));
        EXPECT_EQ(prompt->secondLabel->frame().origin, ui::Point(w / 2 - 75, c.pictureTop + 280));
        EXPECT_EQ(prompt->removeBlackListBtn->frame(), ui::Rect(w / 2 - 40, c.pictureTop + 355, 80, 30));
        // Even on the shortest screen the button ends on screen: 74 + 355 + 30 = 459, within 568.
        EXPECT_LE(prompt->removeBlackListBtn->bottom(), c.screen.height);
        EXPECT_EQ(prompt->backgroundColor(), platform::Color::rgb(242, 242, 242));
    }
}

TEST_F(PromptTest, OneUnblockForTwoTapsRemovedOnSuccessKeptOnFailure)
{
    auto bridge = std::make_shared<HeldImBridge>();
    TvImBridge::install(bridge);
    auto profile = std::make_shared<RecordingProfile>();
    showInTab(std::make_shared<BaseViewController>());
    container->pushViewController(profile, false);
    driver.settle();
    // The failing answer comes first, so the same profile can take a second prompt for the
    // succeeding one.
    for (const bool succeeds : {false, true}) {
        auto prompt = PromptBlackListView::create(profile->view()->bounds());
        prompt->setUnblockHxkey(TvTools::GetHxKey("100006"));
        profile->view()->addSubview(prompt);
        driver.settle();
        bridge->pending.clear();
        bridge->unblocked.clear();
        driver.tap(*prompt->removeBlackListBtn);
        EXPECT_FALSE(driver.tryTap(*prompt->removeBlackListBtn)) << "disabled until the answer";
        // Sending the action directly skips the disabled state, yet unblocked must still hold a
        // single key.
        prompt->removeBlackListBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        ASSERT_EQ(bridge->unblocked, std::vector<std::string>{TvTools::GetHxKey("100006")}) << succeeds;
        EXPECT_FALSE(prompt->removeBlackListBtn->isEnabled());
        // An empty ImErrorOpt stands for success.
        bridge->pending[0](succeeds ? platform::ImErrorOpt() : platform::ImError::make(platform::ImErrorGeneral, "x"));
        driver.settle();
        EXPECT_TRUE(prompt->removeBlackListBtn->isEnabled());
        // On success the prompt removes itself. On failure it stays and the button is enabled
        // again.
        EXPECT_EQ(prompt->superview() != nullptr, !succeeds) << succeeds;
        if (!succeeds) {
            // The failed prompt is removed by hand so the next round starts with a fresh one.
            prompt->removeFromSuperview();
        }
    }
}

TEST_F(PromptTest, BackButtonLeavesTheProfileItCovers)
{
    auto profile = std::make_shared<RecordingProfile>();
    showInTab(std::make_shared<BaseViewController>());
    container->pushViewController(profile, false);
    driver.settle();
    auto opening = routes::open<routes::PromptBlackListView>(profile->view()->bounds());
    ASSERT_FALSE(opening) << "nothing fills the route in this test";
    auto prompt = PromptBlackListView::create(profile->view()->bounds());
    profile->view()->addSubview(prompt);
    driver.settle();
    ui::Button* back = nullptr;
    for (const auto& button : driver.findAllOf<ui::Button>()) {
        // The back button is found by its fixed frame, 25 by 25 at (16, 30).
        if (button->frame() == ui::Rect(16, 30, 25, 25)) {
            back = button.get();
        }
    }
    ASSERT_NE(back, nullptr) << driver.dump();
    driver.tap(*back);
    driver.settle();
    // Only the base screen remains, so back popped the profile the prompt covered.
    EXPECT_EQ(stack().size(), 1u);
}

}  // namespace
}  // namespace friends_testing
