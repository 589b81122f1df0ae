/*
 * Drives the group subject, message-setting and ban screens against the in-process chat service,
 * checking what each shows, what it sends and when it leaves. Each test builds a group with
 * groupOf, pushes a screen, acts through the driver or calls the screen's action directly, then
 * runs finishAll so the client's answers arrive before the expectations run. setOnline(false)
 * makes the member's requests fail, so the failure hints can be checked. Hints are cleared between
 * phases so each expectation sees only its own. The ban tests record posted notifications through
 * observeBans, and TearDown removes that observer before the base tear-down runs.
 */
#include <map>

#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/BaseViewController.h"
#include "friends/groupsettings/ContactView.h"
#include "friends/groupsettings/GroupBansViewController.h"
#include "friends/groupsettings/GroupSettingViewController.h"
#include "friends/groupsettings/GroupSubjectChangingViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Testing.h"
#include "tests/friends/groups/GroupScreensTest.h"

namespace friends_testing {
namespace {

using platform::ImClient;

// Adds two things to the shared group fixture: reading the setting screen's row captions, and
// collecting the ban-change notifications the ban screen posts.
class GroupSettingsTest : public GroupScreensTest {
protected:
    // The texts of the setting screen's rows, top down.
    static std::vector<std::string> rowTexts(GroupSettingViewController& screen)
    {
        std::vector<std::string> texts;
        auto& table = *screen.tableView();
        // The row count comes from the screen's own data-source method, so the texts follow what
        // the screen reports. A row whose cell comes back null is recorded as "?", so a count
        // mismatch shows up in the comparison instead of dereferencing null.
        for (int row = 0; row < screen.numberOfRowsInSection(table, 0); ++row) {
            auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
            texts.push_back(cell ? cell->textLabel()->text() : std::string("?"));
        }
        return texts;
    }

    // The names of the notifications received while observing, in arrival order. It stays empty
    // unless a test calls observeBans.
    std::vector<std::string> posted;
    void observeBans()
    {
        // The block captures this, so the registration must be removed before the fixture is
        // destroyed, which TearDown does. Only the kBansChanged name is observed, so other
        // notifications never land in posted.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, GroupBansViewController::kBansChanged,
            [this](const platform::Notification& note) { posted.push_back(note.name); });
    }
    void TearDown() override
    {
        // The observer is removed before the base tear-down, so the lambda holding this cannot run
        // while the fixture is being taken apart.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        GroupScreensTest::TearDown();
    }
};

// ---- The subject -------------------------------------------------------------------

TEST_F(GroupSettingsTest, AMemberReadsTheSubjectInADisabledFieldWithoutSave)
{
    // The group is owned by another member, so the logged-in member opens the subject screen
    // read-only: a disabled field and no save button.
    auto group = groupOf("100002", {"10086"});
    auto screen = std::make_shared<GroupSubjectChangingViewController>(group);
    push(screen);
    EXPECT_FALSE(screen->isOwner());
    EXPECT_EQ(screen->title(), "title.groupSubjectChanging");
    EXPECT_EQ(screen->subjectField()->text(), "读书会");
    EXPECT_FALSE(screen->subjectField()->isEnabled());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(screen->view()->backgroundColor(), platform::Color::white());
}

TEST_F(GroupSettingsTest, TheOwnerSavesAndLeavesOnlyOnceTheClientTookTheSubject)
{
    // The member owns this group, so the screen offers a save button.
    auto group = groupOf("10086", {"100002"});
    auto screen = std::make_shared<GroupSubjectChangingViewController>(group);
    push(screen);
    ASSERT_TRUE(screen->isOwner());
    ASSERT_NE(screen->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), "save");

    // Refused: a hint, the screen stays with the text.
    setOnline(false);
    // The field is cleared before typing, so the new text replaces the subject instead of being
    // appended to it.
    driver.clearText(*screen->subjectField());
    driver.type(*screen->subjectField(), "新读书会");
    driver.tap("save");
    finishAll();
    EXPECT_EQ(top<GroupSubjectChangingViewController>(), screen);
    EXPECT_EQ(hints(), std::vector<std::string>{"group.setting.fail"});
    EXPECT_EQ(screen->subjectField()->text(), "新读书会");
    // The refused change is not applied to the group object; only the typed text in the field
    // survives the failure.
    EXPECT_EQ(group->groupSubject(), "读书会");
    clearHints();

