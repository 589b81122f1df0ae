#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "platform/graphics/Image.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// The demo forum behind the stand-in service, as the runner starts it.
class DemoForumTest : public DemoServiceFixture {
protected:
    std::string get(const std::string& path)
    {
        httplib::Client client("127.0.0.1", service_->port());
        auto res = client.Get(path.c_str());
        // A failed request or any status other than 200 yields an empty string, so callers can
        // treat an empty body as a missing file.
        return res && res->status == 200 ? res->body : std::string();
    }
    Json allTopics(const std::string& sections, int sort, int page, int pageSize = 20)
    {
        return post("forum/allTypeList", {{"forumType", sections},
                                          {"sort", std::to_string(sort)},
                                          {"page", std::to_string(page)},
                                          {"pageSize", std::to_string(pageSize)}});
    }
};

TEST_F(DemoForumTest, AllTopicsFiltersSectionsSortsAndPages)
{
    Json first = allTopics("10,11,12,13,14", 2, 1);
    Json second = allTopics("10,11,12,13,14", 2, 2);
    ASSERT_EQ(first["success"], 1);
    // With sort 2 and a page size of 20 the first page is full, so sections 10 to 14 must hold
    // more than 20 topics.
    ASSERT_EQ(first["data"].size(), 20u);
    ASSERT_GT(second["data"].size(), 0u);
    std::set<int64_t> seen;
    // Starting at INT64_MAX lets the first topic pass the newest-first check, and the value
    // carries across both pages, so page two must continue page one's order.
    int64_t previous = INT64_MAX;
    for (const Json* page : {&first, &second}) {
        for (const auto& topic : (*page)["data"]) {
            const int64_t section = topic["forumType"];
            EXPECT_GE(section, 10);
            EXPECT_LE(section, 14);
            EXPECT_LE(topic["createTime"].get<int64_t>(), previous);  // posting time, newest first
            previous = topic["createTime"];
            // The second member of insert's result is false on a repeat, which catches a topic
            // listed on both pages.
            EXPECT_TRUE(seen.insert(topic["id"].get<int64_t>()).second);
            EXPECT_LE(topic["imgs"].size(), 6u);
        }
    }
    // Past the end: an empty page.
    EXPECT_TRUE(allTopics("10,11,12,13,14", 2, 10)["data"].empty());

    // By replies and by likes.
    for (auto [sort, key] : {std::pair{3, "replyTimes"}, std::pair{4, "nice"}}) {
        // Section filter "0" with one page of 64 topics must still return more than 20 topics, so
        // the order check covers many pairs.
        Json sorted = allTopics("0", sort, 1, 64);
        ASSERT_GT(sorted["data"].size(), 20u);
        for (size_t i = 1; i < sorted["data"].size(); ++i) {
            auto value = [&](size_t at) {
                const Json& v = sorted["data"][at][key];
                // The sort key may arrive as a string or as a number; strings are parsed with
                // stoll before the two neighbours are compared.
                return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<int64_t>();
            };
            EXPECT_GE(value(i - 1), value(i)) << key;
        }
    }
    // Every section 1..15 has topics; some are anonymous; every picture count 0..6 occurs.
    Json everything = allTopics("", 2, 1, 100);
    // An empty section filter with 100 topics per page must cover all 15 sections and all seven
    // picture counts from 0 to 6.
    std::set<int64_t> sections, counts;
    bool anonymous = false;
    for (const auto& topic : everything["data"]) {
        sections.insert(topic["forumType"].get<int64_t>());
        counts.insert(int64_t(topic["imgs"].size()));
        anonymous |= topic["anonymous"] == 1;
    }
    EXPECT_EQ(sections.size(), 15u);
    EXPECT_EQ(counts.size(), 7u);
    EXPECT_TRUE(anonymous);
}

TEST_F(DemoForumTest, HandpickedTopicsFollowTheStage)
{
    Json single = post("forum/recommend/withIndexImg", {{"emotionStage", "1"}, {"page", "1"}, {"pageSize", "12"}});
    Json inLove = post("forum/recommend/withIndexImg", {{"emotionStage", "2"}, {"page", "1"}, {"pageSize", "12"}});
    ASSERT_EQ(single["success"], 1);
    EXPECT_EQ(single["data"].size(), 12u);
    EXPECT_EQ(inLove["data"].size(), 12u);
    std::set<int64_t> ids;
    for (const auto& topic : single["data"]) {
        ids.insert(topic["id"].get<int64_t>());
    }
    for (const auto& topic : inLove["data"]) {
        // No topic handpicked for stage 2 may also appear in stage 1's list.
        EXPECT_FALSE(ids.count(topic["id"].get<int64_t>()));
    }
}

TEST_F(DemoForumTest, TopicPicturesAreServedFromTheServiceHostWithTheirSizes)
{
    Json page = allTopics("", 2, 1, 100);
    std::set<std::string> checked;
    for (const auto& topic : page["data"]) {
        for (const auto& picture : topic["imgs"]) {
            const std::string original = picture["originalImg"];
            const std::string prefix = "http://api.lunavy.app/";
            // rfind with start position 0 returns 0 only when the URL begins with the prefix; the
            // rest of the URL is then requested from the local service.
            ASSERT_EQ(original.rfind(prefix, 0), 0u) << original;
            // A picture shared by several topics is fetched and checked only once.
            if (!checked.insert(original).second) {
                continue;
            }
            auto image = platform::Image::fromData(get("/" + original.substr(prefix.size())));
            ASSERT_TRUE(image) << original;
            EXPECT_EQ(image->pixelWidth(), picture["width"].get<int>());
            EXPECT_EQ(image->pixelHeight(), picture["height"].get<int>());
            const std::string mini = picture["miniImg"];
            EXPECT_TRUE(platform::Image::fromData(get("/" + mini.substr(prefix.size())))) << mini;
        }
    }
    // The number of distinct originals must equal demoForumPictures' size, so every listed picture
    // shows up within the first 100 topics.
    EXPECT_EQ(checked.size(), standin::demoForumPictures().size());
}

}  // namespace
