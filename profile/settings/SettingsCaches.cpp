#include "profile/settings/SettingsCaches.h"

#include <cstdio>

#include "home/records/QSDownloadCache.h"
#include "platform/graphics/RemoteImageCache.h"

namespace {

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

std::string SettingsCaches::sizeText(float megabytes)
{
    if (megabytes >= 1) {
        return format("%.2fM", megabytes);
    }
    return format("%.2fK", megabytes * 1024);
}

std::string SettingsCaches::pictureCacheText()
{
    return sizeText(platform::RemoteImageCache::shared().checkTmpSize());
}

std::string SettingsCaches::audioFolder()
{
    return QSDownloadCachePath();
}

std::string SettingsCaches::wholeMegabytes(float megabytes)
{
    return format("%.f", megabytes);
}
