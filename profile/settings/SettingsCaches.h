#pragma once

#include <string>

// The two caches the settings measure and clear: the remote pictures' disk
// cache and the folder of downloaded broadcasts.
class SettingsCaches {
public:
    // A size in megabytes as the settings show it: "%.2fM" from 1 megabyte
    // up, "%.2fK" of the kilobytes below it.
    static std::string sizeText(float megabytes);
    // The picture cache measured now, as sizeText shows it.
    static std::string pictureCacheText();
    // The downloaded broadcasts' folder under the caches directory.
    static std::string audioFolder();
    // "%.f" of a size in megabytes (no decimals, rounded).
    static std::string wholeMegabytes(float megabytes);
};
