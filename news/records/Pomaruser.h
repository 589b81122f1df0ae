#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/ModelFwd.h"

// The author of a news item: the writer of an interview, or the member an
// impression shows.
class Pomaruser {
public:
    int64_t gender = 0;      // 1 male, 2 female
    std::string userName;
    std::string hxKey;       // instant-messaging account name
    std::string signature;
    std::string message;     // short introduction (not a token here)
    std::string userImg;     // avatar address
    int64_t ranking = 0;
    std::string pomar;       // member number

    static const platform::ModelSchema<Pomaruser>& schema();
};

using PomaruserPtr = std::shared_ptr<Pomaruser>;
