/*
 * Tests how `OtherPeopleViewController` loads another member's profile and topics and fills the
 * page from them. Opening the page sends `sysUser/allUserInfo` and `forum/myForum`. The profile
 * sets the title, header, buttons and follow-store cache, and its age, constellation, emotion
 * stage and occupation become the chips in row 0. The topic count sets the height of the topics
 * row. Other tests cover replies arriving in either order, the member's own page, refused, dropped
 * or malformed replies, a page with no member number, and the scroll rule. The helpers `chipTexts`
 * and `postRowHeight` read the chips and the row height back from the page's table.
 */
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "profile/WJMyDataTableViewCell.h"
#include "tests/profile/member/MemberProfileTest.h"

namespace member_testing {
namespace {

using platform::Json;
using testing_support::CannedReply;

class MemberProfilePageTest : public MemberProfileTest {
protected:
    // Collects the chip labels' texts of the first row's `WJMyDataTableViewCell`, in the order the
    // cell returns them.
    std::vector<std::string> chipTexts(OtherPeopleViewController& page)
    {
        auto table = page.OtherPeopletable.lock();
        auto cell = std::dynamic_pointer_cast<WJMyDataTableViewCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
        std::vector<std::string> texts;
        for (const auto& chip : cell->chips()) {
            texts.push_back(ui::Driver::textOf(*chip));
        }
        return texts;
    }
    double postRowHeight(OtherPeopleViewController& page)
    {
        auto table = page.OtherPeopletable.lock();
        // Asks the page for the topics row's height, the same way the table would ask its
        // delegate.
        return page.heightForRowAtIndexPath(*table, ui::IndexPath{0, 1});
    }
};

TEST_F(MemberProfilePageTest, BothRequestsCarryTheirParametersAndTheProfileFillsThePage)
{
    auto page = openProfile(kOtherPomar);

    auto profile = requestsTo("sysUser/allUserInfo");
    ASSERT_EQ(profile.size(), 1u);
    // `sent` strips `ts` and `sign`, so only `pomar` remains.
    EXPECT_EQ(sent(profile[0]), (std::map<std::string, std::string>{{"pomar", kOtherPomar}}));
    auto topics = requestsTo("forum/myForum");
    ASSERT_EQ(topics.size(), 1u);
    // The topics are asked for in pages of two, starting at page 1.
    EXPECT_EQ(sent(topics[0]),
              (std::map<std::string, std::string>{{"pomar", kOtherPomar}, {"page", "1"}, {"pageSize", "2"}}));

    EXPECT_EQ(page->title(), kOtherName);
    EXPECT_EQ(ui::Driver::textOf(*page->headView()->nameLabel), kOtherName);
    // "12" is the `attentionCount` that `profileJson` gives every profile.
    EXPECT_EQ(ui::Driver::textOf(*page->headView()->attentionLabel), "12");
    EXPECT_EQ(page->addBtn->titleForState(ui::ControlStateNormal), "关注Ta");
    EXPECT_TRUE(driver.hasText("发消息"));
    EXPECT_FALSE(page->separator->isHidden());
    EXPECT_FALSE(page->headView()->claimBtn->isHidden());
    EXPECT_FALSE(hudShown(*page));
    // The profile goes into the cache of members not followed.
    EXPECT_EQ(cachedRow(kOtherPomar, "unfollowingTable").value("userName", ""), kOtherName);
    EXPECT_TRUE(cachedRow(kOtherPomar, "followingTable").is_null());
}

TEST_F(MemberProfilePageTest, RepliesApplyInEitherOrderAndEachHidesTheIndicator)
{
    for (bool profileFirst : {true, false}) {
        SCOPED_TRACE(profileFirst ? "profile first" : "topics first");
        // Each pass starts with no recorded requests and with held replies enabled again.
        server().clearRequests();
        server().holdAgain();
        CannedReply topics = CannedReply::json(topicsReply(2));
        // In the profile-first pass, the topics reply is held back. In the other pass, the profile
        // handler is replaced by one whose reply is held back instead.
        topics.held = profileFirst;
        reply("forum/myForum", topics);
        if (!profileFirst) {
            server().handle("POST", "/a2a/sysUser/allUserInfo", [](const testing_support::RecordedRequest&) {
                return CannedReply::json(
                           Json{{"success", 1}, {"code", 1}, {"data", profileJson(kOtherPomar)}}.dump())
                    .heldBack();
            });
        }
        auto page = openProfile(kOtherPomar, false);
        // The indicator shows while both requests are pending.
        EXPECT_TRUE(hudShown(*page));
        // The first reply hides the one indicator, whichever it is.
        waitUntil([&] { return !page->title().empty() || !page->mineDataArr->empty(); });
        driver.settle(0.5);
        // The title is still empty exactly when the topics reply came first.
        EXPECT_EQ(page->title().empty(), !profileFirst);
        EXPECT_FALSE(hudShown(*page));
        // Releasing the held reply lets the second request complete, and both results must then be
        // on the page.
        server().releaseHeld();
        finish();
        EXPECT_EQ(page->title(), kOtherName);
        EXPECT_EQ(page->mineDataArr->size(), 2u);
        // For `kOtherPomar` the chips read age 33, the constellation, `emotionStage` "1" shown as
        // "单身", and the occupation.
        EXPECT_EQ(chipTexts(*page), (std::vector<std::string>{"33", "处女座", "单身", "软件工程师"}));
        EXPECT_DOUBLE_EQ(postRowHeight(*page), 213);
    }
}

TEST_F(MemberProfilePageTest, ChipsFollowTheProfileFields)
{
    struct Case {
        const char* name;
        Json fields;  // replace the profile's age, constellation, stage and occupation
        std::vector<std::string> chips;
    };
    const std::vector<Case> cases = {
        {"all four", {{"age", "28"}, {"constellation", "天秤座"}, {"emotionStage", "1"}, {"occupation", "设计师"}},
         {"28", "天秤座", "单身", "设计师"}},
        {"age 0, no constellation, in love", {{"age", "0"}, {"emotionStage", "2"}, {"occupation", "教师"}},
         {"恋爱", "教师"}},
        {"no stage", {{"age", "30"}}, {"30"}},
        {"stage 0", {{"emotionStage", "0"}}, {"单身"}},
        {"stage as a number", {{"emotionStage", 2}, {"constellation", "白羊座"}}, {"白羊座", "恋爱"}},
        {"nothing", Json::object(), {}},
        // A member who gave no birthday: the service sends the facts empty, and no chip stands for them.
        {"no birthday", {{"age", ""}, {"constellation", ""}, {"emotionStage", "1"}, {"occupation", "设计师"}},
         {"单身", "设计师"}},
        {"blank constellation and occupation", {{"age", "26"}, {"constellation", " "}, {"occupation", "  "}}, {"26"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The four fields are erased first, so each case starts with none of them and adds only
        // its own.
        Json profile = profileJson(kOtherPomar);
        for (const char* key : {"age", "constellation", "emotionStage", "occupation"}) {
            profile.erase(key);
        }
        profile.update(c.fields);
        setProfile(kOtherPomar, profile);
        auto page = openProfile(kOtherPomar);
        // `otherDataMineAr` must hold exactly the strings the chips show. Age "0", empty strings
        // and blank strings give no chip. Stage "0" or "1" gives "单身", and "2" as a string or a
        // number gives "恋爱".
        EXPECT_EQ(page->otherDataMineAr, c.chips);
        EXPECT_EQ(chipTexts(*page), c.chips);
    }
}

TEST_F(MemberProfilePageTest, TopicRowHeightFollowsTheTopicCountAndTheRowOpensTheMembersTopics)
{
    // No topics gives a height of 45, one gives 133 and two give 213. Three topics still give 213.
    for (auto [count, height] : std::vector<std::pair<int, double>>{{0, 45}, {1, 133}, {2, 213}, {3, 213}}) {
        SCOPED_TRACE(count);
        replyJson("forum/myForum", topicsReply(count));
        auto page = openProfile(kOtherPomar);
        EXPECT_EQ(page->mineDataArr->size(), size_t(count));
        EXPECT_DOUBLE_EQ(postRowHeight(*page), height);
    }
    auto page = openProfile(kOtherPomar);
    // Selecting the topics row pushes the posts screen for the member shown, titled "Ta的帖子".
    driver.selectRow(1, 0, page->OtherPeopletable.lock().get());
    driver.settle();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->pomarId, kOtherPomar);
    EXPECT_EQ(posts[0]->title(), "Ta的帖子");
    EXPECT_EQ(driver.topScreen(), posts[0].get());
    // Row 0 opens nothing.
    driver.pressBack();
    driver.settle();
    driver.selectRow(0, 0, page->OtherPeopletable.lock().get());
    driver.settle();
    EXPECT_EQ(posts.size(), 1u);
    EXPECT_EQ(driver.topScreen(), page.get());
}

TEST_F(MemberProfilePageTest, OwnPageShowsTheProfileWithoutBarReportButtonOrCacheWrite)
{
    auto page = openProfile(kOwnPomar);
    EXPECT_EQ(page->title(), "小月");
    EXPECT_TRUE(page->addBtn->isHidden());
    EXPECT_TRUE(page->messageBtn->isHidden());
    EXPECT_TRUE(page->separator->isHidden());
    EXPECT_TRUE(page->headView()->claimBtn->isHidden());
    EXPECT_TRUE(page->headView()->backClaimView->isHidden());
    EXPECT_FALSE(page->headView()->nameLabel->isHidden());
    // The member's own profile is written to neither cache table.
    EXPECT_TRUE(cachedRow(kOwnPomar, "unfollowingTable").is_null());
    EXPECT_TRUE(cachedRow(kOwnPomar, "followingTable").is_null());
    EXPECT_FALSE(driver.hasText("发消息"));
}

TEST_F(MemberProfilePageTest, FollowTitleComesFromTheFollowedUserTable)
{
    follow({kFollowedPomar});
    auto page = openProfile(kFollowedPomar);
    EXPECT_EQ(page->addBtn->titleForState(ui::ControlStateNormal), "已关注");
    // A followed member's profile refreshes its row among the followed users.
    EXPECT_EQ(cachedRow(kFollowedPomar, "followingTable").value("occupation", ""), "软件工程师");
    EXPECT_TRUE(cachedRow(kFollowedPomar, "unfollowingTable").is_null());
}

TEST_F(MemberProfilePageTest, RefusedOrFailedProfileLeavesThePageEmptyWithAHint)
{
    // No profile is registered for "9999". The handler's refusal message becomes the hint, and the
    // follow button gets no title at all.
    auto unknown = openProfile("9999");
    EXPECT_EQ(hints(), (std::vector<std::string>{"该用户不存在"}));
    EXPECT_TRUE(unknown->title().empty());
    EXPECT_TRUE(unknown->otherDataMineAr.empty());
    EXPECT_FALSE(unknown->addBtn->titleForState(ui::ControlStateNormal));
    EXPECT_FALSE(hudShown(*unknown));
    clearHints();

    reply("sysUser/allUserInfo", CannedReply::dropped());
    auto failed = openProfile(kOtherPomar);
    // A dropped profile reply shows "网络错误" and leaves no profile model.
    EXPECT_EQ(hints(), (std::vector<std::string>{"网络错误"}));
    EXPECT_FALSE(failed->friendModel);
    EXPECT_FALSE(hudShown(*failed));
}

TEST_F(MemberProfilePageTest, MalformedProfileRepliesGiveAClearOutcome)
{
    struct Case {
        const char* name;
        std::string body;
    };
    // Each body must leave the page without a profile model, its title empty and both buttons
    // inert.
    const std::vector<Case> cases = {
        {"data null", R"({"success":1,"code":1,"message":"","data":null})"},
        {"data a list", R"({"success":1,"code":1,"message":"","data":[{"pomar":"2002"}]})"},
        {"no data", R"({"success":1})"},
        {"not an object", R"([1,2,3])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyJson("sysUser/allUserInfo", c.body);
        auto page = openProfile(kOtherPomar);
        EXPECT_FALSE(page->friendModel);
        EXPECT_FALSE(hudShown(*page));
        EXPECT_TRUE(page->title().empty());
        driver.tap(*page->addBtn);
        driver.tap("发消息");
        finish();
        EXPECT_TRUE(requestsTo("attention/add").empty());
        EXPECT_TRUE(chats.empty());
        clearHints();
    }
}

TEST_F(MemberProfilePageTest, ProfileWithoutAccountNameTakesTheOneOfItsNumber)
{
    Json profile = profileJson(kOtherPomar);
    // With no `hxKey` in the profile, the page uses the key derived from the number, both in its
    // model and for the chat it opens.
    profile.erase("hxKey");
    setProfile(kOtherPomar, profile);
    auto page = openProfile(kOtherPomar);
    ASSERT_TRUE(page->friendModel);
    EXPECT_EQ(page->friendModel->hxKey, TvTools::GetHxKey(kOtherPomar));
    EXPECT_EQ(cachedRow(kOtherPomar, "unfollowingTable").value("userName", ""), kOtherName);
    driver.tap("发消息");
    driver.settle();
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]->chatter, TvTools::GetHxKey(kOtherPomar));
}

TEST_F(MemberProfilePageTest, MalformedTopicRepliesKeepTheTopicsAndNeverCrash)
{
    replyJson("forum/myForum", topicsReply(2));
    auto page = openProfile(kOtherPomar);
    ASSERT_EQ(page->mineDataArr->size(), 2u);

    struct Case {
        const char* name;
        std::string body;
        size_t topics;
    };
    // The cases run in order on one page. A `code` of null or 0 keeps the two topics, null data
    // clears them to 0, null and numeric entries are dropped to leave 1, and the non-JSON reply
    // keeps that 1.
    const std::vector<Case> cases = {
        {"code null", R"({"code":null,"data":[{"title":"x"}]})", 2},
        {"code 0", R"({"code":0,"message":"出错了","data":[]})", 2},
        {"data null", R"({"code":1,"data":null})", 0},
        {"null entries", R"({"code":1,"data":[null,{"title":null,"img":null},7]})", 1},
        {"not JSON", "<html>", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "not JSON") {
            // A body that is not JSON needs `reply` with a malformed canned reply rather than
            // `replyJson`.
            reply("forum/myForum", CannedReply::malformedJson());
        } else {
            replyJson("forum/myForum", c.body);
        }
        // Only the topics are reloaded, so the title set by the first profile reply must survive
        // every case.
        page->loadOtherData();
        finish();
        EXPECT_EQ(page->mineDataArr->size(), c.topics);
        EXPECT_FALSE(hudShown(*page));
        clearHints();
    }
    EXPECT_EQ(page->title(), kOtherName);
}

TEST_F(MemberProfilePageTest, PageWithoutMemberNumberSendsNothingAndStaysInert)
{
    platform::ImClient::shared().blockImBuddy(TvTools::GetHxKey(""), 0);
    finish();
    auto page = openProfile(std::nullopt);
    EXPECT_TRUE(requestsTo("sysUser/allUserInfo").empty());
    EXPECT_TRUE(requestsTo("forum/myForum").empty());
    // No blacklist prompt overlay appears on the page.
    EXPECT_FALSE(overlayOn(*page));
    EXPECT_FALSE(hudShown(*page));
    driver.tap(*page->addBtn);
    driver.tap("发消息");
    finish();
    EXPECT_TRUE(requestsTo("attention/add").empty());
    EXPECT_TRUE(chats.empty());
}

TEST_F(MemberProfilePageTest, ScrollingSetsTheScrollableHeightToTheScreenPlusFifty)
{
    replyJson("forum/myForum", topicsReply(2));
    auto page = openProfile(kOtherPomar);
    auto table = page->OtherPeopletable.lock();
    // The rule holds right after each scroll; the table lays its content out again afterwards.
    table->setContentOffset(ui::Point{0, 30});
    // Width 0, height the screen height plus 50. For example, a 667-point screen gives 717.
    EXPECT_EQ(table->contentSize(), (ui::Size{0, ui::Screen::bounds().height() + 50}));
    driver.settle();
    table->setContentOffset(ui::Point{0, -40});
    EXPECT_EQ(table->contentSize(), (ui::Size{0, ui::Screen::bounds().height() + 50}));
}

}  // namespace
}  // namespace member_testing
