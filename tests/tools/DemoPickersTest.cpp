/*
 * Tests the demo service's picker routes: the occupation menu, the label list, and the saves of
 * labels and of an occupation. The fixture's get builds its own signed query over httplib and
 * sends the demo token as a header, while the label and occupation saves go through the fixture's
 * post. The menu test walks categories and their occupations to check the links between levels and
 * that no two choices share an id.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <set>

#include "platform/core/Json.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoHandlers.h"
#include "tools/standin/DemoPickers.h"
#include "tools/standin/StandinService.h"

using platform::Json;
using standin::StandinService;

namespace {

class DemoPickersService : public DemoAccountFixture {
protected:
    // A fixed "ts" is appended and then "sign", computed over every parameter so far including ts.
    // The pairs are joined as k=v with "&", each value query-encoded; sign must come last because
    // it covers everything before it.
    static std::string signedQuery(std::vector<std::pair<std::string, std::string>> params)
    {
        params.emplace_back("ts", "1700000001");
        params.emplace_back("sign", StandinService::expectedSign(params));
        std::string query;
        for (const auto& [k, v] : params) {
            query += (query.empty() ? "" : "&") + k + "=" + httplib::detail::encode_query_param(v);
        }
        return query;
    }
    Json get(const std::string& path)
    {
        // A new client is made for each call, on loopback at the service's port, with the path
        // under "/a2a/".
        httplib::Client client("127.0.0.1", service_->port());
        auto res = client.Get(("/a2a/" + path + "?" + signedQuery({})).c_str(),
                              httplib::Headers{{"token", demoToken()}});
        // The body is parsed with exceptions turned off, so a bad body does not throw; a failed
        // request gives an empty Json.
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
};

// Categories with occupations, each node with its own id as "occId" and a
// name to show; exactly one occupation goes a level deeper.
TEST_F(DemoPickersService, TheOccupationMenuHasTwoLevelsAndOneThird)
{
    const Json reply = get("occupation/menu");
    ASSERT_EQ(reply["success"], 1);
    const Json& data = reply["data"];
    ASSERT_TRUE(data.is_array());
    EXPECT_GE(data.size(), 5u);
    // This counts third-level entries under all occupations together, and the menu must have
    // exactly two of them.
    int third = 0;
    std::set<std::string> ids;
    for (const auto& category : data) {
        EXPECT_FALSE(category["showName"].get<std::string>().empty());
        // Each category carries its own id again as occId.
        EXPECT_EQ(category["id"], category["occId"]);
        ids.insert(category["occId"].get<std::string>());
        for (const auto& occupation : category["children"]) {
            // An occupation points to its category through pcode, which must equal the category's
            // code.
            EXPECT_EQ(occupation["pcode"], category["code"]);
            ids.insert(occupation["occId"].get<std::string>());
            third += int(occupation["children"].size());
        }
    }
    EXPECT_EQ(third, 2);
    // Every id is a choice of its own.
    size_t nodes = data.size();
    for (const auto& category : data) {
        nodes += category["children"].size();
    }
    EXPECT_EQ(ids.size(), nodes);
}

TEST_F(DemoPickersService, LabelsFillMoreThanOnePageAndSavesTakeUpToThreeKnownIds)
{
    const Json labels = post("label/list", {});
    ASSERT_EQ(labels["success"], 1);
    EXPECT_GT(labels["data"].size(), 15u);
    // The list must match demoLabels() exactly and hold more than 15 entries.
    EXPECT_EQ(labels["data"], standin::demoLabels());

    const struct {
        const char* label;
        int success;
    } cases[] = {{"3,1,7", 1}, {"", 1}, {"4", 1}, {"1,2,3,4", 0}, {"1,999", 0}, {"abc", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Json reply = post("home/info/change/label", {{"label", c.label}});
        EXPECT_EQ(reply["success"], c.success);
        if (!c.success) {
            EXPECT_FALSE(reply["message"].get<std::string>().empty());
        }
    }
}

// The occupation saved by the picker is accepted with its id.
TEST_F(DemoPickersService, TheOccupationIsSavedWithItsId)
{
    // The save echoes back exactly the occId text and the occupation name that were sent.
    const Json reply = post("home/info/change/userInfo", {{"occId", "202"}, {"occupation", "投资经理"}});
    EXPECT_EQ(reply["success"], 1);
    EXPECT_EQ(reply["data"], (Json{{"occId", "202"}, {"occupation", "投资经理"}}));
}

}  // namespace
