/*
 * Checks the demo service's older-impression routes: paged applicant lists filtered by gender,
 * likes on listed impressions, the index carousel and the show2 showcase. Replies are read through
 * at(), so a reply without "data" throws and fails the test instead of giving a null. The likes
 * test also checks that one impression is listed and yet refused, because it was withdrawn after
 * being listed.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoOlderImpressions.h"

using platform::Json;

namespace {

using DemoOlderImpressionsTest = DemoAccountFixture;

// For each element this gives its key's JSON text, or "" when the key is absent; dumping turns
// numbers and strings alike into comparable text, so a set of the results can check uniqueness.
std::vector<std::string> values(const Json& data, const char* key)
{
    std::vector<std::string> out;
    for (const auto& element : data) {
        out.push_back(element.contains(key) ? element[key].dump() : "");
    }
    return out;
}

// Every filter lists two full pages of 10 and a short one, one gender or both
// taking turns, each applicant a member with a picture and an impression page.
TEST_F(DemoOlderImpressionsTest, ApplicantsComeInPagesOfTenByGender)
{
    // Each gender filter is paired with the reporter its applicants must carry; 0 means mixed, so
    // the per-applicant check is skipped for "0" and for "", which sends no gender at all.
    const std::pair<std::string, int> filters[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"", 0}};
    for (const auto& [gender, reporter] : filters) {
        SCOPED_TRACE(gender);
        std::vector<Json> all;
        // Four pages of ten hold 10, 10, 4 and 0 applicants, so the total check below needs
        // kDemoApplicantsPerFilter to be 24.
        for (int page = 1; page <= 4; ++page) {
            Fields params = {{"page", std::to_string(page)}, {"pageSize", "10"}};
            // The gender field is added only when the filter is non-empty, so "" tests a request
            // that leaves gender out.
            if (!gender.empty()) {
                params.emplace_back("gender", gender);
            }
            const Json reply = post("impressApi/i1/otherApplyUsers", params);
            ASSERT_TRUE(reply.at("data").is_array());
            EXPECT_EQ(reply.at("data").size(), size_t(page <= 2 ? 10 : page == 3 ? 4 : 0));
            for (const auto& applicant : reply.at("data")) {
                all.push_back(applicant);
            }
        }
        ASSERT_EQ(all.size(), size_t(standin::kDemoApplicantsPerFilter));
        std::set<std::string> pomars;
        for (const auto& applicant : all) {
            pomars.insert(applicant.value("pomar", std::string()));
            if (reporter != 0) {
                EXPECT_EQ(applicant.value("reporter", 0), reporter);
            }
            for (const char* key : {"title", "img", "url", "userName", "userAge", "occupation", "hxKey", "star"}) {
                EXPECT_FALSE(applicant.value(key, std::string()).empty()) << key;
            }
        }
        // As many distinct numbers as applicants means no applicant repeats across the pages.
        EXPECT_EQ(pomars.size(), all.size());
        // In a mixed list the genders take turns, starting with reporter 2 and then 1.
        if (reporter == 0) {
            EXPECT_EQ(all[0].value("reporter", 0), 2);
            EXPECT_EQ(all[1].value("reporter", 0), 1);
        }
    }
    // The home page's strip asks for five without a gender.
    EXPECT_EQ(post("impressApi/i1/otherApplyUsers", {{"page", "1"}, {"pageSize", "5"}}).at("data").size(), 5u);
}

// The listed impressions take likes; the one withdrawn since it was listed is refused.
TEST_F(DemoOlderImpressionsTest, LikesOfTheListedImpressionsAndTheWithdrawnOne)
{
    const Json data =
        post("impressApi/i1/otherApplyUsers", {{"page", "1"}, {"pageSize", "10"}, {"gender", "0"}}).at("data");
    const std::string first = data[0].value("impressEditId", std::string());
    const Json liked = post("impressApi/star", {{"impressEditId", first}});
    EXPECT_EQ(liked.value("code", 0), 1);
    // The list gives star as text, while the like reply gives it as a number that is one more.
    EXPECT_EQ(liked.at("data").value("star", 0), std::stoi(data[0].value("star", std::string())) + 1);
    // The third applicant on this page is the withdrawn impression: it is listed, yet a like gets
    // code 0 and "内容不存在"; this route reports through "code" rather than "success".
    EXPECT_EQ(data[2].value("impressEditId", std::string()), standin::kDemoWithdrawnImpressionId);
    const Json refused = post("impressApi/star", {{"impressEditId", standin::kDemoWithdrawnImpressionId}});
    EXPECT_EQ(refused.value("code", 1), 0);
    EXPECT_EQ(refused.value("message", std::string()), "内容不存在");
}

TEST_F(DemoOlderImpressionsTest, TheCarouselAndTheShowcase)
{
    const Json carousel = post("impressApi/i1/index", {{"page", "1"}, {"pageSize", "5"}}).at("data");
    ASSERT_EQ(carousel.size(), 5u);
    // The carousel holds six impressions: five on the first page and one on the second.
    EXPECT_EQ(post("impressApi/i1/index", {{"page", "2"}, {"pageSize", "5"}}).at("data").size(), 1u);
    for (const auto& impression : carousel) {
        EXPECT_FALSE(impression.value("img", std::string()).empty());
        EXPECT_FALSE(impression.value("title", std::string()).empty());
    }
    // show2 gives eight items for each gender; items for "0" are not checked for gender.
    for (const std::string gender : {"0", "1", "2"}) {
        SCOPED_TRACE(gender);
        const Json reply = post("impressApi/show2", {{"gender", gender}});
        EXPECT_EQ(reply.value("success", 0), 1);
        const Json& items = reply.at("data");
        ASSERT_EQ(items.size(), 8u);
        for (const auto& item : items) {
            EXPECT_TRUE(item.at("id").is_number());
            if (gender != "0") {
                EXPECT_EQ(item.value("gender", std::string()), gender);
            }
        }
        // Ids are dumped to text and put in a set, so equal sizes mean no id repeats.
        const auto ids = values(items, "id");
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    }
}

}  // namespace
