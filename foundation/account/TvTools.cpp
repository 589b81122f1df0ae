/*
 * Keeps the logged-in member's followed-user cache in a JsonTableStore. "followingTable" holds the
 * followed users keyed by account name; "unfollowingTable" holds profiles of other users that were
 * looked up. getAllFollowingPeopleFromServer opens the store and must run first: until then
 * followStore() is null, lookups go to the service and cache writes do nothing. A successful
 * follow or unfollow updates the table, posts the reload notification and moves the stored user's
 * followed count. The file also sends friend requests through TvImBridge, using an add-friend
 * target shared between the prompt and its answer, and logs the login once a day.
 */
#include "foundation/account/TvTools.h"

#include <algorithm>
#include <mutex>

#include "foundation/routes/AppNotifications.h"
#include "foundation/text/Localized.h"
#include "foundation/requests/MyMD5.h"
#include "foundation/text/NSDate.h"
#include "foundation/account/StoredFriends.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/alerts/TvInteraction.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ModelMapper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ViewController.h"

namespace {

// Both tables live in the one store opened for the member.
constexpr const char* kFollowing = "followingTable";
constexpr const char* kUnfollowing = "unfollowingTable";

// Set by getAllFollowingPeopleFromServer and cleared by resetFollowStore. The mutex guards the
// pointer only; callers copy it out and work on the copy.
struct FollowHandle {
    std::mutex mutex;
    JsonTableStorePtr store;
};

FollowHandle& followHandle()
{
    static FollowHandle h;
    return h;
}

// The add-friend pair: one for the whole process.
struct AddFriendTarget {
    // Written by addFriendsWithIdentifier and read by sendFriendApplyWithMessage after the prompt
    // closes. A second add-friend started before the first prompt is answered therefore sends to
    // the later target.
    std::mutex mutex;
    std::string hxKey;
    std::string userName;
};

AddFriendTarget& addFriendTarget()
{
    static AddFriendTarget t;
    return t;
}

// The list of a followed-list reply; nothing when "data" is not a list, so that
// a malformed answer never empties the cache.
std::optional<std::vector<FriendDataPtr>> followedListOf(const platform::Json& reply)
{
    // A non-object reply, an absent or non-list "data", or any non-object element gives nothing.
    // An empty list gives an empty list, which does empty the cache.
    if (!reply.is_object()) {
        return std::nullopt;
    }
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_array()) {
        platform::debugLog("TvTools: the followed list reply has no list under \"data\"");
        return std::nullopt;
    }
    for (const auto& element : *data) {
        if (!element.is_object()) {
            platform::debugLog("TvTools: the followed list reply holds %s elements; the cache is kept",
                               element.type_name());
            return std::nullopt;
        }
    }
    // Mapped only after the checks above, so the records come from a list of objects.
    auto envelope = FriendArrInfo::fromReply(reply);
    if (!envelope || !envelope->data) {
        return std::nullopt;
    }
    return *envelope->data;
}

// Replaces the whole following table: three records, one of which has an empty account name, leave
// two rows. A null store writes nothing.
void refill(const JsonTableStorePtr& store, const std::vector<FriendDataPtr>& records)
{
    if (!store) {
        return;
    }
    std::vector<std::pair<std::string, platform::Json>> rows;
    rows.reserve(records.size());
    for (const auto& record : records) {
        // A record without an account name has no key of its own: skipped.
        if (record && record->hxKey && !record->hxKey->empty()) {
            rows.emplace_back(*record->hxKey, record->dictionary());
        }
    }
    store->replaceAllInTable(kFollowing, rows);
}

// The store is read now, on the calling thread, so the background refill lands in that store even
// if it is reset before the task runs.
void refillLater(const std::vector<FriendDataPtr>& records)
{
    JsonTableStorePtr store = TvTools::followStore();
    platform::DispatchQueue::global().async([store, records] { refill(store, records); });
}

// The member number from the stored user dictionary; "" when absent.
std::string storedMemberNumber()
{
    platform::Json user = TvuserInfoTool::GetUserInfo();
    return TvReply::text(user, "pomar").value_or("");
}

// The user query takes a three-element list in which only the account name is filled.
platform::Json queryParameters(const std::string& hxKey)
{
    return platform::Json::array(
        {platform::Json{{"id", ""}}, platform::Json{{"hxKey", hxKey}}, platform::Json{{"pomar", ""}}});
}

