#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/ModelFwd.h"

// The one record of a member of the service: any user's profile, the rows of
// the followed-user and buddy caches and, stored as a dictionary, the logged-in
// user's own record. Every JSON key equals the property name. A JSON null or an
// absent key leaves a text or list absent (an empty std::optional) and the
// dictionary form has no entry for it; the integers always have one.

class FriendData {
public:
    // Out of line, so that users of the record need not see the JSON library.
    FriendData();
    ~FriendData();
    FriendData(const FriendData&);
    FriendData(FriendData&&) noexcept;
    FriendData& operator=(const FriendData&);
    FriendData& operator=(FriendData&&) noexcept;

    std::optional<std::string> gender;          // "1" male, "2" female
    std::optional<std::string> userName;
    std::optional<std::string> realName;
    std::optional<std::string> hxKey;           // instant-messaging account name
    std::optional<std::string> message;         // the login token of the logged-in user
    std::optional<std::string> userImg;
    std::optional<std::string> img;
    std::optional<std::string> tel;
    int64_t ranking = 0;
    std::optional<std::string> pomar;           // member number
    std::optional<std::string> occupation;
    std::optional<std::string> signature;
    std::optional<std::vector<platform::Json>> labels;
    std::optional<std::string> attentionCount;  // number of followed users, as text
    int64_t fansCount = 0;
    std::optional<std::string> birthday;
    std::optional<std::string> age;
    std::optional<std::string> constellation;
    std::optional<std::string> emotionStage;    // "1" single, "2" in love

    static const platform::ModelSchema<FriendData>& schema();

    // The key-value dictionary (absent texts and lists have no entry).
    platform::Json dictionary() const;
    static std::shared_ptr<FriendData> fromDictionary(const platform::Json& dictionary);
};

using FriendDataPtr = std::shared_ptr<FriendData>;

// The reply envelope of one record.
class FriendInfo {
public:
    int64_t code = 0;
    bool success = false;
    FriendDataPtr data;
    std::optional<std::string> message;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<FriendInfo>& schema();
    static std::shared_ptr<FriendInfo> fromReply(const platform::Json& reply);
};

// The reply envelope of a list of records ("data" elements become FriendData).
class FriendArrInfo {
public:
    int64_t code = 0;
    bool success = false;
    std::optional<std::string> message;
    std::optional<std::vector<FriendDataPtr>> data;
    int64_t height = 0;
    int64_t width = 0;

    static const platform::ModelSchema<FriendArrInfo>& schema();
    static std::shared_ptr<FriendArrInfo> fromReply(const platform::Json& reply);
};
