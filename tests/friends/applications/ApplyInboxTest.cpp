/*
 * Exercises the shared application inbox from the shell's listener to the screen. It covers the
 * rule by which a new application replaces a listed one, storage through InvitationManager under
 * the member's defaults key, and recovery from damaged stored lists. It also covers row layout
 * with lazy height measuring, and accepting and refusing against the in-process IM service and the
 * loopback server. Each test feeds applications through addNewApply on the shared controller, then
 * compares listed(), screen order with the newest on top, with stored(), the account's list,
 * oldest first. Outcomes are read from the hints shown, the request paths the server saw and the
 * rows left over. Calling resetSharedForTesting and then reloading the defaults models a restart.
 */
#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/stores/JsonTableStore.h"
#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "friends/applications/InvitationManager.h"
#include "platform/core/Base64.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImClient.h"
#include "platform/ui/TableDriver.h"
#include "tests/friends/applications/ApplicationsTest.h"

namespace friends_testing {
namespace {

using Lines = std::vector<std::string>;

class ApplyInboxTest : public ApplicationsTest {
protected:
    // Always asks the class for its shared controller, so after resetSharedForTesting the helpers
    // reach the new instance rather than a stale one.
    std::shared_ptr<ApplyViewController> inbox() { return ApplyViewController::shareController(); }
    void add(const platform::Json& application) { inbox()->addNewApply(application); }
    // Taps the accept button of a row, once the overlay of an earlier acceptance went.
    void acceptRow(int row)
    {
        driver.advance(ApplyViewController::kHideHudDelay);
        auto cell = cellAt(row);
        // An ASSERT inside a helper returns only from acceptRow; the calling test carries on, and
        // its own expectations then fail. The dump prints the screen tree for diagnosis.
        ASSERT_NE(cell, nullptr) << driver.dump();
        driver.tap(*cell->addButton);
        // Lets the pending HTTP requests and their callbacks complete, so hints, request paths and
        // row removals are visible to the checks that follow.
        finishRequests();
    }
    // Collects the named parameter of every request the server received for the path, in request
    // order, so a test can check both how many calls were made and what each one carried.
    std::vector<std::string> paramsOf(const std::string& path, const std::string& name)
    {
        std::vector<std::string> values;
        for (const auto& request : requestsTo(path)) {
            values.push_back(request.parameter(name));
        }
        return values;
    }
};

// A new application merges with a listed one when both are friend requests from the same
// applicant, whatever their group id or missing style. It also merges when both ask to join the
// same group. A different group, a join without a group, an invitation or another applicant adds a
// row instead.
TEST_F(ApplyInboxTest, DuplicateRuleMergesOnlyTheSameKindApplicantAndGroup)
{
    struct Case {
        const char* name;
        platform::Json application;
        bool merges;
    };
    // Two different member numbers give two distinct keys, so only the last case changes the
    // applicant.
    const std::string a = TvTools::GetHxKey("200001");
    const std::string b = TvTools::GetHxKey("200002");
    const std::vector<Case> cases = {
        {"friend request again", application(0, a, "again"), true},
        {"friend request with a group id", application(0, a, "again", "g1"), true},
        {"friend request without a style", {{"username", a}, {"applyMessage", "again"}}, true},
        {"join the same group", application(2, a, "again", "g1"), true},
        {"join another group", application(2, a, "again", "g2"), false},
        {"join without a group id", application(2, a, "again"), false},
        {"invitation to the same group", application(1, a, "again", "g1"), false},
        {"another applicant", application(0, b, "again"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh controller and an emptied store, so the records of one
        // case cannot take part in the next case's merge.
        ApplyViewController::resetSharedForTesting();
        platform::UserDefaults::standard().removeObjectForKey(me);
        add(application(0, a, "first"));
        add(application(2, a, "join", "g1"));
        // The join application was added last, so it is on top. The friend request has no group,
        // which leaves the empty middle field in "a//first".
        ASSERT_EQ(listed(), (Lines{a + "/g1/join", a + "//first"}));

        add(c.application);
        const auto rows = listed();
        // In a merge the row count stays at 2 and the new message shows on top. The stored list
        // keeps the original records and their first messages. Without a merge a third row appears
        // and the store grows to 3.
        if (c.merges) {
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0].substr(rows[0].rfind('/')), "/again") << "the merged record goes to the top";
            EXPECT_EQ(stored(), (Lines{a + "//first", a + "/g1/join"})) << "the store is not touched";
        } else {
            ASSERT_EQ(rows.size(), 3u);
            EXPECT_EQ(rows[0].substr(rows[0].rfind('/')), "/again");
            EXPECT_EQ(stored().size(), 3u);
        }
    }
}

TEST_F(ApplyInboxTest, NewRecordsAreStoredAndTheViewLoadsThemOldestFirst)
{
    add(application(0, applicant, "我是苏晴"));
    add(application(2, stranger, "想加入", groupOwnerOf));
    add(application(0, applicant, "再加一次"));
    // The third add merges with the first: the list shows the newer "再加一次" on top of the join,
    // while the store still holds "我是苏晴", since merging leaves the store alone.
    EXPECT_EQ(listed(), (Lines{applicant + "//再加一次", stranger + "/" + groupOwnerOf + "/想加入"}));
    EXPECT_EQ(stored(), (Lines{applicant + "//我是苏晴", stranger + "/" + groupOwnerOf + "/想加入"}));

    // Reads the stored list directly: index 0 is the friend request, index 1 the join, which is
    // oldest-first order.
    auto list = InvitationManager::sharedInstance().applyEmtitiesWithloginUser(me);
    ASSERT_TRUE(list && list->size() == 2);
    const ApplyEntity& join = *(*list)[1];
    EXPECT_EQ(join.applicantUsername, stranger);
    // The style compares equal to 2.0, so here it holds a numeric value. The group subject comes
    // from the group the member owns, and neither nick is filled in.
    EXPECT_EQ(join.style, 2.0);
    EXPECT_EQ(join.reason, "想加入");
    EXPECT_EQ(join.receiverUsername, me);
    EXPECT_EQ(join.groupId, groupOwnerOf);
    EXPECT_EQ(join.groupSubject, "读书会");
    EXPECT_EQ(join.applicantNick, "");
    EXPECT_EQ(join.receiverNick, "");
    EXPECT_EQ((*list)[0]->groupId, "") << "a friend request has the empty group id";

    // A restart: the inbox reads the stored list, oldest first, with the first messages.
    ApplyViewController::resetSharedForTesting();
    // After the reset and the reload the inbox rebuilds from the store, so the first messages come
    // back rather than the merged one.
    platform::UserDefaults::standard().reload();
    showInbox();
    EXPECT_EQ(listed(), (Lines{applicant + "//我是苏晴", stranger + "/" + groupOwnerOf + "/想加入"}));
    EXPECT_EQ(inbox()->title(), ApplyViewController::kTitle);
    EXPECT_EQ(inbox()->tableView()->numberOfRowsInSection(0), 2);

    // clear (logout) empties the list; the account that logs in next, the
    // same one too, finds its stored applications again with the new one.
    const auto cleared = inbox();
    // clear empties the rows but keeps the stored list of 2. The next application then brings back
    // the two stored records plus the new one, which gives 3 rows and 3 stored records.
    cleared->clear();
    EXPECT_EQ(cleared->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(stored().size(), 2u);
    add(application(0, TvTools::GetHxKey("200009"), "新的"));
    EXPECT_EQ(listed().size(), 3u);
    EXPECT_EQ(stored().size(), 3u);
}

// The member's stored list damaged in the defaults file: archive headers
// announcing more than any list can hold. The inbox opens empty, and the
// next application is stored as a fresh list.
TEST_F(ApplyInboxTest, TheInboxOpensEmptyOverADamagedStoredList)
{
    // Builds a string byte by byte, each value narrowed to char, so the damaged archives can be
    // written out exactly.
    auto bytes = [](std::initializer_list<int> values) {
        std::string text;
        for (int value : values) {
            text += static_cast<char>(value);
        }
        return text;
    };
    // A prefix shared by the two archive cases. Each case below appends its own oversized count
    // after it.
    const std::string top = bytes({0xA3, 0x69}) + "$archiver" + bytes({0x6D}) + "KeyedArchiver" + bytes({0x68}) +
                            "$version" + bytes({0x01, 0x64}) + "$top";
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"a list of 2^63-1 items", bytes({0x9B, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"an archive whose records list 2^63-1 entries",
         top + bytes({0xA2, 0x66}) + "$class" + bytes({0x67}) + "NSArray" + bytes({0x68}) + "$objects" +
             bytes({0x9B, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"an archive whose root is a dictionary of 2^32 entries",
         top + bytes({0xBB, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00})},
    };
    const std::string file = platform::Sandbox::preferences() + "/defaults.json";
    for (const auto& [name, archive] : damaged) {
        SCOPED_TRACE(name);
        // Stores one valid record first, so the member's key exists in the defaults file before
        // the test overwrites it.
        add(application(0, applicant, "存过的"));
        ASSERT_EQ(stored(), Lines{applicant + "//存过的"});
        // Writes the in-memory defaults to disk. Only then does the file hold the key that the
        // next step edits.
        ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
        platform::Json values;
        {
            std::ifstream in(file);
            values = platform::Json::parse(in);
        }
        // Replaces the member's entry with an object whose "$data" field carries the base64 text
        // of the damaged bytes. The rest of the file stays as it was.
        values[me] = {{"$data", platform::crypto::base64Encode(archive)}};
        {
            std::ofstream out(file, std::ios::trunc);
            out << values.dump();
        }
        // The reset and the reload make the next inbox read the edited file instead of the list
        // still held in memory.
        ApplyViewController::resetSharedForTesting();
        platform::UserDefaults::standard().reload();

        auto screen = showInbox();
        EXPECT_TRUE(listed().empty());
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
        // The next application starts a fresh list of exactly one record; nothing from the damaged
        // entry survives into it.
        add(application(0, stranger, "新的"));
        EXPECT_EQ(listed(), Lines{stranger + "//新的"});
        EXPECT_EQ(stored(), Lines{stranger + "//新的"});
        // Resets and clears the key, so the next case again begins with an empty store.
        ApplyViewController::resetSharedForTesting();
        platform::UserDefaults::standard().removeObjectForKey(me);
    }
}

TEST_F(ApplyInboxTest, BadApplicationsAreIgnoredOrReadAsFriendRequests)
{
    // Covers a null value, an array, an empty object, an empty username, a numeric username and a
    // missing username. None of them adds a row or stores anything.
    for (const auto& bad : {platform::Json(), platform::Json::array({1, 2}), platform::Json::object(),
                            platform::Json{{"username", ""}}, platform::Json{{"username", 42}},
                            platform::Json{{"applyMessage", "没有名字"}}}) {
        add(bad);
    }
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(stored().empty());

    // The username is valid, but every other field has the wrong type. The text "2" is not a
    // number, so the style stays unset and the record reads as a friend request. The numeric
    // message and the numeric group id both read as empty.
    add({{"username", applicant}, {"applyStyle", "2"}, {"applyMessage", 7}, {"groupId", 3}, {"groupname", nullptr}});
    ASSERT_EQ(listed(), (Lines{applicant + "//"}));
    EXPECT_FALSE(inbox()->dataSource()[0]->style) << "a style that is no number is kept as none";
    EXPECT_EQ(inbox()->dataSource()[0]->styleValue(), 0);
}

TEST_F(ApplyInboxTest, RowsShowTheApplicantOrTheGroupAndSizeToTheMessage)
{
    const std::string longText(120, 'x');
    // Top first, the rows become: the stranger's "谁", the stranger's join with the long text, and
    // the known applicant's empty message.
    add(application(0, applicant, ""));
    add(application(2, stranger, longText, groupOwnerOf));
    add(application(0, stranger, "谁"));
    auto screen = showInbox();
    ASSERT_EQ(listed().size(), 3u);

    // Row 0: the unknown applicant (no profile: title and avatar stay empty).
    auto unknownRow = cellAt(0);
    ASSERT_NE(unknownRow, nullptr);
    EXPECT_EQ(unknownRow->titleLabel->text(), "");
    EXPECT_EQ(unknownRow->contentLabel->text(), "谁");
    EXPECT_TRUE(unknownRow->pomarId.empty());
    // The row has an empty member id, so tapping its avatar pushes no profile.
    driver.tap(*unknownRow->headerImageView);
    EXPECT_EQ(top<RecordingProfile>(), nullptr) << "no member number, no profile";

    // Row 1: a join application shows the group title and picture.
    auto groupRow = cellAt(1);
    EXPECT_EQ(groupRow->titleLabel->text(), "群组申请");
    EXPECT_EQ(groupRow->headerImageView->image(), platform::Image::named("groupPrivateHeader"));
    // Row height is the message height, measured at 14-point system font and 140 wide, plus 40.
    // Requiring more than 20 makes sure the message runs taller than a single line.
    const double measured = TvCaculateWidthOrHeight::getHeight(longText, platform::Font::systemFont(14), 140);
    ASSERT_GT(measured, 20);
    EXPECT_DOUBLE_EQ(screen->heightForRowAtIndexPath(*screen->tableView(), ui::IndexPath::forRow(1, 0)),
                     measured + 40);
    // An empty message gives the plain height of 64, which is what row 2 has.
    EXPECT_DOUBLE_EQ(ApplyFriendCell::heightWithContent(""), 64);
    EXPECT_DOUBLE_EQ(screen->heightForRowAtIndexPath(*screen->tableView(), ui::IndexPath::forRow(2, 0)), 64);

    // Row 2: the known applicant's profile names the row and opens his page.
    auto known = cellAt(2);
    EXPECT_EQ(known->titleLabel->text(), "苏晴");
    EXPECT_EQ(known->pomarId, "100002");
    EXPECT_EQ(known->contentLabel->frame(), ui::Rect()) << "no message: the title takes the row";
    EXPECT_EQ(known->addButton->currentTitle(), "同意");
    EXPECT_TRUE(driver.hasText("苏晴"));
    EXPECT_EQ(paramsOf("pomar/user/query", "pomar"), (Lines{"", ""})) << "looked up by account name";
    driver.tap(*known->headerImageView);
    // Lets the push finish before the top screen is read.
    driver.settle();
    auto profile = top<RecordingProfile>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->pomarId, "100002");
}

TEST_F(ApplyInboxTest, AFullInboxMeasuresTheMessagesOfTheRowsOnScreenOnly)
{
    // Many stored applications, each with a message of several lines.
    constexpr int kApplications = 60;
    // Records go straight into InvitationManager, so the inbox first meets them all at once when
    // it is shown.
    for (int i = 0; i < kApplications; ++i) {
        ApplyEntity entity;
        // The keys run from "100910000" upward; the key added later in this test falls outside
        // that range, so it does not merge with any of them.
        entity.applicantUsername = "1009" + std::to_string(10000 + i);
        entity.reason = std::string(120, 'x') + std::to_string(i);
        entity.receiverUsername = me;
        InvitationManager::sharedInstance().addInvitation(entity, me);
    }
    auto screen = showInbox();
    ASSERT_EQ(listed().size(), size_t(kApplications));
    auto& table = *screen->tableView();
    auto messageHeight = [&screen](int row) {
        return ApplyFriendCell::heightWithContent(screen->dataSource().at(size_t(row))->reason);
    };
    // The last message must be taller than a plain row, or a measured row and an unmeasured one
    // could not be told apart.
    ASSERT_GT(messageHeight(kApplications - 1), ApplyFriendCell::kPlainHeight);

    // The rows on screen have their messages' heights; the last row is not measured yet.
    const auto visible = table.indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    // Fewer than 20 of the 60 rows are on screen, so most rows keep the plain height until they
    // are scrolled to.
    EXPECT_LT(visible.size(), 20u);
    for (const auto& path : visible) {
        EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(path).height(), messageHeight(path.row)) << "row " << path.row;
    }
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, kApplications - 1}).height(), ApplyFriendCell::kPlainHeight);
    // A new application reloads the list: again only the rows on screen are measured.
    add(application(0, "100920000", "新的申请" + std::string(120, 'y')));
    table.layoutIfNeeded();
    const ui::IndexPath last{0, kApplications};
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(last).height(), ApplyFriendCell::kPlainHeight);
    // Row 0 now holds the new application, and messageHeight(0) reads that record's message.
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, 0}).height(), messageHeight(0));
    // Scrolled to the end, the last row shows at its message's height.
    ui::scrollToMeasuredEnd(table);
    // Once scrolled into view, the oldest record at row 60 is measured and takes its message's
    // height.
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(last).height(), messageHeight(kApplications));
}

