/*
 * Three region records, province, city and district, each a KTSheetItem whose sheet text is its
 * name field. Every field is a string, filled through the schema() each class defines in
 * RegionModels.cpp.
 */
#pragma once

#include <string>

#include "foundation/alerts/KTActionSheet.h"
#include "platform/core/ModelFwd.h"

// Region records of the address and home-town questions (all fields texts).
// The list sheet shows each by its name.

class ProvinceModel : public KTSheetItem {
public:
    std::string dateCreated;
    std::string dateUpdated;
    std::string provinceId;
    std::string provinceName;

    std::string sheetItemText() const override { return provinceName; }
    static const platform::ModelSchema<ProvinceModel>& schema();
};

class CityModel : public KTSheetItem {
public:
    std::string cityId;
    std::string cityName;
    std::string dateCreated;
    std::string dateUpdated;
    std::string provinceId;
    std::string zipCode;

    std::string sheetItemText() const override { return cityName; }
    static const platform::ModelSchema<CityModel>& schema();
};

// Like CityModel, it carries the id of the level above, here cityId, next to its own.
class DistrictModel : public KTSheetItem {
public:
    std::string cityId;
    std::string districtName;
    std::string dateCreated;
    std::string dateUpdated;
    std::string districtId;

    std::string sheetItemText() const override { return districtName; }
    static const platform::ModelSchema<DistrictModel>& schema();
};