    // Taken: the screen leaves after the answer, not before.
    setOnline(true);
    // Save is called directly, with the field still holding the refused text. The expectation
    // right after shows the pop waits for the client's answer, which only finishAll delivers.
    screen->save(nullptr);
    EXPECT_EQ(top<GroupSubjectChangingViewController>(), screen) << "still waiting for the client";
    finishAll();
    EXPECT_EQ(top<GroupSubjectChangingViewController>(), nullptr);
    EXPECT_EQ(group->groupSubject(), "新读书会");
    EXPECT_TRUE(hints().empty());
}

TEST_F(GroupSettingsTest, AnEmptyOrBlankSubjectIsRefusedAndTheScreenStays)
{
    auto group = groupOf("10086", {"100002"});
    auto screen = std::make_shared<GroupSubjectChangingViewController>(group);
    push(screen);
    // Each subject is empty or made only of spaces, an ideographic space, a tab, or invisible
    // direction and format marks. Every one of them must be treated as no name at all.
    for (const std::string subject : {"", "  ", "\u3000", " \t ", "\u200F\u200E\u200F", "\u202E\u2064"}) {
        SCOPED_TRACE("[" + subject + "]");
        driver.clearText(*screen->subjectField());
        // Typing is skipped for the empty case, leaving the field just cleared.
        if (!subject.empty()) {
            driver.type(*screen->subjectField(), subject);
        }
        driver.tap("save");
        finishAll();
        EXPECT_EQ(hints(), std::vector<std::string>{"group.create.inputName"});
        EXPECT_EQ(top<GroupSubjectChangingViewController>(), screen);
        EXPECT_EQ(group->groupSubject(), "读书会");
        // Both the screen's group object and the client's copy, looked up by id, keep the old
        // subject, which shows nothing was sent.
        EXPECT_EQ(ImClient::shared().lookUpImGroup(group->groupId())->groupSubject(), "读书会");
        clearHints();
    }
    // Then a real name is taken.
    driver.clearText(*screen->subjectField());
    // After the refusals, a visible name still saves and pops the screen, so the refused attempts
    // left no state behind.
    driver.type(*screen->subjectField(), "新读书会");
    driver.tap("save");
    finishAll();
    EXPECT_EQ(top<GroupSubjectChangingViewController>(), nullptr);
    EXPECT_EQ(group->groupSubject(), "新读书会");
}

// ---- The message setting -------------------------------------------------------------

TEST_F(GroupSettingsTest, TheOwnerHasOnePushRowAppliedAtOnce)
{
    // For the owner the screen shows only the push row. The switch sends at once, with no save
    // button.
    auto group = groupOf("10086", {"100002"});
    auto screen = std::make_shared<GroupSettingViewController>(group);
    push(screen);
    EXPECT_TRUE(screen->isOwner());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
    EXPECT_EQ(rowTexts(*screen), std::vector<std::string>{"group.setting.receiveAndPrompt"});
    EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 50);

    // For the owner, toggling push off is sent immediately. The row caption flips from
    // receiveAndPrompt to receiveAndUnprompt and the success hint appears.
    driver.tap(*screen->pushSwitch());
    finishAll();
    EXPECT_FALSE(group->isPushNotificationEnabled()) << "sent without saving";
    EXPECT_EQ(hints(), std::vector<std::string>{"group.setting.success"});
    EXPECT_EQ(rowTexts(*screen), std::vector<std::string>{"group.setting.receiveAndUnprompt"});
    clearHints();

    // Offline, the second toggle is refused: the fail hint shows and the group keeps push
    // disabled.
    setOnline(false);
    driver.tap(*screen->pushSwitch());
    finishAll();
    EXPECT_EQ(hints(), std::vector<std::string>{"group.setting.fail"});
    EXPECT_FALSE(group->isPushNotificationEnabled());
}

