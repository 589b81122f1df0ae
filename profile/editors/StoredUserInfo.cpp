/*
 * Merges the given keys into the stored user record: it reads the record, overwrites each given
 * key and saves the whole record back.
 */
#include "profile/editors/StoredUserInfo.h"

#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace stored_user_info {

bool setKeys(const platform::Json& values)
{
    platform::Json stored = TvuserInfoTool::GetUserInfo();
    if (!stored.is_object()) {
        platform::debugLog(platform::LogLevel::Warning,
                           "userInfo: the stored record is not a dictionary; %s not stored", values.dump().c_str());
        return false;
    }
    // Keys absent from values keep their stored values; a given key replaces its value whole,
    // nested objects included.
    for (const auto& [key, value] : values.items()) {
        stored[key] = value;
    }
    TvuserInfoTool::SaveUserInfo(stored);
    return true;
}

}  // namespace stored_user_info
