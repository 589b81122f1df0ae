/*
 * Checks clearing the picture and audio caches from settings: prompt texts and sizes, cancel, the
 * indicator and its one-second hide, and missing folders. The picture size is measured once when
 * settings opens, and deletion runs on the image cache's io queue. The audio size is measured at
 * each tap and shown in whole megabytes.
 */
#include <filesystem>
#include <future>

#include "platform/core/Sandbox.h"
#include "platform/graphics/RemoteImageCache.h"
#include "tests/profile/settings/SettingsTest.h"

namespace settings_testing {
namespace {

namespace fs = std::filesystem;

class CachesTest : public SettingsTest {
protected:
    // Each alert is flattened to one line of title, message and the two buttons joined by "|",
    // which alertShows compares against alertLines().
    std::string prompt(const std::string& message) const { return "提示|" + message + "|确定|取消"; }
    bool alertShows(const std::string& line) const
    {
        for (const auto& shown : alertLines()) {
            if (shown == line) {
                return true;
            }
        }
        return false;
    }
    void answer(const std::string& button)
    {
        driver.tapAlertButton(button);
        finish();
    }
};

TEST_F(CachesTest, PicturePromptShowsTheSizeMeasuredAtOpeningAndCancelKeepsEverything)
{
    struct Case {
        const char* name;
        std::vector<uintmax_t> files;
        const char* size;
    };
    const Case cases[] = {
        {"half a megabyte", {kMegabyte / 2}, "512.00K"},
        {"exactly one", {kMegabyte / 2, kMegabyte / 2}, "1.00M"},
        {"one and a half", {kMegabyte, kMegabyte / 2}, "1.50M"},
        {"empty", {}, "0.00K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fillFolder(pictureFolder(), c.files);
        openSettings();
        // Measured once: files arriving later do not change the prompt.
        fillFolder(pictureFolder() + "/later", {kMegabyte});
        tapRow("清理图片缓存");
        EXPECT_TRUE(alertShows(prompt(std::string("是否要清理") + c.size + "缓存"))) << testing::PrintToString(alertLines());
        answer("取消");
        EXPECT_TRUE(alertLines().empty());
        EXPECT_FALSE(indicator());
        // Nothing is removed after cancelling; the count includes the later folder and its file.
        EXPECT_EQ(filesIn(pictureFolder()), c.files.size() + 2);
        // After a cancel the settings screen still holds the size measured at opening.
        EXPECT_EQ(settings()->allCacheMemory, c.size);
        leaveSettings();
    }
}

TEST_F(CachesTest, PictureClearingRunsOffTheMainLoopAndTheIndicatorHidesAfterOneSecond)
{
    fillFolder(pictureFolder(), {kMegabyte, kMegabyte / 2});
    openSettings();
    tapRow("清理图片缓存");
    // Hold the cache's queue: the clearing cannot start until released. Its
    // threads are the global pool's, so the steps below only run the main
    // loop and wait for nothing else.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Queues a task that blocks until release is set, so the clearing queued behind it cannot
    // start.
    platform::RemoteImageCache::shared().ioQueue().async([released] { released.wait(); });

    driver.tapAlertButton("确定");
    driver.settle();
    // The indicator shows the size measured at opening while the files are still there.
    EXPECT_EQ(indicator(), "清理缓存1.50M");
    EXPECT_EQ(filesIn(pictureFolder()), 2u);
    driver.advance(1);
    driver.settle();
    // Hidden although nothing is deleted yet.
    EXPECT_FALSE(indicator());
    EXPECT_EQ(filesIn(pictureFolder()), 2u);
    // The shown size drops to "0.00K" at once, before anything is deleted.
    EXPECT_EQ(settings()->allCacheMemory, "0.00K");

    release.set_value();
    platform::RemoteImageCache::shared().ioQueue().waitUntilIdle();
    // Clearing empties the picture folder but keeps it.
    EXPECT_TRUE(fs::is_directory(pictureFolder()));
    EXPECT_EQ(filesIn(pictureFolder()), 0u);

    // "0.00K" until the screen opens again, whatever the cache holds now.
    fillFolder(pictureFolder(), {kMegabyte / 2});
    // Still "0.00K" despite the new half megabyte, because the size is only measured when settings
    // opens.
    tapRow("清理图片缓存");
    EXPECT_TRUE(alertShows(prompt("是否要清理0.00K缓存"))) << testing::PrintToString(alertLines());
    answer("取消");
    leaveSettings();
    openSettings();
    tapRow("清理图片缓存");
    EXPECT_TRUE(alertShows(prompt("是否要清理512.00K缓存"))) << testing::PrintToString(alertLines());
    answer("取消");
}

TEST_F(CachesTest, AudioFolderIsMeasuredAtEachTapAndEmptiedButKept)
{
    openSettings();
    struct Case {
        const char* name;
        std::vector<uintmax_t> files;  // empty: no folder
        const char* megabytes;
    };
    const Case cases[] = {
        {"2.6 megabytes", {kMegabyte * 2, kMegabyte * 6 / 10 + 1}, "3"},
        {"1.4 megabytes", {kMegabyte * 14 / 10}, "1"},
        {"missing folder", {}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(audioFolder());
        if (!c.files.empty()) {
            fillFolder(audioFolder(), c.files);
            // An empty subfolder; the expected count after cancelling includes it.
            fillFolder(audioFolder() + "/partial", {});
        }
        tapRow("清理音频缓存");
        EXPECT_TRUE(alertShows(prompt(std::string("是否要清除") + c.megabytes + "M缓存")))
            << testing::PrintToString(alertLines());
        answer("取消");
        EXPECT_EQ(filesIn(audioFolder()), c.files.empty() ? 0u : c.files.size() + 1);

        tapRow("清理音频缓存");
        answer("确定");
        // After confirming, the folder is already emptied when the indicator shows the megabyte
        // figure.
        EXPECT_EQ(indicator(), std::string("清理缓存") + c.megabytes + "M");
        EXPECT_EQ(filesIn(audioFolder()), 0u);
        // The folder is kept when it existed, and a missing one is not created.
        EXPECT_EQ(fs::is_directory(audioFolder()), !c.files.empty());
        driver.advance(1);
        finish();
        EXPECT_FALSE(indicator());
        EXPECT_EQ(settings()->allCacheMemory, "0.00K");
    }
}

TEST_F(CachesTest, MissingCachesFolderMeasuresZeroAndClearsNothing)
{
    // Removes the whole caches directory before settings opens, so neither folder exists.
    fs::remove_all(platform::Sandbox::caches());
    openSettings();
    EXPECT_EQ(settings()->allCacheMemory, "0.00K");
    tapRow("清理图片缓存");
    answer("确定");
    driver.advance(1);
    finish();
    tapRow("清理音频缓存");
    EXPECT_TRUE(alertShows(prompt("是否要清除0M缓存"))) << testing::PrintToString(alertLines());
    answer("确定");
    // Waits for the picture clearing on the io queue as well, before checking that the audio
    // folder is still absent.
    platform::RemoteImageCache::shared().ioQueue().waitUntilIdle();
    driver.advance(1);
    finish();
    EXPECT_FALSE(indicator());
    EXPECT_FALSE(fs::exists(audioFolder()));
}

}  // namespace
}  // namespace settings_testing
