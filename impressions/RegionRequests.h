#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "impressions/RegionModels.h"
#include "platform/core/JsonFwd.h"

// The region lists of the address and home-town steps, one level at a time:
// the provinces, the cities of a province, the districts of a city. Each is a
// POST judged by "success": on 1 the callback gets the records of "data" in
// the reply's order (none when "data" is missing or not a list); any other
// reply yields no records and shows nothing; a network or decoding failure
// shows the hint "网络错误" (offset 0) and calls nothing.
namespace region_requests {

template <class Record>
using Records = std::function<void(const std::vector<std::shared_ptr<Record>>& records)>;

// "impressApi/getProvince" with an empty parameter set.
void getProvince(Records<ProvinceModel> records);
// "impressApi/getCity" with "provinceId".
void getCity(const std::string& provinceId, Records<CityModel> records);
// "impressApi/getDistrict" with "cityId".
void getDistrict(const std::string& cityId, Records<DistrictModel> records);

// The records of a reply as the requests read it; nothing unless "success" is 1.
std::optional<std::vector<std::shared_ptr<ProvinceModel>>> provincesOfReply(const platform::Json& reply);
std::optional<std::vector<std::shared_ptr<CityModel>>> citiesOfReply(const platform::Json& reply);
std::optional<std::vector<std::shared_ptr<DistrictModel>>> districtsOfReply(const platform::Json& reply);

// The records as rows of the list sheet, each shown by its name.
template <class Record>
std::vector<KTSheetEntry> sheetEntries(const std::vector<std::shared_ptr<Record>>& records)
{
    std::vector<KTSheetEntry> entries;
    entries.reserve(records.size());
    for (const auto& record : records) {
        entries.emplace_back(std::shared_ptr<const KTSheetItem>(record));
    }
    return entries;
}

}  // namespace region_requests
