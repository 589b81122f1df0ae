#include <set>

#include "tests/tools/DemoServiceFixture.h"

namespace {

using platform::Json;

class DemoSearchTest : public DemoAccountFixture {
protected:
    // Success is checked with EXPECT rather than ASSERT so the names found are still returned, and
    // a reply without data gives an empty list.
    std::vector<std::string> names(const Json& reply, const char* key = "userName")
    {
        std::vector<std::string> found;
        EXPECT_EQ(reply.value("success", 0), 1) << reply.dump();
        for (const auto& member : reply.value("data", Json::array())) {
            found.push_back(member.value(key, std::string()));
        }
        return found;
    }
};

TEST_F(DemoSearchTest, TheSearchFiltersTheOtherMembersAndPagesThem)
{
    using Names = std::vector<std::string>;
    struct Case {
        Fields params;
        Names found;
    };
    // An empty query lists the five other members in a fixed order; filters narrow that same order
    // and paging slices it. With pageSize 2, page 2 is the third and fourth members, page 3 the
    // fifth alone, and page 4 is empty.
    const std::vector<Case> cases = {
        {{{"queryData", ""}, {"page", "1"}, {"pageSize", "10"}}, {"周知远", "苏晴", "陈默", "许安然", "王一帆"}},
        // In the name, the member number or the signature; the asking member never.
        {{{"queryData", "苏"}}, {"苏晴"}},
        {{{"queryData", "100004"}}, {"陈默"}},
        {{{"queryData", "江边"}}, {"周知远"}},
        {{{"queryData", "林小月"}}, {}},
        {{{"queryData", ""}, {"gender", "2"}}, {"苏晴", "许安然"}},
        {{{"queryData", ""}, {"gender", ""}, {"occId", "302"}}, {"陈默"}},
        {{{"queryData", ""}, {"occId", ""}, {"labels", "3"}}, {"许安然"}},
        {{{"queryData", ""}, {"labels", "5,16"}}, {"陈默", "王一帆"}},
        {{{"queryData", "王"}, {"gender", "1"}, {"labels", "5"}}, {"王一帆"}},
        {{{"queryData", ""}, {"page", "2"}, {"pageSize", "2"}}, {"陈默", "许安然"}},
        {{{"queryData", ""}, {"page", "3"}, {"pageSize", "2"}}, {"王一帆"}},
        {{{"queryData", ""}, {"page", "4"}, {"pageSize", "2"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Json(c.params).dump());
        EXPECT_EQ(names(post("pomar/user/query2", c.params)), c.found);
    }
    // The first match also carries its member number, a chat key, a picture and the signature.
    auto one = post("pomar/user/query2", {{"queryData", "苏"}})["data"][0];
    EXPECT_EQ(one["pomar"], "100003");
    EXPECT_FALSE(one.value("hxKey", std::string()).empty());
    EXPECT_FALSE(one.value("userImg", std::string()).empty());
    EXPECT_EQ(one["signature"], "喜欢老房子和晴天");
}

TEST_F(DemoSearchTest, RandomMembersWithAnIntroAndTheMemberLists)
{
    // "row" sets how many members come back: five distinct ones, none of them the demo account,
    // each with a non-empty intro message.
    auto batch = post("friend/album/randFriend", {{"row", "5"}});
    auto found = names(batch, "pomar");
    EXPECT_EQ(found.size(), 5u);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), 5u);
    EXPECT_EQ(std::count(found.begin(), found.end(), "10086"), 0);
    for (const auto& member : batch["data"]) {
        EXPECT_FALSE(member.value("message", std::string()).empty());
    }
    EXPECT_EQ(names(post("friend/album/randFriend", {{"row", "2"}})).size(), 2u);

    // The online list has three members in a fixed order, and "friend/twenty" gives five.
    EXPECT_EQ(names(post("friend/online", {})), (std::vector<std::string>{"周知远", "陈默", "王一帆"}));
    EXPECT_EQ(names(post("friend/twenty", {})).size(), 5u);
}

}  // namespace