TEST_F(ApplyInboxTest, AcceptingAFriendRequestRecordsItOnlyAfterTheClientAccepted)
{
    // Only the applicant sends a real buddy request to the client. The stranger's application
    // therefore has nothing to accept on the client side.
    imService->sendBuddyRequestAs(applicant, me, "加个好友");
    settle();
    add(application(0, applicant, "加个好友"));
    add(application(0, stranger, "没发过请求"));
    auto screen = showInbox();
    server().clearRequests();

    // The client has no request from the stranger: only the hint, nothing sent, the row kept.
    acceptRow(0);
    EXPECT_EQ(hints(), Lines{"同意失败"});
    EXPECT_TRUE(requestPaths().empty()) << "the mend: no service requests after an IM error";
    EXPECT_EQ(listed().size(), 2u);
    clearHints();

    acceptRow(1);
    // The rows shown again look their applicants up meanwhile; the profile look-up precedes "friend/addByKey".
    auto paths = requestPaths();
    const auto added = std::find(paths.begin(), paths.end(), "friend/addByKey");
    ASSERT_NE(added, paths.end());
    EXPECT_NE(std::find(paths.begin(), added, "pomar/user/query"), added);
    paths.erase(std::remove(paths.begin(), paths.end(), "pomar/user/query"), paths.end());
    EXPECT_EQ(paths, (Lines{"friend/applyRecord", "friend/addByKey"}));
    EXPECT_EQ(paramsOf("friend/applyRecord", "status"), Lines{"1"});
    EXPECT_EQ(paramsOf("friend/applyRecord", "hxKey"), Lines{applicant});
    EXPECT_EQ(paramsOf("friend/addByKey", "hxKey"), Lines{applicant});
    EXPECT_EQ(listed(), Lines{stranger + "//没发过请求"});
    EXPECT_EQ(stored(), Lines{stranger + "//没发过请求"});
    // After acceptance the friend appears in the buddy store under the profile's name.
    auto row = TvHttpTool::buddyStore()->getObjectById(applicant, "buddyTable");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["userName"], "苏晴");
    EXPECT_TRUE(hints().empty());
}