TEST_F(GroupSettingsTest, AMemberSavesTheBlockThenThePush)
{
    // As a plain member, both the block and push rows show, and changes wait for the save button.
    auto group = groupOf("100002", {"10086"});
    auto screen = std::make_shared<GroupSettingViewController>(group);
    push(screen);
    EXPECT_FALSE(screen->isOwner());
    EXPECT_EQ(rowTexts(*screen),
              (std::vector<std::string>{"group.setting.blockMessage", "group.setting.receiveAndPrompt"}));
    ASSERT_NE(screen->navigationItem().rightBarButtonItem(), nullptr);

    // Nothing is sent before saving; blocking hides the push row.
    driver.tap(*screen->pushSwitch());
    // Only the driver settles here; no request should be pending, since a member's toggle sends
    // nothing.
    driver.settle();
    EXPECT_EQ(rowTexts(*screen),
              (std::vector<std::string>{"group.setting.blockMessage", "group.setting.receiveAndUnprompt"}));
    // Turning block on hides the push row (two rows become one), yet the group object is still
    // unchanged until saving.
    driver.tap(*screen->blockSwitch());
    finishAll();
    EXPECT_EQ(rowTexts(*screen), std::vector<std::string>{"group.setting.blockMessage"});
    EXPECT_TRUE(group->isPushNotificationEnabled());
    EXPECT_FALSE(group->isBlocked());
    EXPECT_TRUE(hints().empty());

    // Saving sends both, the block first.
    screen->saveAction(nullptr);
    finishAll();
    EXPECT_TRUE(group->isBlocked());
    EXPECT_FALSE(group->isPushNotificationEnabled());
    // Both say so; the same hint given twice together shows once.
    EXPECT_EQ(hints(), (std::vector<std::string>{"group.setting.success"}));
    EXPECT_EQ(top<GroupSettingViewController>(), screen) << "the screen stays";
    clearHints();

    // Saving again with nothing changed sends nothing.
    screen->saveAction(nullptr);
    finishAll();
    EXPECT_TRUE(hints().empty());

    // A refused change is hinted.
    setOnline(false);
    // Offline, block is toggled back off and saved. The refusal shows the fail hint and the group
    // stays blocked.
    driver.tap(*screen->blockSwitch());
    finishAll();
    screen->saveAction(nullptr);
    finishAll();
    EXPECT_EQ(hints(), std::vector<std::string>{"group.setting.fail"});
    EXPECT_TRUE(group->isBlocked());
}

TEST_F(GroupSettingsTest, GroupsWithoutTheirFieldsOpenQuietly)
{
    // One group has only an id and no fields; the other is a null pointer. Each of the three
    // screens must open and run its action without failing. The setting screen then treats the
    // member as a non-owner with both rows. Hints are cleared unchecked, since only quiet opening
    // is tested.
    for (const auto& group : {std::make_shared<platform::ImGroup>("lost"), platform::ImGroupPtr()}) {
        SCOPED_TRACE(group ? "a bare group" : "no group");
        auto setting = std::make_shared<GroupSettingViewController>(group);
        push(setting);
        EXPECT_FALSE(setting->isOwner());
        EXPECT_EQ(rowTexts(*setting).size(), 2u);
        setting->saveAction(nullptr);
        finishAll();
        auto subject = std::make_shared<GroupSubjectChangingViewController>(group);
        push(subject);
        subject->save(nullptr);
        finishAll();
        auto bans = std::make_shared<GroupBansViewController>(group);
        push(bans);
        EXPECT_TRUE(bans->tiles().empty());
        clearHints();
    }
}

// ---- The bans ------------------------------------------------------------------------

