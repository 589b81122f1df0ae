// The changes the app sends about the member herself (her feedback, her
// friend requests and answers, the shares she made): each acts for the member
// of the token, checks what it is sent and keeps it, or refuses and keeps
// nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoApplications.h"
#include "tools/standin/DemoMe.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoNews.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

using ChangeFields = std::vector<std::pair<std::string, std::string>>;

// `text` `times` over.
std::string repeatedText(const std::string& text, size_t times)
{
    // Appends the text once per pass, so zero times gives an empty string and "ab" three times
    // gives "ababab"; the cases below use it to build a value one unit past a limit.
    std::string out;
    for (size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Reads rows straight from the world's store, so each check sees what a change actually kept, not
// only what the reply claimed.
class DemoMemberChangesTest : public DemoStateFixture {
protected:
    // An empty optional means no row is kept under that part and id; the tests use it as a flag in
    // EXPECT_FALSE and ASSERT_TRUE.
    std::optional<Json> kept(const char* part, const std::string& id) const
    {
        return world_->store()->row(part, id);
    }
};

// One wrong way to send a change: the name labels the trace, the fields go out exactly as listed,
// and the message is the refusal expected.
struct RefusedChangeCase {
    const char* name;
    ChangeFields fields;
    std::string message;
};

// A path with fields that must be taken, the ways it must be refused, and where the demo account's
// accepted change must appear; an empty success message means the reply must carry an empty
// message, since a missing one reads as "?".
struct MemberChangeCase {
    const char* path;
    ChangeFields valid;
    std::vector<RefusedChangeCase> bad;
    const char* part;
    std::string keptId;  // the row the demo account's change is kept in
    std::string message;  // of the success
};

std::vector<MemberChangeCase> memberChangeCases()
{
    // The friend's key, her own key and a key for a number with no account drive the account
    // checks of the friend paths.
    const std::string friendKey = standin::demoHxKey("100003");
    const std::string ownKey = standin::demoHxKey("10086");
    const std::string nobody = standin::demoHxKey("999999");
    // A valid feedback; the contact is non-empty so the kept row can later be checked for it.
    const ChangeFields feedback = {
        {"type", "3"}, {"userName", "林小月"}, {"tel", "13800138000"}, {"content", "希望头像可以换个边框"}};
    // Copies the valid feedback and swaps the value of the named field only, so each refused case
    // differs in exactly one field and its message can be tied to that field.
    auto feedbackWith = [&](const std::string& name, const std::string& value) {
        auto fields = feedback;
        for (auto& [key, text] : fields) {
            if (key == name) {
                text = value;
            }
        }
        return fields;
    };
    // Kept ids join the member number with the target: member:key for friends, and
    // member:item:target for shares, so 101 shared to target 2 is "10086:101:2"; the last share
    // item is beyond the largest 64-bit integer and must be refused like an unknown item.
    return {
        {"feedback/add",
         feedback,
         {
             {"no category", feedbackWith("type", ""), standin::kFeedbackTypeWrong},
             {"category 0", feedbackWith("type", "0"), standin::kFeedbackTypeWrong},
             {"category 6", feedbackWith("type", "6"), standin::kFeedbackTypeWrong},
             {"category with text", feedbackWith("type", "3a"), standin::kFeedbackTypeWrong},
             {"no content", feedbackWith("content", ""), standin::kFeedbackEmpty},
             {"blanks", feedbackWith("content", " \t\n\u3000\u200b\u200e"), standin::kFeedbackEmpty},
             {"the refused content", feedbackWith("content", standin::kRefusedFeedbackContent),
              standin::kRefusedFeedbackMessage},
             {"content too long", feedbackWith("content", repeatedText("好", standin::kFeedbackContentLimit + 1)),
              standin::kFeedbackTooLong},
             {"contact too long", feedbackWith("tel", repeatedText("1", standin::kFeedbackFieldLimit + 1)),
              standin::kFeedbackFieldTooLong},
             {"name too long", feedbackWith("userName", repeatedText("林", standin::kFeedbackFieldLimit + 1)),
              standin::kFeedbackFieldTooLong},
         },
         "feedback",
         "10086",
         "反馈成功"},
        {"friend/applyRecord",
         {{"hxKey", friendKey}, {"status", "0"}},
         {
             {"no account", {{"hxKey", ""}, {"status", "0"}}, standin::kDemoUnknownAccount},
             {"an account nobody has", {{"hxKey", nobody}, {"status", "1"}}, standin::kDemoUnknownAccount},
             {"her own account", {{"hxKey", ownKey}, {"status", "0"}}, standin::kDemoOwnAccount},
             {"status 3", {{"hxKey", friendKey}, {"status", "3"}}, standin::kDemoApplicationStatusWrong},
             {"status -1", {{"hxKey", friendKey}, {"status", "-1"}}, standin::kDemoApplicationStatusWrong},
             {"no status", {{"hxKey", friendKey}}, standin::kDemoApplicationStatusWrong},
             {"status with text", {{"hxKey", friendKey}, {"status", "1x"}}, standin::kDemoApplicationStatusWrong},
         },
         "friendApplications",
         "10086:" + friendKey,
         ""},
        {"friend/addByKey",
         {{"hxKey", friendKey}},
         {
             {"no account", {{"hxKey", ""}}, standin::kDemoUnknownAccount},
             {"an account nobody has", {{"hxKey", nobody}}, standin::kDemoUnknownAccount},
             {"her own account", {{"hxKey", ownKey}}, standin::kDemoOwnAccount},
         },
         "friendsAdded",
         "10086:" + friendKey,
         ""},
        {"share/out",
         {{"shareType", "1"}, {"shareWith", "2"}, {"typeId", "101"}},
         {
             {"share type 2", {{"shareType", "2"}, {"shareWith", "2"}, {"typeId", "101"}},
              standin::kDemoShareTypeWrong},
             {"no share type", {{"shareWith", "2"}, {"typeId", "101"}}, standin::kDemoShareTypeWrong},
             {"target 0", {{"shareType", "1"}, {"shareWith", "0"}, {"typeId", "101"}},
              standin::kDemoShareTargetWrong},
             {"target 6", {{"shareType", "1"}, {"shareWith", "6"}, {"typeId", "101"}},
              standin::kDemoShareTargetWrong},
             {"an item nobody has", {{"shareType", "1"}, {"shareWith", "2"}, {"typeId", "999999"}}, "内容不存在"},
             {"no item", {{"shareType", "1"}, {"shareWith", "2"}, {"typeId", ""}}, "内容不存在"},
             {"an item past every number",
              {{"shareType", "1"}, {"shareWith", "2"}, {"typeId", "92233720368547758070"}},
              "内容不存在"},
         },
         "shares",
         "10086:101:2",
         ""},
    };
}

// Without a token the service gave, with a value it cannot take, each is
// refused and keeps nothing; sent right by a member, it is kept for her and
// is still there when the service is opened again.
TEST_F(DemoMemberChangesTest, EachChangeIsKeptForTheTokensMemberOrRefusedKeepingNothing)
{
    // A token-shaped value the service never issued, so it must be refused like no token at all.
    const std::string madeUp = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    // Each kept row under "part/id", so it can be compared once the service has been opened again.
    std::vector<std::pair<std::string, Json>> keptNow;
    const std::string token = demoToken();  // its login keeps a session first
    for (const auto& change : memberChangeCases()) {
        SCOPED_TRACE(change.path);
        // A snapshot of every row, so any refusal that wrote something shows up as a difference.
        const auto before = keptRows(state_);
        // No token, a made-up one, and a bare member number: a member's number is not a token.
        for (const std::string& other : {std::string(), madeUp, std::string("10086")}) {
            const Json reply = post(change.path, change.valid, other);
            // The default of 1 makes a reply without a success field fail this check.
            EXPECT_EQ(reply.value("success", 1), 0);
            EXPECT_EQ(reply.value("message", ""), StandinService::kLoginFirst);
        }
        for (const auto& bad : change.bad) {
            SCOPED_TRACE(bad.name);
            const Json reply = post(change.path, bad.fields, token);
            EXPECT_EQ(reply.value("success", 1), 0);
            EXPECT_EQ(reply.value("message", ""), bad.message);
        }
        // Both checks assume no case's valid change was sent before; each case keeps into its own
        // part, so earlier cases cannot have written this row.
        EXPECT_EQ(keptRows(state_), before);
        EXPECT_FALSE(kept(change.part, change.keptId));

        // Only after every refusal is the valid change sent, with the logged-in token.
        const Json reply = post(change.path, change.valid, token);
        EXPECT_EQ(reply.value("success", 0), 1);
        EXPECT_EQ(reply.value("message", "?"), change.message);
        const auto row = kept(change.part, change.keptId);
        ASSERT_TRUE(row);
        keptNow.emplace_back(std::string(change.part) + "/" + change.keptId, *row);
    }
    // What was kept is what was sent.
    const Json feedback = *kept("feedback", "10086");
    // Feedback is kept as a list per member; one send gives one entry.
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0]["content"], "希望头像可以换个边框");
    // The category was sent as the text "3" but is kept as a number.
    EXPECT_EQ(feedback[0]["type"], 3);
    EXPECT_EQ(feedback[0]["tel"], "13800138000");
    EXPECT_EQ((*kept("friendApplications", "10086:" + standin::demoHxKey("100003")))["status"], 0);
    // A share row counts how often it was made, starting at 1.
    EXPECT_EQ((*kept("shares", "10086:101:2"))["times"], 1);

    // Reopens the service over the same state; every row kept before must come back unchanged.
    restart();
    for (const auto& [where, value] : keptNow) {
        SCOPED_TRACE(where);
        // Part names contain no slash, so the first slash always separates the part from the id,
        // even if the id has more slashes.
        const size_t slash = where.find('/');
        EXPECT_EQ(kept(where.substr(0, slash).c_str(), where.substr(slash + 1)), value);
    }
    // The same share again counts on what the earlier run kept.
    const Json again = post("share/out", {{"shareType", "1"}, {"shareWith", "2"}, {"typeId", "101"}}, demoToken());
    EXPECT_EQ(again.value("success", 0), 1);
    // The second share adds to the count read back after the restart rather than starting again at
    // 1.
    EXPECT_EQ((*kept("shares", "10086:101:2"))["times"], 2);
}

