#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoColumns.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

// The demo column and headline lists behind the stand-in service, as the runner starts it.
class DemoColumnsTest : public DemoAccountFixture {
protected:
    // The path of an address on the service host.
    static std::string pathOf(const std::string& url)
    {
        const size_t start = url.find('/', url.find("//") + 2);
        const size_t query = url.find('?');
        return url.substr(start, query == std::string::npos ? std::string::npos : query - start);
    }
};

TEST_F(DemoColumnsTest, EveryListHasTwoPagesThenAnEmptyOneWithPagesAndPicturesThere)
{
    // Item pages are fetched straight from the service's port on the loopback address.
    httplib::Client client("127.0.0.1", service_->port());
    for (const char* path : {"news/sd/list", "news/qanto/list", "news/n/list"}) {
        SCOPED_TRACE(path);
        std::set<std::string> ids;
        for (const char* page : {"1", "2"}) {
            const Json reply = post(path, {{"page", page}, {"pageSize", "20"}});
            ASSERT_EQ(reply["success"], 1);
            ASSERT_EQ(reply["data"].size(), 20u);
            for (const auto& item : reply["data"]) {
                // Ids are kept as their JSON text, so the set holds 40 only if no id repeats
                // across the two pages.
                ids.insert(item["id"].dump());
                // The picture address's path, laid under the demo resources folder, must name an
                // existing file.
                EXPECT_TRUE(std::filesystem::exists(std::string(LUNAVY_SOURCE_DIR) + "/resources/demo" +
                                                    pathOf(item["img"].get<std::string>())))
                    << item["img"];
                auto html = client.Get(pathOf(item["url"].get<std::string>()));
                ASSERT_TRUE(html);
                EXPECT_EQ(html->status, 200) << item["url"];
                EXPECT_NE(html->body.find(item["title"].get<std::string>()), std::string::npos);
            }
        }
        EXPECT_EQ(ids.size(), 40u);
        EXPECT_EQ(post(path, {{"page", "3"}, {"pageSize", "20"}})["data"].size(), 0u);
    }
    const Json banner = post("news/r/list", {});
    ASSERT_EQ(banner["data"].size(), 3u);
    EXPECT_EQ(banner["data"][0]["title"], "本周头条：社区读书会等你来");

    const Json headlines = post("news/n/list", {{"page", "1"}, {"pageSize", "20"}});
    for (const auto& item : headlines["data"]) {
        const int64_t type = item["type"];
        // Every headline type lies in 20 to 25 but is never 24.
        EXPECT_TRUE(type >= 20 && type <= 25 && type != 24) << type;
    }
    EXPECT_EQ(post("news/sd/list", {{"page", "1"}, {"pageSize", "3"}})["data"][0]["title"], "慢下来，才看得见身边的人")
        << "the home row's first article stays";
    EXPECT_TRUE(post("news/qanto/list", {{"page", "1"}, {"pageSize", "1"}})["data"][0].contains("poMarUser"));
}

TEST_F(DemoColumnsTest, AnAddedArticleCanBeLiked)
{
    const Json first = post("news/sd/list", {{"page", "2"}, {"pageSize", "20"}})["data"][0];
    const Json liked = post("news/star", {{"id", first["id"].dump()}});
    EXPECT_EQ(liked["success"], 1);
    // The reply's star count is the listed count plus one.
    EXPECT_EQ(liked["data"]["star"], first["star"].get<int>() + 1);
}

}  // namespace