// Writes "attentionCount" alone back into the stored record: a whole-record
// write would drop the keys the user record does not carry ("occId", "is",
// "labelsList", "workDescript").
void moveFollowedCount(int64_t step)
{
    platform::Json user = TvuserInfoTool::GetUserInfo();
    if (!user.is_object()) {
        return;
    }
    // The count is stored as text. For example, "12" with step -1 is saved as "11".
    int64_t count = TvReply::intValue(user, "attentionCount");
    user["attentionCount"] = std::to_string(count + step);
    TvuserInfoTool::SaveUserInfo(user);
}

}  // namespace

// The account name derived from a member number, the number with a fixed suffix hashed by
// MyMD5::lowermd5. The following table's rows are keyed by this name.
std::string TvTools::GetHxKey(const std::string& pomar)
{
    return MyMD5::lowermd5(pomar + "vz");
}

// Null before the first getAllFollowingPeopleFromServer and after resetFollowStore. Every cache
// call below treats null as "no cache".
JsonTableStorePtr TvTools::followStore()
{
    auto& h = followHandle();
    std::lock_guard lock(h.mutex);
    return h.store;
}

void TvTools::resetFollowStore()
{
    auto& h = followHandle();
    std::lock_guard lock(h.mutex);
    h.store.reset();
}

// Opens the member's store, makes sure the following table exists, installs the store, then
// refreshes the table from the service in the background.
void TvTools::getAllFollowingPeopleFromServer()
{
    FriendDataPtr user = TvuserInfoTool::getLoginUserData();
    std::string pomar = user && user->pomar ? *user->pomar : std::string();
    JsonTableStorePtr store = JsonTableStore::openForMember(pomar);
    if (store) {
        store->createTableWithName(kFollowing);
    }
    {
        // Installed before the request, so lookups made while it is in flight already read this
        // store.
        auto& h = followHandle();
        std::lock_guard lock(h.mutex);
        h.store = store;
    }
    TvHttpTool::requestNSArrayPOSTWithURL(
        "attention/list", platform::Json::array({platform::Json{{"pomar", pomar}}}),
        [store](const platform::Json& reply) {
            if (!TvReply::isSuccess(reply)) {
                return;
            }
            // A refused reply or a malformed list leaves the table as it was. The refill goes into
            // the store opened by this call, not whatever store is current later.
            if (auto records = followedListOf(reply)) {
                platform::DispatchQueue::global().async([store, list = *records] { refill(store, list); });
            }
        },
        nullptr);
}

// Type 0 follows and needs userInfo; any other type unfollows the member number pomar. A follow
// without a record returns without calling either callback.
void TvTools::addOrDeleteLocalFollowingPeopleByPomarStr(const std::string& pomar, int64_t type,
                                                        const FriendDataPtr& userInfo, FollowResult success,
                                                        Failure fail)
{
    bool follow = type == 0;
    if (follow && !userInfo) {
        platform::debugLog("TvTools: a follow needs the user's record");
        return;
    }
    // A follow sends the record's own member number; an unfollow sends the given one.
    std::string friendNumber = follow ? userInfo->pomar.value_or("") : pomar;
    std::string path = follow ? "attention/add" : "attention/del";
    FriendDataPtr record = userInfo;
    TvHttpTool::requestNSArrayPOSTWithURL(
        path, platform::Json::array({platform::Json{{"friend", friendNumber}}}),
        [follow, pomar, record, success](const platform::Json& reply) {
            if (!TvReply::isSuccess(reply)) {
                if (success) {
                    success(false, TvReply::text(reply, "message"));
                }
                return;
            }
            // The table, notification and count change only after an accepted reply. A refusal
            // reports false with the service's message.
            if (JsonTableStorePtr store = followStore()) {
                if (follow) {
                    // Both branches key the row by GetHxKey(pomar), the account name derived from
                    // the given number rather than from the record.
                    store->putObject(record->dictionary(), GetHxKey(pomar), kFollowing);
                } else {
                    store->deleteObjectById(GetHxKey(pomar), kFollowing);
                }
            }
            platform::NotificationCenter::defaultCenter().post(app_notifications::kReloadFollowingUser, true);
            moveFollowedCount(follow ? 1 : -1);
            if (success) {
                success(true, std::nullopt);
            }
        },
        [fail](const platform::HttpError& error) {
            if (fail) {
                fail(error);
            }
        });
}

