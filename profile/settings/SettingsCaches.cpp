/*
 * Measures and clears the picture disk cache and the downloaded audio folder, and shows the shared
 * confirmation and progress steps. A clearing runs askToClear first. On confirmation,
 * startClearing shows the hint and schedules the completion on the main queue one second later,
 * and only then is the deletion started. Callbacks hold the screen weakly and skip their work once
 * it is gone.
 */
#include "profile/settings/SettingsCaches.h"

#include <cstdio>

#include "foundation/alerts/ViewControllerHUD.h"
#include "home/records/QSDownloadCache.h"
#include "platform/core/DispatchQueue.h"
#include "platform/graphics/RemoteImageCache.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr double kClearingDelay = 1.0;

// snprintf cuts any result longer than 63 characters. The pattern must take exactly one double.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

std::string SettingsCaches::sizeText(float megabytes)
{
    // Example: 3.5 gives "3.50M", and 0.5 becomes 512 kilobytes, shown as "512.00K".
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
    // With no precision digits the value is rounded to a whole number: 12.6 gives "13".
    return format("%.f", megabytes);
}

void SettingsCaches::askToClear(ui::ViewController& screen, const std::string& message, std::function<void()> confirmed)
{
    auto alert = ui::AlertController::create("提示", message, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default,
                                             [confirmed](ui::AlertAction&) { confirmed(); }));
    alert->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
    screen.presentViewController(alert, true);
}

void SettingsCaches::startClearing(ui::ViewController& screen, const std::string& hint,
                                   std::function<void(ui::ViewController&)> done)
{
    showHudInView(screen, *screen.view(), hint);
    // The delayed completion holds the screen weakly, so a screen closed within the second gets no
    // callback.
    std::weak_ptr<ui::ViewController> weak = screen.sharedController();
    platform::DispatchQueue::main().asyncAfter(kClearingDelay, [weak, done] {
        if (auto screen = weak.lock()) {
            done(*screen);
        }
    });
}

void SettingsCaches::clearPictureCache(ui::ViewController& screen, const std::string& message,
                                       const std::string& sizeText, std::function<void(ui::ViewController&)> done)
{
    std::weak_ptr<ui::ViewController> weak = screen.sharedController();
    askToClear(screen, message, [weak, sizeText, done] {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        // The indicator and its timer start before the disk cache is cleared.
        startClearing(*screen, "清理缓存" + sizeText, done);
        platform::RemoteImageCache::shared().clearDiskCache();
    });
}
