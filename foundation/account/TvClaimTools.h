#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "platform/core/JsonFwd.h"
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

// What a report is about, named to the service beside the reason: its kind
// under "complainType" and the reported item under the service's own keys.
struct TvClaimTarget {
    std::string complainType;  // "forum", "album", "member" or "group"
    std::optional<int64_t> forumId;
    std::string pomar;
    std::string groupId;

    // A topic and its author.
    static TvClaimTarget topic(int64_t forumId, const std::string& authorPomar);
    // A member's album.
    static TvClaimTarget album(const std::string& pomar);
    // A member (the profile page, a one-to-one chat).
    static TvClaimTarget member(const std::string& pomar);
    // A chat group.
    static TvClaimTarget group(const std::string& groupId);

    // The report's parameters: "content" the reason, then the target's keys.
    platform::Json parameters(const std::string& reason) const;
};

// Reporting members or content, and the instant-messaging blacklist.
class TvClaimTools {
public:
    using Success = std::function<void(bool done)>;
    using Failure = std::function<void(const TvClaimFailure& failure)>;

    // The report sheet: four fixed reasons and "取消"; the chosen reason is
    // sent with what is reported.
    static void claim(const TvClaimTarget& target);
    static void startClaimsWithContent(const std::string& reason, const TvClaimTarget& target);
    // The one report request of every report sheet: "complaint/complain" with
    // the reason and the target.
    static void sendClaim(const std::string& reason, const TvClaimTarget& target,
                          std::function<void(const platform::Json& reply)> success,
                          std::function<void(const platform::HttpError& error)> failure);
    // Blacklists the member's account name and unfollows the member when followed.
    static void blockSbWithFriendData(const FriendData& record, Success success, Failure faile);
    static void unBlockSbWithhxKey(const std::string& hxKey, Success success, Failure faile);

    static const std::vector<std::string>& reasons();
};