// Looks in the following table, then the unfollowing table, then asks the service; only a row with
// entries counts as a hit. success gets either a record and no message, or null and the service's
// message.
void TvTools::getOneUserInfomationByHxKey(const std::string& hxKey, LookupResult success, Failure fail)
{
    JsonTableStorePtr store = followStore();
    if (store) {
        auto followed = store->getObjectById(hxKey, kFollowing);
        if (rowHasEntries(followed)) {
            if (success) {
                success(FriendData::fromDictionary(*followed), std::nullopt);
            }
            return;
        }
    }
    if (store) {
        // Created before reading, so the lookup works on a store that never had this table.
        store->createTableWithName(kUnfollowing);
        auto row = store->getObjectById(hxKey, kUnfollowing);
        if (rowHasEntries(row)) {
            if (success) {
                success(FriendData::fromDictionary(*row), std::nullopt);
            }
            return;
        }
    }
    TvHttpTool::requestNSArrayPOSTWithURL(
        "pomar/user/query", queryParameters(hxKey),
        [hxKey, success](const platform::Json& reply) {
            if (!TvReply::isSuccess(reply)) {
                if (success) {
                    success(nullptr, TvReply::text(reply, "message"));
                }
                return;
            }
            auto envelope = FriendInfo::fromReply(reply);
            FriendDataPtr record = envelope ? envelope->data : nullptr;
            if (!record) {
                if (success) {
                    success(nullptr, TvReply::text(reply, "message"));
                }
                return;
            }
            // A service answer is cached under unfollowing, in whichever store is current when the
            // reply arrives.
            if (JsonTableStorePtr current = followStore()) {
                current->putObject(record->dictionary(), hxKey, kUnfollowing);
            }
            if (success) {
                success(record, std::nullopt);
            }
        },
        [fail](const platform::HttpError& error) {
            if (fail) {
                fail(error);
            }
        });
}

// Cached rows win whenever the following table has any; otherwise the list comes from the service.
void TvTools::getAllFollowingPeopleSucceedBlock(ListResult succeedBlock, ListFailure failedBlock)
{
    JsonTableStorePtr store = followStore();
    if (store) {
        auto rows = store->getAllItemsFromTable(kFollowing);
        if (!rows.empty()) {
            if (succeedBlock) {
                succeedBlock(recordsOf(rows));
            }
            return;
        }
    }
    TvHttpTool::requestNSArrayPOSTWithURL(
        "attention/list", platform::Json::array({platform::Json{{"pomar", storedMemberNumber()}}}),
        [succeedBlock](const platform::Json& reply) {
            // A refused or malformed reply still calls succeedBlock, with an empty list, and
            // leaves the cache untouched.
            std::optional<std::vector<FriendDataPtr>> records;
            if (TvReply::isSuccess(reply)) {
                records = followedListOf(reply);
            }
            if (succeedBlock) {
                succeedBlock(records.value_or(std::vector<FriendDataPtr>{}));
            }
            if (records) {
                // Only a parsed list refills the table, and it does so in the background after the
                // caller has its list.
                refillLater(*records);
            }
        },
        [failedBlock](const platform::HttpError& error) {
            // On a network failure the caller gets the error along with whatever the table holds
            // by then.
            std::vector<FriendDataPtr> cached;
            if (JsonTableStorePtr current = followStore()) {
                cached = recordsOf(current->getAllItemsFromTable(kFollowing));
            }
            if (failedBlock) {
                failedBlock(error, cached);
            }
        });
}

// Runs synchronously on the calling thread, unlike refillLater.
void TvTools::insertJsonIntoFollowingTabelWithDataSource(const std::vector<FriendDataPtr>& records)
{
    refill(followStore(), records);
}

// False without a store; otherwise true only for a row that is an object with entries.
bool TvTools::isMemberOfFollowingPeopleWithHxKey(const std::string& hxKey)
{
    JsonTableStorePtr store = followStore();
    if (!store) {
        return false;
    }
    return rowHasEntries(store->getObjectById(hxKey, kFollowing));
}

