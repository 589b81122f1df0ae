// Buddy profile look-ups of TvHttpTool over the per-user store's "buddyTable".
#include <algorithm>
#include <mutex>

#include "foundation/stores/JsonTableStore.h"
#include "foundation/account/StoredFriends.h"
#include "foundation/text/TextCase.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/alerts/TvInteraction.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace {

// The table that holds every buddy row in the per-user store.
constexpr const char* kBuddies = "buddyTable";

// The mutex guards only the pointer: readers copy it under the lock and then use the store outside
// it.
struct BuddyHandle {
    std::mutex mutex;
    JsonTableStorePtr store;
};

// Built on first use and kept for the life of the process.
BuddyHandle& buddyHandle()
{
    static BuddyHandle h;
    return h;
}

// Null when the reply gives no envelope or the envelope has no data.
FriendDataPtr recordOf(const platform::Json& reply)
{
    auto envelope = FriendInfo::fromReply(reply);
    return envelope ? envelope->data : nullptr;
}

// Replaces the whole table with one row per record, keyed by hxKey, and a null store changes
// nothing. Of three records with one unnamed, two rows are written.
void refillBuddies(const JsonTableStorePtr& store, const std::vector<FriendDataPtr>& records)
{
    if (!store) {
        return;
    }
    std::vector<std::pair<std::string, platform::Json>> rows;
    for (const auto& record : records) {
        // A record without an account name has no key of its own: skipped.
        if (record && record->hxKey && !record->hxKey->empty()) {
            rows.emplace_back(*record->hxKey, record->dictionary());
        }
    }
    store->replaceAllInTable(kBuddies, rows);
}

}  // namespace

// Null until GetBuddyInfoByHxKeyArr has set a store.
JsonTableStorePtr TvHttpTool::buddyStore()
{
    auto& h = buddyHandle();
    std::lock_guard lock(h.mutex);
    return h.store;
}

// Without isUpdateUserInfo, a cached row that passes rowHasEntries answers at once and no request
// is sent. Otherwise the reply's record is cached only for a listed buddy or the own account, and
// the success block gets the record even when it is null.
void TvHttpTool::GetUserDetailInfo(const std::string& hxKey, bool isUpdateUserInfo, ProfileSuccess succeesBlock,
                                   Failure failedBlock)
{
    JsonTableStorePtr store = buddyStore();
    if (store && !isUpdateUserInfo) {
        auto row = store->getObjectById(hxKey, kBuddies);
        if (rowHasEntries(row)) {
            if (succeesBlock) {
                succeesBlock(FriendData::fromDictionary(*row));
            }
            return;
        }
    }
    requestPOSTWithURL(
        "pomar/user/query", platform::Json{{"id", ""}, {"hxKey", hxKey}, {"pomar", ""}},
        [hxKey, succeesBlock](const platform::Json& reply) {
            FriendDataPtr record = recordOf(reply);
            if (record && isMemberOfBuddiesWithhxKey(hxKey)) {
                // Fetched again rather than captured, so the write goes to the store that is
                // current when the reply arrives.
                if (JsonTableStorePtr current = buddyStore()) {
                    current->putObject(record->dictionary(), lowered(record->hxKey.value_or("")), kBuddies);
                }
            }
            if (succeesBlock) {
                succeesBlock(record);
            }
        },
        std::move(failedBlock));
}

// The reply is never cached.
void TvHttpTool::getSearchUserDetailInfoWithPomarStr(const std::string& pomar, const std::string& hxKey,
                                                     ProfileSuccess succeesBlock, Failure failedBlock)
{
    requestPOSTWithURL(
        "pomar/user/query", platform::Json{{"id", ""}, {"hxKey", hxKey}, {"pomar", pomar}},
        [succeesBlock](const platform::Json& reply) {
            if (succeesBlock) {
                succeesBlock(recordOf(reply));
            }
        },
        std::move(failedBlock));
}

// A blocked name never counts, even when it matches; the own account counts unless its name is
// empty.
bool TvHttpTool::isMemberOfBuddiesWithhxKey(const std::string& hxKey)
{
    auto bridge = TvImBridge::current();
    std::vector<std::string> blocked = bridge->imBlockedNames();
    for (const auto& buddy : bridge->imBuddies()) {
        if (std::find(blocked.begin(), blocked.end(), buddy.username) != blocked.end()) {
            continue;
        }
        if (buddy.username == hxKey) {
            return true;
        }
    }
    std::string own = bridge->currentImAccountName();
    return !own.empty() && own == hxKey;
}

