#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoReports.h"

using platform::Json;

namespace {

// The reports the stand-in service takes, as the runner starts it.
class DemoReportsTest : public DemoServiceFixture {
protected:
    // Reads the world afresh on each call, so it reflects every post made so far in the test.
    std::vector<standin::DemoReport> reports() { return standin::demoReports(*world_); }
};

TEST_F(DemoReportsTest, EachReportIsKeptWithItsReporterReasonAndWhatItNames)
{
    // The expected report is written in the order the checks below read it: member, content,
    // complainType, forumId, pomar, groupId.
    struct Case {
        Fields fields;
        standin::DemoReport kept;
    };
    // The reporter is "10086" in every case because each post uses demoToken. A forum report keeps
    // forumId and pomar, album and member reports keep pomar, and a group report keeps only
    // groupId.
    const std::vector<Case> cases = {
        {{{"content", "广告骚扰"}, {"complainType", "forum"}, {"forumId", "12"}, {"pomar", "100003"}},
         {"10086", "广告骚扰", "forum", "12", "100003", ""}},
        {{{"content", "色情低俗"}, {"complainType", "album"}, {"pomar", "100004"}},
         {"10086", "色情低俗", "album", "", "100004", ""}},
        {{{"content", "政治敏感"}, {"complainType", "member"}, {"pomar", "100005"}},
         {"10086", "政治敏感", "member", "", "100005", ""}},
        {{{"content", "垃圾信息"}, {"complainType", "group"}, {"groupId", "g-7"}},
         {"10086", "垃圾信息", "group", "", "", "g-7"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].kept.complainType);
        Json reply = post("complaint/complain", cases[i].fields, demoToken());
        EXPECT_EQ(reply["success"], 1) << reply.dump();
        const auto kept = reports();
        // One service runs for the whole test, so reports pile up: after case i exactly i + 1 are
        // kept, and the newest is last.
        ASSERT_EQ(kept.size(), i + 1);
        const auto& report = kept.back();
        const auto& want = cases[i].kept;
        EXPECT_EQ(report.member, want.member);
        EXPECT_EQ(report.content, want.content);
        EXPECT_EQ(report.complainType, want.complainType);
        EXPECT_EQ(report.forumId, want.forumId);
        EXPECT_EQ(report.pomar, want.pomar);
        EXPECT_EQ(report.groupId, want.groupId);
    }
}

TEST_F(DemoReportsTest, AReportWithoutAReasonOrATargetIsRefusedAndNotKept)
{
    struct Case {
        Fields fields;
        std::string message;
    };
    // The reason is checked before the target. Only the first case lacks content; the rest give no
    // kind, a forum without an id, a non-numeric forum id, an album without pomar, a group without
    // groupId, or the unknown kind "news".
    const std::vector<Case> cases = {
        {{{"complainType", "forum"}, {"forumId", "12"}}, "请选择举报原因"},
        {{{"content", "广告骚扰"}}, "举报对象不存在"},
        {{{"content", "广告骚扰"}, {"complainType", "forum"}}, "举报对象不存在"},
        {{{"content", "广告骚扰"}, {"complainType", "forum"}, {"forumId", "abc"}}, "举报对象不存在"},
        {{{"content", "广告骚扰"}, {"complainType", "album"}}, "举报对象不存在"},
        {{{"content", "广告骚扰"}, {"complainType", "group"}, {"pomar", "100003"}}, "举报对象不存在"},
        {{{"content", "广告骚扰"}, {"complainType", "news"}, {"pomar", "100003"}}, "举报对象不存在"},
    };
    for (const auto& c : cases) {
        Json reply = post("complaint/complain", c.fields, demoToken());
        EXPECT_EQ(reply["success"], 0) << reply.dump();
        EXPECT_EQ(reply["message"], c.message);
    }
    // Refused reports leave nothing behind.
    EXPECT_TRUE(reports().empty());
}

// A member's reports are kept to her latest twenty, each with its reason and
// the key of its kind and nothing else the request carried; a topic's
// number is kept as a number; another member's reports are her own.
TEST_F(DemoReportsTest, AMemberKeepsHerLatestReportsAndNothingElseTheyCarried)
{
    // Five more than one member may keep, so the five oldest must be dropped.
    const size_t sent = standin::DemoWorld::kReportsPerMember + 5;
    for (size_t i = 0; i < sent; ++i) {
        const Json reply = post("complaint/complain",
                                {{"content", "垃圾信息"},
                                 {"complainType", "forum"},
                                 {"forumId", std::string(1000, '0') + std::to_string(100 + i)},
                                 {"pomar", "100003"},
                                 {"groupId", std::string(200'000, 'g')},
                                 {"extra", std::string(100'000, 'x')}},
                                demoToken());
        ASSERT_EQ(reply["success"], 1) << reply.dump().substr(0, 200);
    }
    const Json other =
        post("complaint/complain", {{"content", "广告骚扰"}, {"complainType", "member"}, {"pomar", "10086"}},
             tokenOf("100004"));
    ASSERT_EQ(other["success"], 1) << other.dump();
    const auto kept = reports();
    ASSERT_EQ(kept.size(), standin::DemoWorld::kReportsPerMember + 1);
    for (size_t i = 0; i < standin::DemoWorld::kReportsPerMember; ++i) {
        EXPECT_EQ(kept[i].member, "10086");
        // With cap N and N + 5 sent, kept[i] is the id sent at step i + 5, so kept[0] is "105".
        EXPECT_EQ(kept[i].forumId, std::to_string(100 + sent - standin::DemoWorld::kReportsPerMember + i));
        EXPECT_EQ(kept[i].groupId, "");
    }
    // Another member's report does not count against the demo account's quota and comes last in
    // the order kept.
    EXPECT_EQ(kept.back().member, "100004");
    // The stored rows hold neither "extra" nor the oversized values, so each one dumps to under
    // 200 characters.
    for (const auto& row : world_->reports()) {
        EXPECT_FALSE(row.contains("extra")) << row.dump().substr(0, 200);
        EXPECT_LT(row.dump().size(), 200u);
    }
}

}  // namespace