TEST_F(GroupSettingsTest, TheGridHasFiveTilesARowAndRoomForOneMore)
{
    // The banned accounts for one case, and the grid rows the screen is expected to lay out for
    // them.
    struct Case {
        std::vector<std::string> banned;
        int rows;
    };
    // Zero and four banned fit one row, while five need two: a row holds five tiles, and the
    // screen keeps room for one more tile.
    const std::vector<Case> cases = {
        {{}, 1},
        {{"100002", "100003", "100004", "100005"}, 1},
        {{"100002", "100003", "100004", "100005", "100006"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.banned.size());
        auto group = groupOf("10086", {"100002"});
        std::vector<std::string> names;
        for (const auto& pomar : c.banned) {
            names.push_back(hx(pomar));
        }
        // The bans are put on the service directly. The settle lets the client see them before the
        // screen is created and fetches the list.
        imService->banGroupMembers(group->groupId(), names);
        settle();
        auto screen = std::make_shared<GroupBansViewController>(group);
        push(screen);
        EXPECT_EQ(screen->title(), "title.groupBlackList");
        EXPECT_EQ(GroupBansViewController::rowCount(c.banned.size()), c.rows);
        // The scroll view sits 10 in and 20 down, with 10 margins on both sides, and is 60 high
        // per row. For example, two rows give a height of 120.
        EXPECT_EQ(screen->scrollView()->frame(), ui::Rect(10, 20, screen->view()->width() - 20, c.rows * 60.0));
        // The scroll view's tag carries the row count.
        EXPECT_EQ(screen->scrollView()->tag(), c.rows);
        auto tiles = screen->tiles();
        ASSERT_EQ(tiles.size(), c.banned.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            // Tile i sits at column i % 5 and row i / 5, 60 square. For example, with five banned
            // the fifth tile (i = 4) is at (240, 0), and the second row stays empty.
            EXPECT_EQ(tiles[i]->frame(), ui::Rect(double(i % 5) * 60, double(i / 5) * 60, 60, 60));
            EXPECT_EQ(tiles[i]->index, int64_t(i));
            EXPECT_TRUE(tiles[i]->deleteButton()->isHidden());
        }
        // The screen keeps a HUD, hidden once the list has loaded.
        auto hud = HUD(*screen);
        EXPECT_TRUE(hud && hud->isHidden());
    }
}

// A banned member's tile names her once her profile is found, never by her
// chat account: one the service cannot find keeps an empty caption.
TEST_F(GroupSettingsTest, TheBannedAreNamedNeverShownByTheirChatAccounts)
{
    // Only 100003's key gets a profile; any other key gets the service's not-found reply with null
    // data.
    server().handle("POST", "/a2a/pomar/user/query", [](const testing_support::RecordedRequest& request) {
        if (request.parameter("hxKey") == hx("100003")) {
            return testing_support::CannedReply::json(
                platform::Json{{"success", 1}, {"data", userJson("100003", "苏晴")}}.dump());
        }
        return testing_support::CannedReply::json(R"({"success":0,"message":"该用户不存在","data":null})");
    });
    auto group = groupOf("10086", {"100002"});
    imService->banGroupMembers(group->groupId(), {hx("100003"), hx("100004")});
    settle();
    auto screen = std::make_shared<GroupBansViewController>(group);
    push(screen);
    ASSERT_EQ(screen->tiles().size(), 2u);
    // The captions are keyed by member, so the check does not depend on tile order.
    auto captions = [&] {
        std::map<std::string, std::string> byMember;
        for (const auto& tile : screen->tiles()) {
            byMember[tile->member()] = tile->remark();
        }
        return byMember;
    };
    // The check waits until both profile queries have been sent; finishRequests then delivers the
    // canned replies before the captions are read.
    waitUntil([&] { return requestsTo("pomar/user/query").size() == 2u; });
    finishRequests();
    EXPECT_EQ(captions(), (std::map<std::string, std::string>{{hx("100003"), "苏晴"}, {hx("100004"), ""}}));
    // No view text anywhere may contain either chat account, not even for the member whose profile
    // was not found.
    EXPECT_FALSE(driver.findContaining(hx("100003")));
    EXPECT_FALSE(driver.findContaining(hx("100004")));
}

TEST_F(GroupSettingsTest, ALongPressEntersDeletionModeAndALiftedBanRebuildsTheGrid)
{
    auto group = groupOf("10086", {"100002"});
    imService->banGroupMembers(group->groupId(), {hx("100003"), hx("100004")});
    settle();
    // Observing starts before the push, so a notification posted at any point by the screen would
    // be recorded.
    observeBans();
    auto screen = std::make_shared<GroupBansViewController>(group);
    push(screen);
    ASSERT_EQ(screen->tiles().size(), 2u);

    // A long press on the grid enters deletion mode, which shows every tile's delete button.
    driver.longPress(*screen->scrollView());
    driver.settle();
    EXPECT_TRUE(screen->isEditing());
    for (const auto& tile : screen->tiles()) {
        EXPECT_FALSE(tile->deleteButton()->isHidden()) << tile->member();
    }
    // The member is read before the tap, because the lift rebuilds the grid and replaces the
    // tiles.
    const std::string lifted = screen->tiles()[0]->member();
    driver.tap(*screen->tiles()[0]->deleteButton());
    finishAll();
    // isUpdate records that a lift was attempted. The rebuilt grid drops the lifted member and
    // keeps deletion mode on for the new tiles.
    EXPECT_TRUE(screen->isUpdate());
    ASSERT_EQ(screen->tiles().size(), 1u);
    EXPECT_NE(screen->tiles()[0]->member(), lifted);
    EXPECT_EQ(group->bans().size(), 1u);
    EXPECT_TRUE(screen->isEditing()) << "still in deletion mode after the rebuild";
    EXPECT_FALSE(screen->tiles()[0]->deleteButton()->isHidden());

    // A tap beside the grid ends the mode.
    driver.tapAt(ui::Point(200, 400));
    driver.settle();
    EXPECT_FALSE(screen->isEditing());
    EXPECT_TRUE(screen->tiles()[0]->deleteButton()->isHidden());

    // Lifting posts nothing by itself; the single notification is posted only when the screen is
    // left.
    EXPECT_TRUE(posted.empty());
    driver.pressBack();
    driver.settle();
    EXPECT_EQ(posted, std::vector<std::string>{"GroupBansChanged"});
    EXPECT_EQ(top<GroupBansViewController>(), nullptr);
}

TEST_F(GroupSettingsTest, TheOwnTileIsNeverDeletableAndAFailedLiftStillCountsOnLeaving)
{
    // Someone else's group that has banned the member: lifting is the owner's, so it fails.
    auto group = groupOf("100002", {"100004"});
    // The group belongs to 100002, and both the member and 100003 are banned in it. The member is
    // not the owner, so her lift is refused.
    imService->banGroupMembers(group->groupId(), {me, hx("100003")});
    settle();
    observeBans();
    auto screen = std::make_shared<GroupBansViewController>(group);
    push(screen);
    auto tiles = screen->tiles();
    ASSERT_EQ(tiles.size(), 2u);
    // Tile order is not assumed; the member's own tile is found by comparing it with me.
    auto own = tiles[0]->member() == me ? tiles[0] : tiles[1];
    auto other = own == tiles[0] ? tiles[1] : tiles[0];

    // Editing is switched on directly. The member's own tile keeps its delete button hidden, while
    // the other tile shows one.
    screen->setEditing(true);
    EXPECT_TRUE(own->deleteButton()->isHidden());
    EXPECT_FALSE(other->deleteButton()->isHidden());
    driver.tap(*other->deleteButton());
    finishAll();
    // The refused lift shows exactly one hint; its wording is not checked.
    ASSERT_EQ(hints().size(), 1u);
    EXPECT_EQ(screen->tiles().size(), 2u) << "the grid stays";
    // A failed lift still counts as an attempt, so leaving posts the change notification just as a
    // successful one does.
    EXPECT_TRUE(screen->isUpdate());
    driver.pressBack();
    driver.settle();
    EXPECT_EQ(posted, std::vector<std::string>{"GroupBansChanged"});
}

TEST_F(GroupSettingsTest, LeavingWithoutAnAttemptPostsNothingAndAFailedFetchIsHinted)
{
    observeBans();
    auto group = groupOf("10086", {"100002"});
    imService->banGroupMembers(group->groupId(), {hx("100003")});
    settle();
    auto screen = std::make_shared<GroupBansViewController>(group);
    push(screen);
    // Entering deletion mode and leaving without tapping a delete button is not an attempt, so
    // nothing is posted.
    driver.longPress(*screen->scrollView());
    driver.settle();
    driver.pressBack();
    driver.settle();
    EXPECT_TRUE(posted.empty());

    // Offline, the ban fetch itself fails, and the new screen hints the failure with no tiles.
    setOnline(false);
    auto offline = std::make_shared<GroupBansViewController>(group);
    push(offline);
    auto shown = hints();
    ASSERT_EQ(shown.size(), 1u);
    // rfind with position 0 tests only the start, so this checks the hint begins with the fixed
    // prefix.
    EXPECT_EQ(shown[0].rfind("获取黑名单失败：", 0), 0u) << shown[0];
    // Being longer than the prefix shows the error's own text follows it.
    EXPECT_GT(shown[0].size(), std::string("获取黑名单失败：").size()) << "with the error's text";
    EXPECT_TRUE(offline->tiles().empty());
}

}  // namespace
}  // namespace friends_testing