// Each change is kept for the member whose token sent it, never for another;
// an answer to a request replaces her earlier record about that account.
TEST_F(DemoMemberChangesTest, TwoMembersKeepTheirOwnChanges)
{
    // The registration reply's message is used below as the newcomer's token, and its data gives
    // her member number.
    const Json registered = registerAccount("13900139077", "abc123", "新人");
    ASSERT_EQ(registered.value("success", 0), 1);
    const std::string newcomer = registered["data"].value("pomar", "");
    const std::string newcomerKey = standin::demoHxKey(newcomer);
    const std::string other = tokenOf("100003");

    // A registered account is one the service knows.
    ASSERT_EQ(post("friend/applyRecord", {{"hxKey", newcomerKey}, {"status", "0"}}, other).value("success", 0), 1);
    ASSERT_EQ(post("friend/applyRecord", {{"hxKey", standin::demoHxKey("100003")}, {"status", "1"}},
                   registered.value("message", ""))
                  .value("success", 0),
              1);
    ASSERT_EQ(post("friend/applyRecord", {{"hxKey", newcomerKey}, {"status", "2"}}, other).value("success", 0), 1);
    // One row per member and key: the later status 2 overwrote the 0.
    EXPECT_EQ((*kept("friendApplications", "100003:" + newcomerKey))["status"], 2);
    // The newcomer's answer is kept under her own number, not under the account she answered.
    EXPECT_EQ((*kept("friendApplications", newcomer + ":" + standin::demoHxKey("100003")))["status"], 1);
    EXPECT_FALSE(kept("friendApplications", "10086:" + newcomerKey));

    // A share by 100003 is kept under her number alone; the demo account has no row for the same
    // item and target.
    ASSERT_EQ(post("share/out", {{"shareType", "1"}, {"shareWith", "5"}, {"typeId", "501"}}, other)
                  .value("success", 0),
              1);
    EXPECT_TRUE(kept("shares", "100003:501:5"));
    EXPECT_FALSE(kept("shares", "10086:501:5"));

    // An empty name and contact are accepted; only category and content are required.
    ASSERT_EQ(post("feedback/add", {{"type", "1"}, {"userName", ""}, {"tel", ""}, {"content", "好用"}}, other)
                  .value("success", 0),
              1);
    EXPECT_TRUE(kept("feedback", "100003"));
    EXPECT_FALSE(kept("feedback", "10086"));
}

