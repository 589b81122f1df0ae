/*
 * Checks region_requests: the province, city and district lookups, how their replies become
 * records, and how the records read in a KTActionSheet. Replies are canned per path on the
 * StepTest server. Collected captures what each callback delivers, and sheetRows renders the
 * records through the real sheet. Each case calls finishRequests() before inspecting anything,
 * because the callbacks only run once the request completes.
 */
#include "impressions/RegionRequests.h"

#include <gtest/gtest.h>

#include "foundation/alerts/KTActionSheet.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "tests/impressions/questionnaire/StepTestSupport.h"

using step_testing::Params;
using step_testing::StepTest;
using testing_support::CannedReply;

namespace {

using RegionRequestsTest = StepTest;

// Counts callback calls and keeps the list from the last call, so a test can tell "never called"
// apart from "called with nothing".
template <class Record>
struct Collected {
    int calls = 0;
    std::vector<std::shared_ptr<Record>> records;
    region_requests::Records<Record> callback()
    {
        // The lambda captures this, so the Collected must outlive the request. Each test keeps it
        // alive until after finishRequests().
        return [this](const std::vector<std::shared_ptr<Record>>& list) {
            ++calls;
            records = list;
        };
    }
};

// The rows a list sheet of the records shows, top to bottom.
template <class Record>
std::vector<std::string> sheetRows(ui::Driver& driver, const std::vector<std::shared_ptr<Record>>& records)
{
    // Builds a real sheet from sheetEntries, so the rows shown are exactly what the app would
    // offer for these records.
    auto sheet = KTActionSheet::create("选择", region_requests::sheetEntries(records));
    driver.settle();
    std::vector<std::string> rows;
    auto table = sheet->sheetView()->tableView();
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
        auto cell = std::dynamic_pointer_cast<KTSheetCell>(table->cellForRowAtIndexPath({0, row}));
        // If a row's cell is not a KTSheetCell, the text comes from the sheet's own entry for that
        // row instead.
        rows.push_back(cell ? cell->myLabel()->text() : ktSheetEntryText(sheet->dataSource().at(size_t(row))));
    }
    // Dismissing and settling before returning lets each call start with no sheet on screen.
    sheet->dismissSheetView();
    driver.settle();
    return rows;
}

TEST_F(RegionRequestsTest, EachLevelSendsItsOneParameterAndKeepsTheReplysOrder)
{
    // The third province has an id but no name. It must still become a record and show as an empty
    // row.
    replyJson(
        "impressApi/getProvince",
        R"({"success":1,"data":[{"provinceId":"44","provinceName":"广东省"},{"provinceId":"33","provinceName":"浙江省"},
                 {"provinceId":"11"}]})");
    // Only the first city carries a zipCode, which is checked later through records.at(0).
    replyJson("impressApi/getCity",
              R"({"success":1,"data":[{"cityId":"3302","cityName":"宁波市","provinceId":"33","zipCode":"315000"},
                 {"cityId":"3301","cityName":"杭州市","provinceId":"33"}]})");
    replyJson("impressApi/getDistrict",
              R"({"success":1,"data":[{"districtId":"330106","districtName":"西湖区","cityId":"3301"},
                 {"districtId":"330102","districtName":"上城区","cityId":"3301"}]})");
    Collected<ProvinceModel> provinces;
    Collected<CityModel> cities;
    Collected<DistrictModel> districts;
    // All three requests are queued before a single finishRequests(), so the test does not depend
    // on their completion order.
    region_requests::getProvince(provinces.callback());
    region_requests::getCity("33", cities.callback());
    region_requests::getDistrict("3301", districts.callback());
    finishRequests();

    for (const char* path : {"impressApi/getProvince", "impressApi/getCity", "impressApi/getDistrict"}) {
        ASSERT_EQ(requestsTo(path).size(), 1u) << path;
        EXPECT_EQ(requestsTo(path)[0].method, "POST");
        // Each request must carry a non-empty sign parameter.
        EXPECT_FALSE(requestsTo(path)[0].parameter("sign").empty()) << "signed like every request";
    }
    // The province lookup is compared with an empty Params, since it sends nothing of its own. The
    // other two each send just their parent id.
    EXPECT_EQ(sentTo("impressApi/getProvince", 0), Params{});
    EXPECT_EQ(sentTo("impressApi/getCity", 0), (Params{{"provinceId", "33"}}));
    EXPECT_EQ(sentTo("impressApi/getDistrict", 0), (Params{{"cityId", "3301"}}));

    ASSERT_EQ(provinces.calls, 1);
    ASSERT_EQ(provinces.records.size(), 3u);
    EXPECT_EQ(provinces.records[1]->provinceId, "33");
    EXPECT_EQ(cities.records.at(0)->zipCode, "315000");
    EXPECT_EQ(districts.records.at(1)->districtId, "330102");

    // The sheet names each record by its kind, in the reply's order; a
    // record without a name gives an empty row.
    EXPECT_EQ(sheetRows(driver, provinces.records), (std::vector<std::string>{"广东省", "浙江省", ""}));
    EXPECT_EQ(sheetRows(driver, cities.records), (std::vector<std::string>{"宁波市", "杭州市"}));
    EXPECT_EQ(sheetRows(driver, districts.records), (std::vector<std::string>{"西湖区", "上城区"}));
    EXPECT_TRUE(driver.hints().empty());
}