void TvTools::modifyUserInfomationByHxKey(const std::string& hxKey, const FriendData& record)
{
    JsonTableStorePtr store = followStore();
    if (!store) {
        return;
    }
    // A followed user is written to following and anyone else to unfollowing; without a store
    // nothing is written.
    const char* table = isMemberOfFollowingPeopleWithHxKey(hxKey) ? kFollowing : kUnfollowing;
    store->createTableWithName(table);
    store->putObject(record.dictionary(), hxKey, table);
}

FriendDataPtr TvTools::getOneFollowingPeopleByHxKey(const std::string& hxKey)
{
    JsonTableStorePtr store = followStore();
    if (!store) {
        return nullptr;
    }
    auto row = store->getObjectById(hxKey, kFollowing);
    // Null without a store or without a row.
    return row ? FriendData::fromDictionary(*row) : nullptr;
}

namespace {

// Re-queries the user and overwrites that row in the given table. The reply's success flag is not
// checked, so any reply whose envelope carries a record is stored. success is always called, with
// null when there is no record.
void refreshInto(const char* table, const std::string& hxKey, TvTools::RecordResult success, TvTools::Failure fail)
{
    TvHttpTool::requestNSArrayPOSTWithURL(
        "pomar/user/query", queryParameters(hxKey),
        [table, hxKey, success](const platform::Json& reply) {
            auto envelope = FriendInfo::fromReply(reply);
            FriendDataPtr record = envelope ? envelope->data : nullptr;
            JsonTableStorePtr store = TvTools::followStore();
            if (record && store) {
                store->createTableWithName(table);
                store->putObject(record->dictionary(), hxKey, table);
            }
            if (success) {
                success(record);
            }
        },
        [fail](const platform::HttpError& error) {
            if (fail) {
                fail(error);
            }
        });
}

}  // namespace

void TvTools::modifyFollowingPeopleInfoByHxKey(const std::string& hxKey, RecordResult success, Failure fail)
{
    refreshInto(kFollowing, hxKey, std::move(success), std::move(fail));
}

void TvTools::modifyUnFollowingPeopleInfomationWithHxKey(const std::string& hxKey, RecordResult success,
                                                          Failure fail)
{
    refreshInto(kUnfollowing, hxKey, std::move(success), std::move(fail));
}

// Built once, on the first call, and kept for the process; the friend-request prompt's callback
// reaches the instance through here.
TvTools& TvTools::shareTvTools()
{
    static platform::OnceFlag once;
    static TvTools* shared = nullptr;
    platform::dispatchOnce(once, [] { shared = new TvTools(); });
    return *shared;
}

bool TvTools::hasSendBuddyRequest(const std::string& hxKey)
{
    for (const auto& buddy : TvImBridge::current()->imBuddies()) {
        // A pending request is a buddy entry with this name that is not followed and is awaiting
        // approval.
        if (buddy.username == hxKey && buddy.followState == platform::ImFollowStateNotFollowed &&
            buddy.isPendingApproval) {
            return true;
        }
    }
    return false;
}

bool TvTools::isOnOwnBlacklist(const std::string& hxKey)
{
    const auto blocked = TvImBridge::current()->imBlockedNames();
    // An empty account name is never reported as blacklisted.
    return !hxKey.empty() && std::find(blocked.begin(), blocked.end(), hxKey) != blocked.end();
}

std::string TvTools::friendApplyFailureHint(const platform::ImError& error)
{
    // Only the blocked error code gets its own hint; every other error gets the generic
    // send-failure hint.
    return Localized(error.code == platform::ImErrorBlocked ? "friend.applyBlocked" : "friend.sendApplyFail");
}

void TvTools::logslogin()
{
    // The boot time is recorded only after a successful request, so after a failure the request is
    // tried again on the next call the same day.
    if (!TvuserInfoTool::isEmptyBootTime() &&
        TvuserInfoTool::getBootTime().value_or("") == TvuserInfoTool::todayBootTimeText()) {
        return;
    }
    TvHttpTool::requestPOSTWithURL(
        "logs/login", platform::Json(), [](const platform::Json&) { TvuserInfoTool::recordBootTime(); },
        [](const platform::HttpError& error) { TvInteraction::current()->showHint(error.description); });
}

void TvTools::installViewLoadingHook()
{
    // Runs on every view controller's load; the day check makes later calls that day return before
    // any request.
    ui::ViewController::setViewDidLoadHook([](ui::ViewController&) { logslogin(); });
}

