#pragma once

#include <string>

namespace platform::files {

// Replaces the file at `path` with `contents`: a temporary file in the same
// folder is written, flushed, checked, synced and only then renamed over the
// old one (the folder is synced after). A failure at any step (a full disk,
// an I/O error) leaves the old file as it was and removes the temporary one;
// `error`, when given, then says why. The file is created 0600.
bool writeAtomically(const std::string& path, const std::string& contents, std::string* error = nullptr);

// Creates the folder (with its parents) and makes it 0700, whatever the umask.
// A folder that is a link is left as it is (false): its target is not changed.
bool makePrivateFolder(const std::string& path);

// Makes the file 0600, creating it empty when missing (a store about to be
// opened: SQLite gives its journal files the mode of the store). A file or
// companion that is a link is not followed (false for the file).
bool makePrivateFile(const std::string& path);

// Where a store at `path` is opened (with SQLITE_OPEN_NOFOLLOW, which refuses
// a link anywhere in the name it is given): `path` with the links of its
// folder's parents resolved (the place the caller chose). "" when the store
// is not to be opened through a link: the file, one of its companions
// ("-wal", "-shm", "-journal") or its folder itself is one.
std::string storePath(const std::string& path);

// How many copies of one file moved aside are kept: the newest ones.
inline constexpr int kKeptAsideCopies = 5;

// "<path>.<label>-<n>" with n one past the highest copy of this file and label
// in its folder (1 when there is none), found in one pass over the folder, so
// a copy moved aside never replaces an earlier one.
std::string unusedAsideName(const std::string& path, const std::string& label);

// Moves a damaged file aside under unusedAsideName (its "-wal" and "-shm"
// companions go along with the same new name), then removes the oldest
// copies of that file and label beyond the newest kKeptAsideCopies. Copies of
// other files are left alone. Returns the new name, or "" when the file could
// not be moved.
std::string moveAside(const std::string& path, const std::string& label);

}  // namespace platform::files
