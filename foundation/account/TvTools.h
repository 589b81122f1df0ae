#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/stores/JsonTableStore.h"
#include "platform/im/ImTypes.h"
#include "platform/net/HttpClient.h"

// The account side of the foundation: instant-messaging account names, the
// followed-user cache in the per-user store, the add-friend flow, the daily
// login report, day counting and the new-version check.
namespace ui {
class ViewController;
}

class TvTools {
public:
    // The login gate: presents the login flow modally over `presenting` when the
    // logged-in interface must be left. The flow comes from the screen route
    // routes::LoginGate, which the shell fills; before that the call does nothing.
    static void needPushedViewController(ui::ViewController& presenting, unsigned selection);

    using Failure = std::function<void(const platform::HttpError& error)>;
    // (the service accepted, its message when it did not)
    using FollowResult = std::function<void(bool done, const std::optional<std::string>& message)>;
    // (the record or null, the service's message when it refused)
    using LookupResult = std::function<void(const FriendDataPtr& record, const std::optional<std::string>& message)>;
    using ListResult = std::function<void(const std::vector<FriendDataPtr>& records)>;
    using ListFailure = std::function<void(const platform::HttpError& error, const std::vector<FriendDataPtr>& cached)>;
    using RecordResult = std::function<void(const FriendDataPtr& record)>;

    // The instant-messaging account name (and password) of a member number:
    // lower-case MD5 of the number followed by "vz".
    static std::string GetHxKey(const std::string& pomar);

    // Followed-user cache.
    static void getAllFollowingPeopleFromServer();
    // Type 0 follows (the record is required); any other type unfollows.
    static void addOrDeleteLocalFollowingPeopleByPomarStr(const std::string& pomar, int64_t type,
                                                          const FriendDataPtr& userInfo, FollowResult success,
                                                          Failure fail);
    static void getOneUserInfomationByHxKey(const std::string& hxKey, LookupResult success, Failure fail);
    static void getAllFollowingPeopleSucceedBlock(ListResult succeedBlock, ListFailure failedBlock);
    static void insertJsonIntoFollowingTabelWithDataSource(const std::vector<FriendDataPtr>& records);
    static bool isMemberOfFollowingPeopleWithHxKey(const std::string& hxKey);
    static void modifyUserInfomationByHxKey(const std::string& hxKey, const FriendData& record);
    static FriendDataPtr getOneFollowingPeopleByHxKey(const std::string& hxKey);
    static void modifyFollowingPeopleInfoByHxKey(const std::string& hxKey, RecordResult success, Failure fail);
    static void modifyUnFollowingPeopleInfomationWithHxKey(const std::string& hxKey, RecordResult success,
                                                            Failure fail);
    // The follow-cache handle: empty until getAllFollowingPeopleFromServer opens it.
    static JsonTableStorePtr followStore();
    // Forgets the handle (tests, between users of the process).
    static void resetFollowStore();

    // Account helpers.
    static TvTools& shareTvTools();
    static bool hasSendBuddyRequest(const std::string& hxKey);
    // Whether the account is on the logged-in member's own blacklist.
    static bool isOnOwnBlacklist(const std::string& hxKey);
    // The hint for a friend request the chat client refused.
    static std::string friendApplyFailureHint(const platform::ImError& error);
    static void logslogin();
    // Makes every screen's view-loaded step send the daily login report (once
    // per process; the start-up calls it before any screen exists).
    static void installViewLoadingHook();
    static std::string lastMessageTimeByCreateTime(int64_t createTime);
    static int64_t intervalSinceNow1(int64_t timestamp);
    static bool IsNewVersionProperties();

    void addFriendsWithIdentifier(const std::string& hxKey, const std::string& userName);
    // The answer of the message prompt: index 0 is the cancel button.
    void alertViewClickedButtonAtIndex(int buttonIndex, const std::string& text);
    void sendFriendApplyWithMessage(const std::string& message);

    // (request sent without error, the hint that was shown)
    std::function<void(bool sent, const std::string& hint)> resultBlock;

private:
    TvTools() = default;
};
