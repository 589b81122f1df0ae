/*
 * Tells the model mapper which JSON key fills which text field of the three region records; each
 * key has the name of its field.
 */
#include "impressions/RegionModels.h"

#include "platform/core/ModelMapper.h"

const platform::ModelSchema<ProvinceModel>& ProvinceModel::schema()
{
    // Built on the first call and kept: a function-local static is initialised once, even when
    // several threads call, and every call returns the same schema.
    static const auto s = platform::ModelSchema<ProvinceModel>()
                              .property("dateCreated", &ProvinceModel::dateCreated)
                              .property("dateUpdated", &ProvinceModel::dateUpdated)
                              .property("provinceId", &ProvinceModel::provinceId)
                              .property("provinceName", &ProvinceModel::provinceName);
    return s;
}

const platform::ModelSchema<CityModel>& CityModel::schema()
{
    // All six CityModel fields are mapped, the parent level's provinceId among them.
    static const auto s = platform::ModelSchema<CityModel>()
                              .property("cityId", &CityModel::cityId)
                              .property("cityName", &CityModel::cityName)
                              .property("dateCreated", &CityModel::dateCreated)
                              .property("dateUpdated", &CityModel::dateUpdated)
                              .property("provinceId", &CityModel::provinceId)
                              .property("zipCode", &CityModel::zipCode);
    return s;
}

const platform::ModelSchema<DistrictModel>& DistrictModel::schema()
{
    static const auto s = platform::ModelSchema<DistrictModel>()
                              .property("cityId", &DistrictModel::cityId)
                              .property("districtName", &DistrictModel::districtName)
                              .property("dateCreated", &DistrictModel::dateCreated)
                              .property("dateUpdated", &DistrictModel::dateUpdated)
                              .property("districtId", &DistrictModel::districtId);
    return s;
}
