/*
 * Loads the province, city and district lists. Each public call picks a path and parameters and
 * hands them to the request template, which posts them and turns a reply into records with
 * recordsOfReply. The *OfReply functions expose that same reading for replies obtained elsewhere.
 */
#include "impressions/RegionRequests.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/core/ModelMapper.h"

namespace region_requests {

namespace {

template <class Record>
std::optional<std::vector<std::shared_ptr<Record>>> recordsOfReply(const platform::Json& reply)
{
    // No optional at all when "success" is not 1, so the callback is skipped rather than given an
    // empty list.
    if (!TvReply::isSuccess(reply)) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Record>> records;
    // A successful reply that is not an object or has no "data" still yields an engaged, empty
    // list.
    if (reply.is_object()) {
        if (auto data = reply.find("data"); data != reply.end()) {
            records = platform::modelsFromJson<Record>(*data);
        }
    }
    return records;
}

template <class Record>
void request(const std::string& path, const platform::Json& parameters, Records<Record> records)
{
    TvHttpTool::requestPOSTWithURL(
        path, parameters,
        [records = std::move(records)](const platform::Json& reply) {
            auto list = recordsOfReply<Record>(reply);
            // An empty callback is allowed and skipped; an empty list still reaches a set
            // callback.
            if (list && records) {
                records(*list);
            }
        },
        [](const platform::HttpError&) { showHintYOffset("网络错误", 0); });
}

}  // namespace

void getProvince(Records<ProvinceModel> records)
{
    request<ProvinceModel>("impressApi/getProvince", platform::Json::object(), std::move(records));
}

void getCity(const std::string& provinceId, Records<CityModel> records)
{
    request<CityModel>("impressApi/getCity", platform::Json{{"provinceId", provinceId}}, std::move(records));
}

void getDistrict(const std::string& cityId, Records<DistrictModel> records)
{
    request<DistrictModel>("impressApi/getDistrict", platform::Json{{"cityId", cityId}}, std::move(records));
}

std::optional<std::vector<std::shared_ptr<ProvinceModel>>> provincesOfReply(const platform::Json& reply)
{
    return recordsOfReply<ProvinceModel>(reply);
}

std::optional<std::vector<std::shared_ptr<CityModel>>> citiesOfReply(const platform::Json& reply)
{
    return recordsOfReply<CityModel>(reply);
}

std::optional<std::vector<std::shared_ptr<DistrictModel>>> districtsOfReply(const platform::Json& reply)
{
    return recordsOfReply<DistrictModel>(reply);
}

}  // namespace region_requests
