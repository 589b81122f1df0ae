#pragma once

#include "platform/im/ImTypes.h"

// Whether the logged-in account owns `group`: its owner is the account name, compared exactly.
bool isOwnGroup(const platform::ImGroupPtr& group);