TEST_F(ApplyInboxTest, AcceptingOtherKindsCallsTheClientOnlyAndServiceTroubleIsHinted)
{
    // The client knows only the stranger's join request. The invitation and the applicant's join
    // are unknown to it.
    imService->applyToJoinGroupAs(stranger, groupOwnerOf, "想加入");
    settle();
    add(application(1, stranger, "邀请你", "g-invite"));
    add(application(2, stranger, "想加入", groupOwnerOf));
    add(application(2, applicant, "没申请过", groupOwnerOf));
    showInbox();
    server().clearRequests();

    // Top first, the rows are: the applicant's join, the stranger's join and the invitation. After
    // row 1 goes, the invitation moves up to row 1.
    acceptRow(0);  // the client knows no such application
    EXPECT_EQ(hints(), Lines{"同意失败"});
    EXPECT_EQ(listed().size(), 3u);
    clearHints();
    acceptRow(1);
    EXPECT_EQ(listed().size(), 2u);
    acceptRow(1);  // an invitation: no call, counted a success
    EXPECT_EQ(listed(), Lines{applicant + "/" + groupOwnerOf + "/没申请过"});
    EXPECT_TRUE(requestPaths().empty()) << "group applications are not recorded with the service";

    // Friend requests: a refused record and a network failure are hinted; the row goes anyway.
    clearHints();
    for (const auto& [canned, hint] :
         std::vector<std::pair<testing_support::CannedReply, std::string>>{
             {testing_support::CannedReply::json(R"({"success":0,"message":"记录失败"})"), "记录失败"},
             {testing_support::CannedReply::dropped(), ""}}) {
        // Each loop round uses its own member number, so its application never merges with the one
        // left from the round before.
        const std::string who = TvTools::GetHxKey(hint.empty() ? "300002" : "300001");
        imService->sendBuddyRequestAs(who, me, "hi");
        settle();
        add(application(0, who, "hi"));
        // Sets the canned reply for the next "friend/applyRecord" call. The row is removed in both
        // cases, so only the single join remains.
        reply("friend/applyRecord", canned);
        acceptRow(0);
        EXPECT_EQ(listed().size(), 1u);
        auto shown = hints();
        ASSERT_FALSE(shown.empty());
        if (!hint.empty()) {
            EXPECT_EQ(shown.front(), hint);
        } else {
            EXPECT_NE(shown.front(), "") << "the network error's description";
        }
        clearHints();
    }
}

