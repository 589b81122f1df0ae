#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoSections.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// The section replies of the stand-in service, as the runner starts it.
class DemoSectionsTest : public DemoServiceFixture {
protected:
    Json sectionPage(int section, int sort, int page, int pageSize = 5)
    {
        return post("forum/typeList", {{"forumType", std::to_string(section)},
                                       {"page", std::to_string(page)},
                                       {"pageSize", std::to_string(pageSize)},
                                       {"sort", std::to_string(sort)}});
    }
    // Sort 3 orders by replyTimes, which is sent as text and parsed here; sort 4 orders by the
    // number nice; any other sort orders by createTime.
    static int64_t key(const Json& topic, int sort)
    {
        switch (sort) {
        case 3:
            return std::stoll(topic["replyTimes"].get<std::string>());
        case 4:
            return topic["nice"].get<int64_t>();
        default:
            return topic["createTime"].get<int64_t>();
        }
    }
};

TEST_F(DemoSectionsTest, CountsCoverEverySectionWithOneOfFiveDigits)
{
    Json reply = post("forum/counts", {});
    ASSERT_EQ(reply["code"], 1);
    // Each count is sent as text and is at least the section's historic count. At least one of the
    // 15 must reach five digits.
    bool fiveDigits = false;
    for (int section = 1; section <= 15; ++section) {
        const Json& count = reply["data"]["type" + std::to_string(section) + "Counts"];
        ASSERT_TRUE(count.is_string()) << section;
        EXPECT_GE(std::stoll(count.get<std::string>()), standin::demoSectionHistoricCount(section));
        fiveDigits |= count.get<std::string>().size() >= 5;
    }
    EXPECT_TRUE(fiveDigits);
}

TEST_F(DemoSectionsTest, SectionListsAreSortedPagedAndEndWithAnEmptyPage)
{
    for (int sort = 2; sort <= 4; ++sort) {
        SCOPED_TRACE(sort);
        Json all = Json::array();
        // Pages are fetched until one comes back empty; with five topics per page, more than five
        // topics means at least two full pages were read.
        for (int page = 1;; ++page) {
            Json reply = sectionPage(11, sort, page);
            ASSERT_EQ(reply["success"], 1);
            if (reply["data"].empty()) {
                break;
            }
            for (const Json& topic : reply["data"]) {
                EXPECT_EQ(topic["forumType"], 11);
                all.push_back(topic);
            }
        }
        ASSERT_GT(all.size(), 5u);
        for (size_t i = 1; i < all.size(); ++i) {
            // Ties are allowed, so order is checked as non-increasing rather than strictly
            // falling.
            EXPECT_GE(key(all[i - 1], sort), key(all[i], sort));
        }
    }
    // Sections differ in their pinned topics; the pinned are the section's own.
    Json pinned = post("forum/typeTop", {{"forumType", "12"}});
    // Section 12 pins three topics of its own, while section 14 pins none.
    ASSERT_EQ(pinned["data"].size(), 3u);
    for (const Json& topic : pinned["data"]) {
        EXPECT_EQ(topic["forumType"], 12);
    }
    EXPECT_TRUE(post("forum/typeTop", {{"forumType", "14"}})["data"].empty());
}

TEST_F(DemoSectionsTest, AMembersTopicsByNumberOrByTokenAndOneMemberHasNone)
{
    // The member's topics are asked for two ways, by her number without a token and by an empty
    // number with her token; both give only her non-anonymous topics.
    for (const Json& reply : {post("forum/myForum", {{"pomar", "100003"}, {"page", "1"}, {"pageSize", "20"}}),
                              post("forum/myForum", {{"pomar", ""}, {"page", "1"}, {"pageSize", "20"}},
                                   tokenOf("100003"))}) {
        ASSERT_FALSE(reply["data"].empty());
        for (const Json& topic : reply["data"]) {
            EXPECT_EQ(topic["pomar"], "100003");
            EXPECT_EQ(topic["anonymous"], 0);
        }
    }
    EXPECT_EQ(post("forum/myForum", {{"pomar", ""}, {"page", "1"}, {"pageSize", "20"}}, demoToken())["data"][0]["pomar"],
              "10086");
    // An empty number without a token has no member to name, so it is refused.
    EXPECT_EQ(post("forum/myForum", {{"pomar", ""}, {"page", "1"}, {"pageSize", "20"}})["success"], 0);
    // A member with no topics gets a success with empty data, not a refusal.
    Json none = post("forum/myForum", {{"pomar", standin::demoMemberWithoutTopics()}, {"page", "1"}, {"pageSize", "20"}});
    EXPECT_EQ(none["success"], 1);
    EXPECT_TRUE(none["data"].empty());
}

TEST_F(DemoSectionsTest, APublishedTopicJoinsItsSectionAndItsAuthorsList)
{
    Json published = post("forum/publish", {{"title", "新话题"},
                                            {"content", "刚发的"},
                                            {"forumType", "13"},
                                            {"anonymous", "0"},
                                            {"imgs", ""}},
                          demoToken());
    ASSERT_EQ(published["success"], 1) << published.dump();
    // Sort 2 orders by creation time, newest first, so the new topic heads page 1 of section 13
    // and also its author's list.
    Json latest = sectionPage(13, 2, 1);
    ASSERT_FALSE(latest["data"].empty());
    EXPECT_EQ(latest["data"][0]["title"], "新话题");
    Json mine = post("forum/myForum", {{"pomar", ""}, {"page", "1"}, {"pageSize", "20"}}, demoToken());
    EXPECT_EQ(mine["data"][0]["title"], "新话题");
}

}  // namespace
