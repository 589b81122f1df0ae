#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoHome.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// The demo home tab behind the stand-in service, as the runner starts it.
class DemoHomeTest : public DemoAccountFixture {};

TEST_F(DemoHomeTest, TheFestivalLiesAFewDaysAheadOnAnyDay)
{
    // Across a month's and a year's end.
    for (int64_t now : {1781490600000LL, 1798684200000LL, 1782613800000LL}) {
        // demoNextFestival is called directly with a millisecond time and a day offset of 5.
        const Json festival = standin::demoNextFestival(now, 5);
        std::time_t today = std::time_t(now / 1000);
        std::time_t day = std::time_t(festival["festivalTime"].get<int64_t>() / 1000);
        std::tm a{}, b{};
        localtime_r(&today, &a);
        localtime_r(&day, &b);
        // mktime normalises the overflowing tm_mday into the following month or year; tm_isdst -1
        // lets it choose daylight saving itself, so a change in clock offset does not shift the
        // expected day.
        a.tm_mday += 5;
        a.tm_isdst = -1;
        std::mktime(&a);
        // Year and day-of-year together identify the day without depending on the time of day.
        EXPECT_EQ(b.tm_year, a.tm_year);
        EXPECT_EQ(b.tm_yday, a.tm_yday);
        char name[32];
        // tm_mon counts from 0, hence the +1; month and day are padded to two digits each.
        std::snprintf(name, sizeof name, "约会节(%02d.%02d)", b.tm_mon + 1, b.tm_mday);
        EXPECT_EQ(festival["name"], name);
    }
    const Json reply = post("festival/next", {});
    EXPECT_EQ(reply["success"], 1);
    EXPECT_TRUE(reply["data"]["img"].get<std::string>().find("/pictures/home/festival.png") != std::string::npos);
}

TEST_F(DemoHomeTest, TheListsPageAndEveryPictureIsThere)
{
    const Json slowLife = post("news/sd/list", {{"page", "1"}, {"pageSize", "3"}});
    ASSERT_EQ(slowLife["data"].size(), 3u);
    // Page 3 at 20 per page starts at entry 40, which is past the end of the seeded slow-life
    // list, so it comes back empty.
    EXPECT_EQ(post("news/sd/list", {{"page", "3"}, {"pageSize", "20"}})["data"].size(), 0u);
    const Json subjects = post("news/dissertation", {{"queryData", ""}, {"page", "1"}, {"pageSize", "1"}});
    ASSERT_EQ(subjects["data"].size(), 1u);
    EXPECT_EQ(post("news/dissertation", {{"queryData", "见家长"}, {"page", "1"}, {"pageSize", "10"}})["data"].size(), 1u);
    // This endpoint reports its result in code rather than success.
    EXPECT_EQ(post("newsmoreimg/newsmoreimg", {})["code"], 1);
    EXPECT_EQ(post("h5game/list", {})["data"].size(), 3u);
    EXPECT_EQ(post("broadcast/files", {{"page", "1"}, {"pageSize", "5"}})["data"].size(), 5u);
    // Each name from demoHomePictures must have a matching png file in the source tree's demo
    // pictures.
    for (const auto& picture : standin::demoHomePictures()) {
        EXPECT_TRUE(std::filesystem::exists(std::string(LUNAVY_SOURCE_DIR) + "/resources/demo/pictures/home/" +
                                            picture.name + ".png"))
            << picture.name;
    }
    httplib::Client client("127.0.0.1", service_->port());
    auto page = client.Get(standin::kFestivalGiftPath);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<title>礼物推荐</title>"), std::string::npos);
    // The agreement page is still served beside it.
    auto agreement = client.Get("/a2a/h/i/pomar/agreement");
    ASSERT_TRUE(agreement);
    EXPECT_EQ(agreement->status, 200);
}

TEST_F(DemoHomeTest, SubjectsPageAndSearchAndEachHasItsPageLikesAndComments)
{
    std::vector<size_t> pages;
    for (const char* page : {"1", "2", "3"}) {
        pages.push_back(post("news/dissertation", {{"queryData", ""}, {"page", page}, {"pageSize", "20"}})["data"].size());
    }
    // Pages of 20 yielding 20, 20 and 5 means 45 subjects in all.
    EXPECT_EQ(pages, (std::vector<size_t>{20, 20, 5}));
    const Json weekends = post("news/dissertation", {{"queryData", "周末"}, {"page", "1"}, {"pageSize", "20"}});
    ASSERT_EQ(weekends["data"].size(), 6u);
    for (const auto& subject : weekends["data"]) {
        EXPECT_NE(subject["title"].get<std::string>().find("周末"), std::string::npos);
    }

    const Json first = post("news/dissertation", {{"queryData", ""}, {"page", "1"}, {"pageSize", "1"}})["data"][0];
    const std::string id = first["id"];
    httplib::Client client("127.0.0.1", service_->port());
    const std::string url = first["url"];
    // Only the part of the URL from /files/ onward is requested, from the local service, whatever
    // host the URL names.
    auto page = client.Get(url.substr(url.find("/files/")).c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(first["title"].get<std::string>()), std::string::npos);
    const std::string img = first["img"];
    EXPECT_TRUE(std::filesystem::exists(std::string(LUNAVY_SOURCE_DIR) + "/resources/demo" +
                                        img.substr(img.find("/pictures/"))))
        << img;

    const Json like = post("news/star", {{"id", id}});
    EXPECT_EQ(like["success"], 1);
    // A like raises star by exactly one over the value in the listing.
    EXPECT_EQ(like["data"]["star"], first["star"].get<int>() + 1);
    const Json comments = post("news/comment", {{"newsId", id}, {"page", "2"}, {"pageSize", "20"}});
    // Page 2 at 20 per page holding 6 means the subject starts with 26 comments.
    EXPECT_EQ(comments["data"].size(), 6u);
    EXPECT_EQ(post("news/publish", {{"id", id}, {"content", "好"}})["success"], 1);
    const Json after = post("news/comment", {{"newsId", id}, {"page", "1"}, {"pageSize", "20"}});
    // A newly published comment is listed first on page one.
    EXPECT_EQ(after["data"][0]["content"], "好");
}

TEST_F(DemoHomeTest, EveryBroadcastsAudioIsServedWithByteRanges)
{
    const Json broadcasts = post("broadcast/files", {{"page", "1"}, {"pageSize", "20"}});
    ASSERT_EQ(broadcasts["data"].size(), 20u);
    httplib::Client client("127.0.0.1", service_->port());
    for (const auto& broadcast : broadcasts["data"]) {
        const std::string url = broadcast["url"];
        SCOPED_TRACE(url);
        const std::string path = url.substr(url.find("/files/"));
        auto whole = client.Get(path.c_str());
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->status, 200);
        // Each broadcast file must begin with a RIFF header.
        EXPECT_EQ(whole->body.substr(0, 4), "RIFF");
        // bytes=1000- asks for everything from byte 1000 to the end; a 206 whose body is exactly
        // the tail of the full body shows the range was honoured.
        auto rest = client.Get(path.c_str(), httplib::Headers{{"Range", "bytes=1000-"}});
        ASSERT_TRUE(rest);
        EXPECT_EQ(rest->status, 206);
        EXPECT_EQ(rest->body, whole->body.substr(1000));
    }
}

}  // namespace
