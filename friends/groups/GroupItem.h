#pragma once

// The group held by an item of a group list or of its search results.

#include <any>

#include "platform/im/ImTypes.h"

// The group in ITEM; null when the item holds no group.
inline platform::ImGroupPtr groupOf(const std::any& item)
{
    const auto* group = std::any_cast<platform::ImGroupPtr>(&item);
    return group ? *group : nullptr;
}
