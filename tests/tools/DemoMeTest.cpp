#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoMe.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// The Me tab's replies of the stand-in service, as the runner starts it.
class DemoMeTest : public DemoServiceFixture {
protected:
    Json myTopics(const std::string& pomar, int page, const std::string& token = "")
    {
        return post("forum/myForum", {{"pomar", pomar}, {"page", std::to_string(page)}, {"pageSize", "2"}}, token);
    }
};

TEST_F(DemoMeTest, OwnTopicsAreTheTokensMembersNewestFirstPageByPage)
{
    Json first = myTopics("", 1, demoToken());
    ASSERT_EQ(first["code"], 1);
    ASSERT_EQ(first["data"].size(), 2u);
    Json second = myTopics("", 2, demoToken());
    ASSERT_EQ(second["data"].size(), 2u);
    int64_t last = INT64_MAX;
    for (const Json& page : {first, second}) {
        for (const Json& topic : page["data"]) {
            EXPECT_EQ(topic["pomar"], "10086");
            // The card picture is the first small picture (empty for a topic without pictures).
            EXPECT_EQ(topic["img"], topic["indexImg"]);
            EXPECT_LT(topic["createTime"].get<int64_t>(), last);
            last = topic["createTime"].get<int64_t>();
        }
    }
    // Another member by number or by token; without either, nobody's: refused.
    for (const Json& reply : {myTopics("100003", 1), myTopics("", 1, tokenOf("100003"))}) {
        ASSERT_FALSE(reply["data"].empty());
        EXPECT_EQ(reply["data"][0]["pomar"], "100003");
    }
    EXPECT_EQ(myTopics("", 1)["message"], standin::StandinService::kLoginFirst);
    EXPECT_EQ(myTopics("", 1, "demo-token-10086")["message"], standin::StandinService::kLoginFirst);
    // Past the end, and a member without topics: empty lists.
    EXPECT_TRUE(myTopics("", 99, demoToken())["data"].empty());
    EXPECT_TRUE(myTopics("999999", 1)["data"].empty());
}

TEST_F(DemoMeTest, FeedbackIsTakenButTheDocumentedContentIsRefused)
{
    Fields feedback = {{"type", "3"}, {"userName", "林小月"}, {"tel", ""}, {"content", "希望头像可以换个边框"}};
    const Json taken = post("feedback/add", feedback, demoToken());
    EXPECT_EQ(taken["success"], 1);
    EXPECT_EQ(taken["message"], "反馈成功");
    feedback[3].second = standin::kRefusedFeedbackContent;
    Json refused = post("feedback/add", feedback, demoToken());
    EXPECT_EQ(refused["success"], 0);
    EXPECT_EQ(refused["message"], standin::kRefusedFeedbackMessage);
}

}  // namespace
