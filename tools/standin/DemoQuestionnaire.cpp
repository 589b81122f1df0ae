/*
 * Answers the questionnaire's lookups: the members said to share a value, and a fixed region tree
 * of provinces, cities and districts. Members for a value are chosen from world.demoMembersNow()
 * by a hash of the parameter and value. The same pair therefore keeps finding the same members
 * while the member list is unchanged, and the values findsNobody names find none. The region lists
 * read one static table built on first use, and each list function filters it by the parent id it
 * is given.
 */
#include "tools/standin/DemoQuestionnaire.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

namespace {

using platform::Json;

// These are the only parameter names "impressApi/dynamicParamQuery" accepts.
constexpr const char* kParameters[] = {"birthday", "nowHome", "familyHome", "single", "constellation"};

struct City {
    const char* id;
    const char* name;
    const char* zipCode;
    std::vector<const char*> districts;
};

struct Province {
    const char* id;
    const char* name;
    std::vector<City> cities;
};

const std::vector<Province>& regions()
{
    static const std::vector<Province> provinces = {
        {"33",
         "浙江省",
         {{"3301", "杭州市", "310000", {"上城区", "西湖区", "滨江区", "余杭区"}},
          {"3302", "宁波市", "315000", {"海曙区", "鄞州区"}},
          {"3303", "温州市", "325000", {"鹿城区", kDemoLonelyDistrict}}}},
        {"11", "北京市", {{"1101", "市辖区", "100000", {"东城区", "西城区", "朝阳区", "海淀区"}}}},
        {"44",
         "广东省",
         {{"4401", "广州市", "510000", {"天河区", "越秀区"}}, {"4403", "深圳市", "518000", {"南山区", "福田区"}}}},
        {"71", "台湾省", {}},
    };
    return provinces;
}

// Every region row carries these same two fixed times.
constexpr const char* kCreated = "2015-06-01 10:00:00";
constexpr const char* kUpdated = "2016-01-15 09:30:00";

// A small stable hash of a text (FNV-1a), so a value always finds the same members.
uint32_t hashOf(std::string_view text)
{
    uint32_t h = 2166136261u;
    // Bytes are read as unsigned char, so the bytes of Chinese text hash as values above 127. The
    // 32-bit unsigned product wraps instead of overflowing.
    for (unsigned char c : text) {
        h = (h ^ c) * 16777619u;
    }
    return h;
}

bool findsNobody(const std::string& parameter, const std::string& value)
{
    if (parameter == "birthday") {
        return value == kDemoLonelyBirthday;
    }
    if (parameter == "constellation") {
        return value == kDemoLonelyConstellation;
    }
    if (parameter == "single") {
        return value == "0";
    }
    // Any other parameter, here "nowHome" or "familyHome", finds nobody when its value ends in
    // "+其他", as in "浙江省+温州市+其他". The bare "其他" has no plus sign and is not caught.
    const std::string suffix = std::string("+") + kDemoLonelyDistrict;
    return value.size() >= suffix.size() && value.compare(value.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

Json demoSameValueMembers(const std::string& parameter, const std::string& value, const DemoWorld& world)
{
    Json data = Json::array();
    if (findsNobody(parameter, value)) {
        return data;
    }
    // Every demo member but the demo account.
    std::vector<DemoMember> others = world.demoMembersNow();
    if (!others.empty()) {
        // The demo account is taken to be the first entry of demoMembersNow(). When it is the only
        // member, nobody is found.
        others.erase(others.begin());
    }
    if (others.empty()) {
        return data;
    }
    const uint32_t h = hashOf(parameter + "=" + value);
    // The result is three to five members, fewer only when fewer exist. Taking consecutive indices
    // from h / 3, wrapping at the end, never repeats a member because count is at most the list
    // size. With h = 10 and six others: count is 3 + 1 = 4, the start is 3, and the indices are 3,
    // 4, 5, 0.
    const size_t count = std::min<size_t>(others.size(), 3 + h % 3);
    for (size_t i = 0; i < count; ++i) {
        const DemoMember& member = others[(h / 3 + i) % others.size()];
        data.push_back({{"pomar", member.pomar},
                        {"headImg", member.avatarURL()},
                        {"userName", member.userName},
                        {"signature", member.signature},
                        {"hxKey", member.hxKey()},
                        {"userImg", member.avatarURL()},
                        {"gender", member.gender}});
    }
    return data;
}

Json demoProvinces()
{
    Json data = Json::array();
    for (const auto& province : regions()) {
        data.push_back({{"provinceId", province.id},
                        {"provinceName", province.name},
                        {"dateCreated", kCreated},
                        {"dateUpdated", kUpdated}});
    }
    return data;
}

Json demoCities(const std::string& provinceId)
{
    Json data = Json::array();
    for (const auto& province : regions()) {
        // An unknown province id, or one without cities such as "71", gives an empty list.
        if (provinceId != province.id) {
            continue;
        }
        for (const auto& city : province.cities) {
            data.push_back({{"cityId", city.id},
                            {"cityName", city.name},
                            {"provinceId", province.id},
                            {"zipCode", city.zipCode},
                            {"dateCreated", kCreated},
                            {"dateUpdated", kUpdated}});
        }
    }
    return data;
}

Json demoDistricts(const std::string& cityId)
{
    Json data = Json::array();
    for (const auto& province : regions()) {
        for (const auto& city : province.cities) {
            if (cityId != city.id) {
                continue;
            }
            int n = 1;
            for (const char* district : city.districts) {
                // A district id is the city id plus a 1-based number padded to two digits. The
                // second district of "3303", "其他", is "330302". From the tenth district on there
                // is no padding, as in "330310".
                data.push_back({{"districtId", std::string(city.id) + (n < 10 ? "0" : "") + std::to_string(n)},
                                {"districtName", district},
                                {"cityId", city.id},
                                {"dateCreated", kCreated},
                                {"dateUpdated", kUpdated}});
                ++n;
            }
        }
    }
    return data;
}

void installDemoQuestionnaire(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setHandler("impressApi/dynamicParamQuery", [world](const ServiceRequest& request, Json& reply) {
        std::vector<std::pair<std::string, std::string>> asked;
        for (const auto& [name, value] : request.parameters) {
            // "ts" and "sign" are skipped. Of the rest, exactly one parameter must remain and be
            // named in kParameters, so none, two or an unknown name are refused with "参数错误".
            if (name == "ts" || name == "sign") {
                continue;
            }
            asked.emplace_back(name, value);
        }
        bool known = false;
        if (asked.size() == 1) {
            for (const char* parameter : kParameters) {
                known = known || asked.front().first == parameter;
            }
        }
        if (!known) {
            reply = {{"success", 0}, {"code", 0}, {"message", "参数错误"}, {"data", nullptr}};
            return;
        }
        reply = {{"success", 1},
                 {"code", 1},
                 {"message", ""},
                 {"data", demoSameValueMembers(asked.front().first, asked.front().second, *world)}};
    });
    service.setHandler("impressApi/getProvince", [](const ServiceRequest&, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", demoProvinces()}};
    });
    service.setHandler("impressApi/getCity", [](const ServiceRequest& request, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", demoCities(request.parameter("provinceId"))}};
    });
    service.setHandler("impressApi/getDistrict", [](const ServiceRequest& request, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", demoDistricts(request.parameter("cityId"))}};
    });
}

}  // namespace standin
