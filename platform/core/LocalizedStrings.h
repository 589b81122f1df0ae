#pragma once

#include <string>

namespace platform {

// The bundle's localized strings: texts in the interface's language looked up
// by fixed keys ("friend.repeat", "NSURLError.timedOut", ...). The table is
// strings/Localizable.json in the bundle's resource folder
// (BundleInfo::resourcePath()): one JSON object of key to text, read once on
// first use. Safe from any thread.

// The text of `key`; a key missing from the table reads as the key itself.
std::string localizedString(const std::string& key);
// The text of `key`, or `value` when the table has none (the development
// language's text of a platform message, for a table that lacks it).
std::string localizedString(const std::string& key, const std::string& value);

// Tests and the runner: replace the table with a JSON object text (an invalid
// text or "{}" leaves every key reading as itself).
void setLocalizedStrings(const std::string& jsonText);
// Forgets the table so that the next look-up reads the file again.
void reloadLocalizedStrings();

}  // namespace platform
