#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The post counts of the sections, one text per section ("type<N>Counts").
class countsData {
public:
    int64_t ID = 0;
    std::string type1;
    std::string type8;
    std::string type6;
    std::string countDay;
    int64_t time = 0;
    std::string type4;
    std::string type2;
    std::string type9;
    std::string type7;
    std::string type5;
    std::string type3;
    std::string type10;
    std::string type11;
    std::string type12;
    std::string type13;
    std::string type14;
    std::string type15;
    std::string type1Counts;
    std::string type2Counts;
    std::string type3Counts;
    std::string type4Counts;
    std::string type5Counts;
    std::string type6Counts;
    std::string type7Counts;
    std::string type8Counts;
    std::string type9Counts;
    std::string type10Counts;
    std::string type11Counts;
    std::string type12Counts;
    std::string type13Counts;
    std::string type14Counts;
    std::string type15Counts;

    // The post count of section 1..15 as it arrived (a number arrives as its
    // decimal text); "0" when the reply left it out or sent null or an empty
    // text, and for any other section.
    std::string countsOfSection(int64_t forumType) const;

    static const platform::ModelSchema<countsData>& schema();
};

using countsDataPtr = std::shared_ptr<countsData>;

// The reply envelope of "forum/counts".
class ForumModel {
public:
    int64_t code = 0;
    bool success = false;
    countsDataPtr data;
    std::string message;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<ForumModel>& schema();
    // The envelope of a whole decoded reply; null when the reply is not a
    // dictionary. A missing, null or malformed "data" reads as a record of
    // no counts.
    static std::shared_ptr<ForumModel> fromJson(const platform::Json& reply);
};

using ForumModelPtr = std::shared_ptr<ForumModel>;
