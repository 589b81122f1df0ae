#pragma once

#include <functional>
#include <string>

namespace ui {
class ViewController;
}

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

    // An alert over `screen` titled "提示" asking `message`, with "确定"
    // (runs `confirmed`) and "取消" (does nothing).
    static void askToClear(ui::ViewController& screen, const std::string& message, std::function<void()> confirmed);
    // The clearing's progress indicator with `hint` over the screen's view;
    // 1.0 second later `done` runs on the screen (not when it is gone by then).
    static void startClearing(ui::ViewController& screen, const std::string& hint,
                              std::function<void(ui::ViewController&)> done);
    // The picture cache's clearing: asks `message`; "确定" shows "清理缓存"
    // with `sizeText`, lets the remote pictures' cache delete its disk files
    // and runs `done` 1.0 second later, whether or not the deleting is over.
    static void clearPictureCache(ui::ViewController& screen, const std::string& message, const std::string& sizeText,
                                  std::function<void(ui::ViewController&)> done);
};