TEST_F(ApplyInboxTest, BackNavigationStaysOffForTwoSecondsAfterAnAcceptance)
{
    add(application(1, stranger, "邀请你", "g-invite"));
    auto screen = showInbox();
    auto back = screen->navigationItem().leftBarButtonItem();
    ASSERT_NE(back, nullptr);
    // Remembers the full-screen swipe setting, so the test can check that it is restored later
    // rather than simply switched on.
    const bool swipeBack = nq_fullScreenPopGestureEnabled(*screen);

    // The invitation accepts without a client call, which starts the lock and the HUD at once.
    driver.tap(*cellAt(0)->addButton);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(nq_fullScreenPopGestureEnabled(*screen));
    EXPECT_FALSE(screen->navigationController()->interactivePopGestureRecognizer()->isEnabled());
    ASSERT_NE(HUD(*screen), nullptr);
    EXPECT_FALSE(HUD(*screen)->isHidden());
    // At 1.9 seconds the back button is still off and the screen is still on top. At 2.1 seconds
    // the button and both gestures are back.
    driver.advance(1.9);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(driver.screenStack().back(), screen.get()) << driver.dump();
    driver.advance(0.2);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(nq_fullScreenPopGestureEnabled(*screen), swipeBack);
    EXPECT_TRUE(screen->navigationController()->interactivePopGestureRecognizer()->isEnabled());
    driver.settle();
    EXPECT_TRUE(HUD(*screen)->isHidden());
}

