#pragma once

#include <functional>
#include <optional>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/im/ImTypes.h"
#include "platform/net/HttpClient.h"

// What a failed block or unblock reports: the instant-messaging client's error,
// the network error of the unfollow, or the service's refusal message.
struct TvClaimFailure {
    std::optional<platform::ImError> imError;
    std::optional<platform::HttpError> httpError;
    std::optional<std::string> message;
    // The text shown in the hint.
    std::string description() const;
};

// Reporting members or content, and the instant-messaging blacklist.
class TvClaimTools {
public:
    using Success = std::function<void(bool done)>;
    using Failure = std::function<void(const TvClaimFailure& failure)>;

    // The report sheet: four fixed reasons and "取消".
    static void claim();
    static void startClaimsWithContent(const std::string& reason);
    // Blacklists the member's account name and unfollows the member when followed.
    static void blockSbWithFriendData(const FriendData& record, Success success, Failure faile);
    static void unBlockSbWithhxKey(const std::string& hxKey, Success success, Failure faile);

    static const std::vector<std::string>& reasons();
};