// Type 1 deletes the row of hxKey; any other type stores userInfo under hxKey.
void TvHttpTool::UpdateLocalBuddyTabelByhxKey(const std::string& hxKey, const platform::Json& userInfo, int64_t type)
{
    JsonTableStorePtr store = buddyStore();
    if (!store) {
        return;
    }
    if (type == 1) {
        store->deleteObjectById(hxKey, kBuddies);
    } else {
        store->putObject(userInfo, hxKey, kBuddies);
    }
}

// Opens the signed-in member's store and publishes it for the other methods. It answers from the
// cache only when the table's row count equals the number of names asked for.
void TvHttpTool::GetBuddyInfoByHxKeyArr(const std::vector<std::string>& buddyNames, ProfilesSuccess succeedBlock,
                                        ProfilesFailure failedBlock)
{
    std::string pomar = TvReply::text(TvuserInfoTool::GetUserInfo(), "pomar").value_or("");
    JsonTableStorePtr store = JsonTableStore::openForMember(pomar);
    if (store) {
        store->createTableWithName(kBuddies);
    }
    {
        auto& h = buddyHandle();
        std::lock_guard lock(h.mutex);
        h.store = store;
    }
    // Rows that are missing or do not parse are skipped, so the list may be shorter than
    // buddyNames.
    if (store && static_cast<size_t>(store->getCountFromTable(kBuddies)) == buddyNames.size() &&
        !buddyNames.empty()) {
        std::vector<FriendDataPtr> records;
        for (const auto& name : buddyNames) {
            auto row = store->getObjectById(name, kBuddies);
            if (rowHasEntries(row)) {
                if (auto record = FriendData::fromDictionary(*row)) {
                    records.push_back(std::move(record));
                }
            }
        }
        if (succeedBlock) {
            succeedBlock(records);
        }
        return;
    }
    if (buddyNames.empty()) {
        // No name to ask for: the answer is the empty list, and the cache stays.
        if (succeedBlock) {
            succeedBlock({});
        }
        return;
    }
    // Names are joined with commas: {"a", "b"} is sent as "a,b".
    std::string joined;
    for (const auto& name : buddyNames) {
        if (!joined.empty()) {
            joined += ",";
        }
        joined += name;
    }
    requestPOSTWithURL(
        "friend/usersInfo", platform::Json{{"hxkeys", joined}},
        [store, succeedBlock](const platform::Json& reply) {
            // On an unsuccessful or unparsed reply, only the service's message is shown and
            // neither block runs.
            auto envelope = TvReply::isSuccess(reply) ? FriendArrInfo::fromReply(reply) : nullptr;
            if (!envelope || !envelope->data) {
                TvInteraction::current()->showHint(TvReply::text(reply, "message").value_or(""));
                return;
            }
            std::vector<FriendDataPtr> records = *envelope->data;
            if (succeedBlock) {
                succeedBlock(records);
            }
            // The cache is refilled only when every element of data is an object. The refill comes
            // after the caller already has the records, runs on the global dispatch queue, and
            // writes into the store opened by this call.
            const auto& list = reply["data"];
            const bool allRecords =
                std::all_of(list.begin(), list.end(), [](const platform::Json& element) { return element.is_object(); });
            if (!allRecords) {
                platform::debugLog("TvHttpTool: the buddy list reply holds elements that are not records; the cache is kept");
                return;
            }
            platform::DispatchQueue::global().async([store, records] { refillBuddies(store, records); });
        },
        [store, failedBlock](const platform::HttpError& error) {
            // A failed request still hands the caller every cached row, or an empty list when
            // there is no store.
            std::vector<FriendDataPtr> cached;
            if (store) {
                cached = recordsOf(store->getAllItemsFromTable(kBuddies));
            }
            if (failedBlock) {
                failedBlock(error, cached);
            }
        });
}

// Rebuilds the table in the current store on the calling thread.
void TvHttpTool::insertJsonIntoBuddyTabelWithDataSource(const std::vector<FriendDataPtr>& records)
{
    refillBuddies(buddyStore(), records);
}
