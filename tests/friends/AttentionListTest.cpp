/*
 * Tests the follow list screen. It fetches attention/list once with the member's pomar, fills
 * dataSourceArr in reply order, keeping duplicates and a missing name, and opens a profile on tap.
 * rowNames reads dataSourceArr directly and writes <null> for an absent userName. The second test
 * walks a table of replies: refused, malformed, nested too deep or dropped. For each it checks
 * which rows survive and whether a hint is shown.
 */
#include "foundation/account/TvTools.h"
#include "friends/following/QvUserAttentionCell.h"
#include "friends/following/QvUserAttentionListVC.h"
#include "platform/core/Json.h"
#include "tests/friends/FriendsTest.h"

namespace friends_testing {
namespace {

using AttentionListTest = FriendsTest;

std::vector<std::string> rowNames(QvUserAttentionListVC& screen)
{
    std::vector<std::string> names;
    for (const auto& user : screen.dataSourceArr) {
        names.push_back(user->userName.value_or("<null>"));
    }
    return names;
}

// Builds the screen for the given pomar only; callers show it and finish the requests themselves.
std::shared_ptr<QvUserAttentionListVC> opened(AttentionListTest& test, const std::string& pomar)
{
    auto screen = std::make_shared<QvUserAttentionListVC>();
    screen->setPomar(pomar);
    return screen;
}

TEST_F(AttentionListTest, ListsTheMembersFollowsInReplyOrderAndOpensTheirProfiles)
{
    // The reply repeats 100004 and has a member with no name, to show that rows are neither
    // deduplicated nor dropped.
    replyJson("attention/list", listReply({userJson("100004", "陈默"), userJson("100003", "苏晴"),
                                           userJson("100004", "陈默"), userJson("100006", nullptr)}));
    auto screen = opened(*this, "100002");
    showInTab(screen);
    finishRequests();
    auto requests = requestsTo("attention/list");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].parameter("pomar"), "100002");
    EXPECT_EQ(screen->title(), "Ta的关注");
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"陈默", "苏晴", "陈默", "<null>"}));
    // Both duplicate rows are drawn on screen, not only kept in the data.
    EXPECT_EQ(driver.findAll("陈默").size(), 2u);
    auto cell = driver.findOf<QvUserAttentionCell>();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->height(), QvUserAttentionCell::kRowHeight);
    EXPECT_EQ(cell->userImageView->cornerRadius(), 25);
    EXPECT_TRUE(hints().empty());

    driver.tap("苏晴");
    driver.settle();
    auto profile = top<RecordingProfile>();
    ASSERT_NE(profile, nullptr) << driver.dump();
    EXPECT_EQ(profile->pomarId, "100003");
    driver.pressBack();
    driver.settle();
    // Returning from the profile keeps all four rows.
    EXPECT_EQ(rowNames(*screen).size(), 4u);
    EXPECT_EQ(requestsTo("attention/list").size(), 1u) << "coming back asks nothing";
}

TEST_F(AttentionListTest, RefusedRepliesListWhatDataHoldsAndFailuresAreHinted)
{
    struct Case {
        testing_support::CannedReply reply;
        std::vector<std::string> names;
        bool hinted;
    };
    // A refused reply (listReply with 0) still lists what its data holds. Non-array data lists
    // nothing, and null or non-object entries are skipped; none of these is hinted. Malformed
    // JSON, the deep nesting and a dropped connection each show one hint.
    const std::vector<Case> cases = {
        {testing_support::CannedReply::json(listReply(platform::Json::array({userJson("100003", "苏晴")}), 0)), {"苏晴"}, false},
        {testing_support::CannedReply::json(listReply(nullptr, 0)), {}, false},
        {testing_support::CannedReply::json(listReply(platform::Json{{"a", 1}})), {}, false},
        {testing_support::CannedReply::json(R"({"success":1,"data":[null,"x",{"userName":"苏晴"}]})"), {"苏晴"}, false},
        {testing_support::CannedReply::malformedJson(), {}, true},
        // A member nested 100,000 arrays deep: the whole reply is refused.
        {testing_support::CannedReply::json(R"({"success":1,"data":[{"userName":"苏晴"},)" + std::string(100000, '[') +
                                            std::string(100000, ']') + "]}"),
         {},
         true},
        {testing_support::CannedReply::dropped(), {}, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        reply("attention/list", cases[i].reply);
        auto screen = opened(*this, "100002");
        showInTab(screen);
        finishRequests();
        EXPECT_EQ(rowNames(*screen), cases[i].names) << i;
        EXPECT_EQ(hints().size(), cases[i].hinted ? 1u : 0u) << i;
        // Hints are cleared after each case so the next count starts from zero.
        clearHints();
    }
}

}  // namespace
}  // namespace friends_testing
