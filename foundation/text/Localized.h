#pragma once

#include <cstdint>
#include <string>

// The localized string table: texts looked up by fixed keys ("friend.repeat",
// "NSDateCategory.text8", ...). A key missing from the table reads as the key itself.
// The table is the bundle's (platform::localizedString): strings/Localizable.json
// in the bundle's resource folder (resources/ of the source tree by default),
// read once on first use; the platform's own messages read the same table.
std::string Localized(const std::string& key);

// Fills the one argument of a format the way the platform's string formatting
// does: "%@" and "%s" take the text; "%d", "%ld", "%lld", "%i" and "%u" an
// integer; "%f" and its precision forms ("%.1f", "%.f") and "%g" a number; "%%"
// is a percent sign. A conversion of another kind than the argument prints the
// argument's plain decimal or text form. Only the first conversion is filled;
// later ones are left as they stand.
std::string formatWithText(const std::string& format, const std::string& argument);
std::string formatWithInteger(const std::string& format, int64_t argument);
std::string formatWithDouble(const std::string& format, double argument);

// Tests and the runner: replace the table with a JSON object text (an invalid
// text or "{}" leaves every key reading as itself).
void setLocalizedTable(const std::string& jsonText);
// Forgets the table so that the next look-up reads the file again.
void reloadLocalizedTable();