// A member's feedback keeps her latest ones only, so no sender makes the
// store grow; a content of exactly the limit is taken.
TEST_F(DemoMemberChangesTest, FeedbackKeepsTheMembersLatestOnly)
{
    // Returns only the success flag of one feedback sent by the demo account.
    auto send = [&](const std::string& content) {
        return post("feedback/add", {{"type", "2"}, {"userName", "林小月"}, {"tel", ""}, {"content", content}},
                    demoToken())
            .value("success", 0);
    };
    // Content of exactly the limit is taken; one more character is refused in the earlier test.
    ASSERT_EQ(send(repeatedText("长", standin::kFeedbackContentLimit)), 1);
    // Sends as many more as are kept, so the first, long feedback is pushed out.
    for (size_t i = 1; i <= standin::kFeedbackKept; ++i) {
        ASSERT_EQ(send("第" + std::to_string(i) + "条"), 1);
    }
    const Json feedback = *kept("feedback", "10086");
    ASSERT_EQ(feedback.size(), standin::kFeedbackKept);
    // Entries run oldest first: the long one is gone and "第1条" now leads.
    EXPECT_EQ(feedback[0]["content"], "第1条");
    EXPECT_EQ(feedback[standin::kFeedbackKept - 1]["content"], "第" + std::to_string(standin::kFeedbackKept) + "条");
}

}  // namespace