TEST_F(ApplyInboxTest, RefusingThroughTheCellRecordsTheRefusal)
{
    imService->sendBuddyRequestAs(applicant, me, "加个好友");
    settle();
    add(application(0, stranger, "没发过请求"));
    add(application(2, stranger, "想加入", groupOwnerOf));
    add(application(0, applicant, "加个好友"));
    showInbox();
    server().clearRequests();

    // Top first, the rows are: the applicant's friend request, the stranger's join and the
    // stranger's friend request. Row 2 is the one the client does not know.
    cellAt(2)->refuseFriend();  // the client knows no request from the stranger
    finishRequests();
    EXPECT_EQ(hints(), Lines{"拒绝没成功"});
    EXPECT_TRUE(requestPaths().empty());
    EXPECT_EQ(listed().size(), 3u);
    clearHints();

    cellAt(0)->refuseFriend();
    finishRequests();
    // The known request is refused with status "2", and the row and the stored record both go.
    EXPECT_EQ(paramsOf("friend/applyRecord", "status"), Lines{"2"});
    EXPECT_EQ(listed().size(), 2u);
    EXPECT_EQ(stored().size(), 2u);

    // A group refusal the client does not know still removes the record; service trouble is hinted.
    reply("friend/applyRecord", testing_support::CannedReply::dropped());
    // Row 0 is now the stranger's join. The record goes even though the client does not know it,
    // and the dropped reply shows "网络错误".
    cellAt(0)->refuseFriend();
    finishRequests();
    EXPECT_EQ(hints(), Lines{"网络错误"});
    EXPECT_EQ(listed(), Lines{stranger + "//没发过请求"});
    clearHints();
    replyJson("friend/applyRecord", R"({"success":0,"message":"拒绝记录失败"})");
    // Once the stranger's request is known to the client, the refusal succeeds there. The
    // service's refusal message is shown as the hint, and the last record goes.
    imService->sendBuddyRequestAs(stranger, me, "x");
    settle();
    cellAt(0)->refuseFriend();
    finishRequests();
    EXPECT_EQ(hints(), Lines{"拒绝记录失败"});
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(stored().empty());
}

