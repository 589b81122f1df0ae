/*
 * Checks that dynamicParamQuery posts exactly one parameter, named by its DynamicParam kind, to
 * kDynamicParamQuery, and that it reports members only when the reply succeeds. Each test sets a
 * canned reply on the StepTest server and starts the query. It then calls finishRequests() before
 * reading the recorded requests and the callback counts, because the callbacks only run once the
 * request completes.
 */
#include "impressions/questionnaire/DynamicParamQuery.h"

#include <gtest/gtest.h>

#include "tests/impressions/questionnaire/StepTestSupport.h"

using step_testing::kDynamicParamQuery;
using step_testing::membersReply;
using step_testing::Params;
using step_testing::StepTest;
using testing_support::CannedReply;

namespace {

using DynamicParamQueryTest = StepTest;

// One operation for every kind of shared value: exactly one parameter,
// named by the kind; the relationship state goes as a number.
TEST_F(DynamicParamQueryTest, EachKindSendsItsOneParameter)
{
    // One canned reply serves all five calls. The reply built by membersReply(1, 2) is expected to
    // give two members each time.
    replyJson(kDynamicParamQuery, membersReply(1, 2));
    std::vector<size_t> counts;
    auto count = [&counts](const RecommendList& members) { counts.push_back(members.size()); };
    dynamicParamQuery(DynamicParam::birthday, "1990-01-05", count, nullptr);
    finishRequests();
    dynamicParamQuery(DynamicParam::nowHome, "浙江省+杭州市+西湖区", count, nullptr);
    finishRequests();
    dynamicParamQuery(DynamicParam::familyHome, "北京市+市辖区+东城区", count, nullptr);
    finishRequests();
    // The relationship state is passed as an int64_t and must arrive as the text "2".
    dynamicParamQuery(DynamicParam::single, int64_t(2), count, nullptr);
    finishRequests();
    dynamicParamQuery(DynamicParam::constellation, "双鱼座", count, nullptr);
    finishRequests();

    // The entries are in call order, so expected[i] must match the i-th recorded request.
    const Params expected[] = {{{"birthday", "1990-01-05"}},
                               {{"nowHome", "浙江省+杭州市+西湖区"}},
                               {{"familyHome", "北京市+市辖区+东城区"}},
                               {{"single", "2"}},
                               {{"constellation", "双鱼座"}}};
    ASSERT_EQ(requestsTo(kDynamicParamQuery).size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(requestsTo(kDynamicParamQuery)[i].method, "POST");
        EXPECT_EQ(sentTo(kDynamicParamQuery, i), expected[i]) << i;
    }
    // All five callbacks must have run, one per finished request.
    EXPECT_EQ(counts, (std::vector<size_t>{2, 2, 2, 2, 2}));
}

TEST_F(DynamicParamQueryTest, OnlyASuccessfulReplyBringsMembersAndAFailureGoesToItsCallback)
{
    int membersCalls = 0;
    int failures = 0;
    auto members = [&](const RecommendList&) { ++membersCalls; };
    auto failed = [&](const platform::HttpError&) { ++failures; };

    // A refusal (success 0) is not a network failure: even with data present, neither callback may
    // fire.
    replyJson(kDynamicParamQuery, R"({"success":0,"message":"不行","data":[{"pomar":"1"}]})");
    dynamicParamQuery(DynamicParam::constellation, "白羊座", members, failed);
    finishRequests();
    EXPECT_EQ(membersCalls, 0);
    EXPECT_EQ(failures, 0);

    // A dropped connection is the only case here that must reach the failure callback.
    server().reply("POST", std::string("/a2a/") + kDynamicParamQuery, CannedReply::dropped());
    dynamicParamQuery(DynamicParam::constellation, "白羊座", members, failed);
    finishRequests();
    EXPECT_EQ(membersCalls, 0);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(driver.hints().empty()) << "the query shows nothing itself";

    // Callbacks may be left out.
    dynamicParamQuery(DynamicParam::constellation, "白羊座", nullptr, nullptr);
    finishRequests();
}

}  // namespace
