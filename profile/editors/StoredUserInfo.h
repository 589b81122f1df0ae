#pragma once

#include "platform/core/JsonFwd.h"

// The stored current-user record ("userInfo") changed key by key: the editors
// write only the keys they changed, so keys the shared record type does not
// know ("occId", "is", "labelsList", "workDescript") and keys nobody set stay
// as they were.
namespace stored_user_info {

// Sets each entry of `values` in the stored dictionary and synchronises.
// Answers false, writing nothing, when no dictionary is stored (nothing or
// some other value): a record that is not a dictionary is left for the next
// login to replace, not overwritten with a few keys.
bool setKeys(const platform::Json& values);

}  // namespace stored_user_info