TEST_F(ApplyInboxTest, SwipingRefusesWithoutTheServiceAndKeepsCellsOnTheirRecords)
{
    imService->sendBuddyRequestAs(applicant, me, "加个好友");
    settle();
    add(application(0, applicant, "加个好友"));
    add(application(0, stranger, "没发过请求"));
    add(application(2, stranger, "想加入", groupOwnerOf));
    // Top first, the rows are: the invitation, the stranger's join, the stranger's friend request
    // and the applicant's friend request.
    add(application(1, stranger, "邀请你", "g-invite"));
    auto screen = showInbox();
    auto& table = *screen->tableView();
    server().clearRequests();

    // The friend request the client does not know: "拒绝失败", the row stays.
    ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(2, 0)));
    ASSERT_TRUE(table.tapDeleteConfirmationButton());
    driver.settle();
    EXPECT_EQ(hints(), Lines{"拒绝失败"});
    EXPECT_EQ(listed().size(), 4u);
    clearHints();

    // Group refusals always remove their record (the invitation is unknown to the client).
    auto acceptCell = cellAt(3);  // the known friend request, below the rows going away
    ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(table.tapDeleteConfirmationButton());
    driver.settle();
    ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(table.tapDeleteConfirmationButton());
    driver.settle();
    // The screen order is newest on top, while the store order is oldest first; both now hold the
    // same two friend requests.
    EXPECT_EQ(listed(), (Lines{stranger + "//没发过请求", applicant + "//加个好友"}));
    EXPECT_EQ(stored(), (Lines{applicant + "//加个好友", stranger + "//没发过请求"}));
    EXPECT_TRUE(requestPaths().empty()) << "a swipe tells the service nothing";
    EXPECT_TRUE(hints().empty());

    // The cell that showed the friend request still accepts that request.
    ASSERT_EQ(acceptCell->entity.lock(), screen->dataSource()[1]);
    driver.tap(*acceptCell->addButton);
    finishRequests();
    EXPECT_EQ(listed(), Lines{stranger + "//没发过请求"});
    EXPECT_EQ(paramsOf("friend/applyRecord", "hxKey"), Lines{applicant});

    // The friend request the client knows is refused by a swipe.
    imService->sendBuddyRequestAs(stranger, me, "x");
    settle();
    ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(table.tapDeleteConfirmationButton());
    driver.settle();
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(stored().empty());
}

TEST_F(ApplyInboxTest, AnUnreadableStoredListShowsNothingAndIsReplacedByTheNextApplication)
{
    // A plain string under the member's key reads as an empty inbox. The next application
    // overwrites it with a proper one-record list.
    platform::UserDefaults::standard().setString(me, "garbage");
    showInbox();
    EXPECT_TRUE(listed().empty());
    add(application(0, applicant, "新的"));
    EXPECT_EQ(stored(), Lines{applicant + "//新的"});
}

}  // namespace
}  // namespace friends_testing
