#pragma once

#include <cstdint>
#include <string>

#include "platform/core/LocalizedFormat.h"
#include "platform/core/LocalizedStrings.h"

// The localized string table: texts looked up by fixed keys ("friend.repeat",
// "NSDateCategory.text8", ...). A key missing from the table reads as the key itself.
// The table is the bundle's (platform::localizedString): strings/Localizable.json
// in the bundle's resource folder (resources/ of the source tree by default),
// read once on first use; the platform's own messages read the same table.
std::string Localized(const std::string& key);

// A format's one argument filled in (platform/core/LocalizedFormat.h).
using platform::formatWithDouble;
using platform::formatWithInteger;
using platform::formatWithText;

// Tests and the runner replace the table, or have it read again, with the
// platform's calls.
using platform::reloadLocalizedStrings;
using platform::setLocalizedStrings;
