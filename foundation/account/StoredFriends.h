#pragma once

// Friend records kept as rows of a JsonTableStore table (the followed users, the buddies).

#include <optional>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/stores/JsonTableStore.h"
#include "platform/core/Json.h"

// The records of the rows of a table; rows that are no friend record are left out.
inline std::vector<FriendDataPtr> recordsOf(const std::vector<JsonTableStore::Item>& items)
{
    std::vector<FriendDataPtr> records;
    records.reserve(items.size());
    for (const auto& item : items) {
        if (auto record = FriendData::fromDictionary(*item.object)) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

// Whether a row looked up by key is there and holds anything.
inline bool rowHasEntries(const std::optional<platform::Json>& row)
{
    return row && row->is_object() && !row->empty();
}
