/*
 * Tests the demo service's broadcast listing and news feed over HTTP. Broadcasts are fetched page
 * by page and collected, and their addresses are requested directly: audio in whole and by byte
 * range, pictures as PNG. The feed's first three items are matched against the two columns' and
 * the headlines' first entries, and every item's page must answer with 200.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoColumns.h"
#include "tools/standin/DemoNews.h"
#include "tools/standin/DemoUnreached.h"

using platform::Json;

namespace {

class DemoUnreachedTest : public DemoServiceFixture {
protected:
    static std::string pathOf(const std::string& url)
    {
        return url.substr(url.find('/', url.find("//") + 2));
    }
};

TEST_F(DemoUnreachedTest, BroadcastsComeInTwoPagesOfTenAndAShortThirdEachAtItsOwnAddress)
{
    std::set<std::string> audio;
    std::set<std::string> pictures;
    // Each page number with the item count expected for it: ten, ten, three, then an empty fourth
    // page past the end.
    const std::pair<const char*, size_t> pages[] = {{"1", 10}, {"2", 10}, {"3", 3}, {"4", 0}};
    std::vector<Json> all;
    for (const auto& [page, count] : pages) {
        SCOPED_TRACE(page);
        const Json reply = post("broadcast/files", {{"page", page}, {"pageSize", "10"}});
        EXPECT_EQ(reply["code"], 1);
        ASSERT_EQ(reply["data"].size(), count);
        for (const auto& broadcast : reply["data"]) {
            audio.insert(broadcast["url"].get<std::string>());
            pictures.insert(broadcast["img"].get<std::string>());
            all.push_back(broadcast);
        }
    }
    // The sets drop repeats, so these sizes show that no two broadcasts share an audio or picture
    // address.
    EXPECT_EQ(audio.size(), size_t(standin::kDemoBroadcastCount));
    EXPECT_EQ(pictures.size(), size_t(standin::kDemoBroadcastCount));
    ASSERT_EQ(all.size(), 23u);
    EXPECT_EQ(all[0]["title"], "晚安电台：写给远方的你") << "the header's broadcasts come first";
    EXPECT_EQ(pathOf(all[0]["url"]), "/files/broadcast/1.wav");

    httplib::Client client("127.0.0.1", service_->port());
    // Index 3 lies on the first page and 22 is the last item of the short third page.
    for (size_t i : {size_t(3), size_t(22)}) {
        SCOPED_TRACE(i);
        const std::string path = pathOf(all[i]["url"]);
        auto whole = client.Get(path.c_str());
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->status, 200);
        EXPECT_EQ(whole->body.substr(0, 4), "RIFF");
        // "bytes=100-" asks for byte 100 through the end, so a 206 body must equal the full body
        // minus its first 100 bytes.
        auto rest = client.Get(path.c_str(), httplib::Headers{{"Range", "bytes=100-"}});
        ASSERT_TRUE(rest);
        EXPECT_EQ(rest->status, 206);
        EXPECT_EQ(rest->body, whole->body.substr(100));
        auto picture = client.Get(pathOf(all[i]["img"]).c_str());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->status, 200);
        // A PNG file starts with one signature byte followed by "PNG".
        EXPECT_EQ(picture->body.substr(1, 3), "PNG");
    }
    // Page 0 and a page that is not a number are both expected to return a full page of ten.
    EXPECT_EQ(post("broadcast/files", {{"page", "0"}, {"pageSize", "10"}})["data"].size(), 10u) << "page 1";
    EXPECT_EQ(post("broadcast/files", {{"page", "x"}})["data"].size(), 10u);
}

TEST_F(DemoUnreachedTest, TheFeedIsTheTwoColumnsNewestItemsThenHeadlines)
{
    const Json reply = post("news/o/index2", {});
    EXPECT_EQ(reply["success"], 1);
    const Json& data = reply["data"];
    ASSERT_GE(data.size(), 4u);
    EXPECT_EQ(data[0]["id"], standin::demoColumn(standin::DemoNewsKind::Interview).front()->id);
    EXPECT_EQ(data[1]["id"], standin::demoColumn(standin::DemoNewsKind::SlowLife).front()->id);
    EXPECT_EQ(data[2]["id"], standin::demoColumn(standin::DemoNewsKind::Headline).front()->id);
    httplib::Client client("127.0.0.1", service_->port());
    for (const auto& item : data) {
        const std::string page = item["url"];
        auto res = client.Get(pathOf(page).c_str());
        ASSERT_TRUE(res) << page;
        EXPECT_EQ(res->status, 200) << page;
    }
}

}  // namespace
