// ModelMapper on every record type of the program: any JSON reply is mapped
// without a crash or undefined behaviour, and the mapped record writes back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/account/FriendData.h"
#include "impressions/RegionModels.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ModelMapper.h"

namespace {

template <class T>
void mapBothWays(const platform::Json& json)
{
    if (auto record = platform::modelFromJson<T>(json)) {
        (void)platform::jsonFromModel(*record).dump();
    }
    for (const auto& record : platform::modelsFromJson<T>(json)) {
        (void)platform::jsonFromModel(*record).dump();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (platform::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    const platform::Json json = platform::Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    mapBothWays<FriendData>(json);
    mapBothWays<FriendInfo>(json);
    mapBothWays<FriendArrInfo>(json);
    mapBothWays<ProvinceModel>(json);
    mapBothWays<CityModel>(json);
    mapBothWays<DistrictModel>(json);
    if (auto record = FriendData::fromDictionary(json)) {
        (void)record->dictionary().dump();
    }
    return 0;
}
