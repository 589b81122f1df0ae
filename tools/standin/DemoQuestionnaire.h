#pragma once

#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"

namespace standin {

class DemoWorld;
class StandinService;

// The values for which "impressApi/dynamicParamQuery" finds nobody: this
// birthday, this constellation, the relationship state 0 and any place
// whose district is "其他". Every other value finds three to five demo
// members (never the demo account), the same ones for the same value.
inline constexpr const char* kDemoLonelyBirthday = "2000-01-01";
inline constexpr const char* kDemoLonelyConstellation = "水瓶座";
inline constexpr const char* kDemoLonelyDistrict = "其他";

// The members "impressApi/dynamicParamQuery" answers for one parameter
// ("birthday", "nowHome", "familyHome", "single" or "constellation") and its value.
// The members as `world` knows them now.
platform::Json demoSameValueMembers(const std::string& parameter, const std::string& value, const DemoWorld& world);

// The demo regions: four provinces (浙江省, 北京市, 广东省 and 台湾省, the last
// without cities), their cities and the cities' districts, as the region
// endpoints send them ("data" lists); an unknown id has none.
platform::Json demoProvinces();
platform::Json demoCities(const std::string& provinceId);
platform::Json demoDistricts(const std::string& cityId);

// Answers "impressApi/dynamicParamQuery" (exactly one known parameter, else
// refused with "参数错误"), "impressApi/getProvince", "impressApi/getCity"
// ("provinceId") and "impressApi/getDistrict" ("cityId").
void installDemoQuestionnaire(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin
