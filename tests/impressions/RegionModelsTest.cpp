/*
 * Checks that province, city and district records read their fields from the service's JSON keys,
 * and that an action sheet built from a mix of those records and a plain string lists each item by
 * its name. Tapping a row reports its index and title and closes the sheet.
 */
#include "impressions/RegionModels.h"

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/core/ModelMapper.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using RegionModelsTest = ui_test::UiTest;

TEST_F(RegionModelsTest, RecordsReadTheServiceKeysAndAnswerTheirNameToTheSheet)
{
    // The null dateUpdated and the unread keys must not stop the record from mapping.
    auto province = platform::modelFromJson<ProvinceModel>(platform::Json::parse(
        R"({"provinceId":"11","provinceName":"北京市","dateCreated":"2015","dateUpdated":null})"));
    auto city = platform::modelFromJson<CityModel>(
        platform::Json::parse(R"({"cityId":"1101","cityName":"市辖区","provinceId":"11","zipCode":"100000"})"));
    auto district = platform::modelFromJson<DistrictModel>(
        platform::Json::parse(R"({"districtId":"110101","districtName":"东城区","cityId":"1101"})"));
    ASSERT_TRUE(province && city && district);
    EXPECT_EQ(province->provinceId, "11");
    EXPECT_EQ(city->zipCode, "100000");
    EXPECT_EQ(district->cityId, "1101");

    // A mixed list shows each element by its own kind.
    show(std::make_shared<ui::ViewController>());
    // The sheet takes records and a plain string in one list; each record shows its own name
    // field.
    auto sheet = KTActionSheet::create("选择省份", {province, std::string("其他"), city, district});
    driver.settle();
    for (const char* name : {"北京市", "其他", "市辖区", "东城区"}) {
        EXPECT_TRUE(driver.hasText(name)) << name;
    }
    std::vector<std::string> chosen;
    sheet->didFinishSelectIndex([&](int index, const std::string& title) { chosen.push_back(std::to_string(index) + title); },
                                nullptr);
    driver.tap("东城区");
    driver.settle();
    // The district is the fourth item given, so the tap reports index 3 with its name.
    EXPECT_EQ(chosen, std::vector<std::string>{"3东城区"});
    // The sheet is gone after the choice, so the province's name is no longer on screen.
    EXPECT_FALSE(driver.hasText("北京市"));
}

}  // namespace