// A province without cities: an empty list, an empty sheet. Replies whose
// "data" is null or not a list count as no records; elements that are not
// dictionaries are left out; numbers where texts belong are read as texts.
TEST_F(RegionRequestsTest, OddButSuccessfulRepliesGiveWhatTheyHold)
{
    // Each body is paired with the cityIds it must produce. The numeric cityId 4401 must come out
    // as "4401", and 7, null and "x" are skipped. A success given as "1" still counts as success,
    // and an array cityName does not drop its record.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"({"success":1,"data":[]})", {}},
        {R"({"success":1,"data":null})", {}},
        {R"({"success":1})", {}},
        {R"({"success":1,"data":{"cityId":"1"}})", {}},
        {R"({"success":1,"data":[7,null,"x",{"cityId":4401,"cityName":"广州市"}]})", {"4401"}},
        {R"({"success":"1","data":[{"cityId":"4403","cityName":["深圳"]}]})", {"4403"}},
    };
    for (const auto& [body, ids] : cases) {
        SCOPED_TRACE(body);
        replyJson("impressApi/getCity", body);
        Collected<CityModel> cities;
        region_requests::getCity("71", cities.callback());
        finishRequests();
        // Every case counts as a success, so the callback must fire exactly once, even when it has
        // no records.
        ASSERT_EQ(cities.calls, 1);
        std::vector<std::string> got;
        for (const auto& city : cities.records) {
            got.push_back(city->cityId);
        }
        EXPECT_EQ(got, ids);
        EXPECT_TRUE(driver.hints().empty());
    }
    Collected<CityModel> none;
    replyJson("impressApi/getCity", R"({"success":1,"data":[]})");
    region_requests::getCity("71", none.callback());
    finishRequests();
    // An empty record list must build a sheet with zero rows rather than fail.
    EXPECT_TRUE(sheetRows(driver, none.records).empty()) << "the sheet offers no rows";
}

TEST_F(RegionRequestsTest, ARefusalYieldsNothingQuietlyAndAFailureShowsTheHint)
{
    // A refusal with data, a body without success, and a top-level array must each be dropped
    // quietly: no callback and no hint.
    for (const char* body :
         {R"({"success":0,"message":"系统繁忙","data":[{"provinceId":"1"}]})", R"({"code":1})", R"([{"success":1}])"}) {
        SCOPED_TRACE(body);
        replyJson("impressApi/getProvince", body);
        Collected<ProvinceModel> provinces;
        region_requests::getProvince(provinces.callback());
        finishRequests();
        EXPECT_EQ(provinces.calls, 0);
        EXPECT_TRUE(driver.hints().empty());
    }

    // A reply that is not JSON, or JSON that is no reply at all, fails like the network.
    for (auto reply : {CannedReply::dropped(), CannedReply::failure(502), CannedReply::malformedJson(),
                       CannedReply::json(R"("ok")"), CannedReply::json("null")}) {
        // Each failing reply replaces the district handler in turn. expectNetworkHint then checks
        // that the network hint was shown for it.
        server().reply("POST", "/a2a/impressApi/getDistrict", reply);
        Collected<DistrictModel> districts;
        region_requests::getDistrict("3301", districts.callback());
        finishRequests();
        EXPECT_EQ(districts.calls, 0);
        expectNetworkHint();
    }
}

}  // namespace
