#pragma once

#include <string>

#include "platform/core/Sandbox.h"

// The folder under the caches directory in which the broadcast list keeps
// its downloaded audio files, one file per broadcast; the settings measure
// and empty it.
inline constexpr const char* QSDownloadCache = "QSDownloadCache";

inline std::string QSDownloadCachePath()
{
    return platform::Sandbox::caches() + "/" + QSDownloadCache;
}