std::string TvTools::lastMessageTimeByCreateTime(int64_t createTime)
{
    return NSDate::formattedTimeFromTimeInterval(createTime);
}

// The timestamp is in milliseconds since 1970. The result is the day distance from now to the
// start of that timestamp's day, plus one.
int64_t TvTools::intervalSinceNow1(int64_t timestamp)
{
    NSDate date = NSDate::dateWithTimeIntervalInMilliSecondSince1970(static_cast<double>(timestamp));
    NSDate start = date.dateAtStartOfDay();
    return NSDate::date().distanceInDaysToDate(start) + 1;
}

// True on the first run and after the bundle version changes. The new version is stored at once,
// so the next call returns false until the version changes again.
bool TvTools::IsNewVersionProperties()
{
    std::string bundleVersion = platform::BundleInfo::value("CFBundleVersion");
    auto& defaults = platform::UserDefaults::standard();
    platform::Json stored = defaults.objectForKey("CFBundleVersion");
    if (stored.is_string() && stored.get<std::string>() == bundleVersion) {
        return false;
    }
    defaults.setString("CFBundleVersion", bundleVersion);
    defaults.synchronize();
    return true;
}

// The checks run in the order buddy, pending request, own blacklist; the first match shows an
// alert and no prompt.
void TvTools::addFriendsWithIdentifier(const std::string& hxKey, const std::string& userName)
{
    {
        // Saved before the checks so that the prompt's answer finds this target in
        // sendFriendApplyWithMessage.
        auto& target = addFriendTarget();
        std::lock_guard lock(target.mutex);
        target.hxKey = hxKey;
        target.userName = userName;
    }
    auto ui = TvInteraction::current();
    if (TvHttpTool::isMemberOfBuddiesWithhxKey(hxKey)) {
        ui->showAlert(formatWithText(Localized("friend.repeat"), userName), "", Localized("ok"));
        return;
    }
    if (hasSendBuddyRequest(hxKey)) {
        ui->showAlert(formatWithText(Localized("friend.repeatApply"), userName), "", Localized("ok"));
        return;
    }
    if (isOnOwnBlacklist(hxKey)) {
        ui->showAlert(formatWithText(Localized("friend.blockedByMe"), userName), "", Localized("ok"));
        return;
    }
    // Button 0 is cancel and 1 is ok, as alertViewClickedButtonAtIndex reads them.
    ui->showTextPrompt("", Localized("saySomething"), Localized("cancel"), Localized("ok"),
                      [](int buttonIndex, const std::string& text) {
                          shareTvTools().alertViewClickedButtonAtIndex(buttonIndex, text);
                      });
}

void TvTools::alertViewClickedButtonAtIndex(int buttonIndex, const std::string& text)
{
    // Index 0 is the cancel button, so nothing is sent.
    if (buttonIndex == 0) {
        return;
    }
    std::string message;
    // Typed text is sent with a fixed prefix. Empty text becomes the localized invitation naming
    // the user's own name, or "" when no name is stored.
    if (!text.empty()) {
        message = "附加消息：" + text;
    } else {
        std::string ownName = TvReply::text(TvuserInfoTool::GetUserInfo(), "userName").value_or("");
        message = formatWithText(Localized("friend.somebodyInvite"), ownName);
    }
    sendFriendApplyWithMessage(message);
}

// Sends to the target saved by the last add-friend, and sends nothing when none was saved.
// resultBlock gets whether the request went out and the hint that was shown.
void TvTools::sendFriendApplyWithMessage(const std::string& message)
{
    std::string hxKey;
    {
        auto& target = addFriendTarget();
        std::lock_guard lock(target.mutex);
        hxKey = target.hxKey;
    }
    if (hxKey.empty()) {
        return;
    }
    auto ui = TvInteraction::current();
    ui->showHud(Localized("friend.sendApply"));
    // The request is synchronous, so the hud is shown only for the length of this call on the
    // current thread.
    platform::ImErrorOpt error = TvImBridge::current()->sendImBuddyRequest(hxKey, message);
    ui->hideHud();
    std::string hint = error ? friendApplyFailureHint(*error) : Localized("friend.sendApplySuccess");
    ui->showHint(hint);
    if (resultBlock) {
        resultBlock(!error, hint);
    }
}
