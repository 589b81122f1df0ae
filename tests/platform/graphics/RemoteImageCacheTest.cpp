/*
 * Checks RemoteImageCache over a loader's own folder. checkTmpSize adds up the sizes of the files
 * below that folder in megabytes of 1024 × 1024 bytes. Folders, dangling links and unreadable
 * entries count as nothing, and a folder that vanishes mid-walk still gives a result.
 * clearDiskCache empties the folder on the cache's I/O queue, keeps the folder itself, and calls
 * its completion once done. The fixture builds the loader on a folder under the test's home and
 * waits for that queue before tearing down.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/core/Sandbox.h"
#include "platform/graphics/RemoteImageCache.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "tests/support/LoopTest.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kMegabyte = 1024 * 1024;

// Makes a file of exactly the asked size without writing its bytes, by resizing an empty file.
void writeFile(const fs::path& path, uintmax_t bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, bytes);
}

class RemoteImageCacheTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        folder_ = home() + "/pictures";
        fs::create_directories(folder_);
        loader_ = std::make_unique<RemoteImageLoader>(folder_);
        cache_ = std::make_unique<RemoteImageCache>(*loader_);
    }
    void TearDown() override
    {
        // Queued clearing and its completion must finish before the cache is destroyed, and then
        // the loader it was built on.
        cache_->ioQueue().waitUntilIdle();
        settle();
        cache_.reset();
        loader_.reset();
        LoopTest::TearDown();
    }

    std::string folder_;
    std::unique_ptr<RemoteImageLoader> loader_;
    std::unique_ptr<RemoteImageCache> cache_;
};

TEST_F(RemoteImageCacheTest, SizeSumsTheFilesInMegabytesAndFoldersCountNothing)
{
    struct Case {
        const char* name;
        std::vector<uintmax_t> files;
        float megabytes;
    };
    // 300 files of 1000 bytes make 300000 / 1048576, about 0.286 MB.
    const Case cases[] = {
        {"empty", {}, 0},
        {"half", {kMegabyte / 4, kMegabyte / 4}, 0.5f},
        {"exactly one", {kMegabyte}, 1.0f},
        {"one and a half", {kMegabyte, kMegabyte / 2}, 1.5f},
        {"many small", std::vector<uintmax_t>(300, 1000), 300 * (1000.0f / 1024 / 1024)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh folder holding one empty subfolder, which must add
        // nothing.
        fs::remove_all(folder_);
        fs::create_directories(folder_ + "/empty-folder");
        for (size_t i = 0; i < c.files.size(); ++i) {
            writeFile(folder_ + "/" + std::to_string(i), c.files[i]);
        }
        EXPECT_NEAR(cache_->checkTmpSize(), c.megabytes, 1e-5);
    }
    fs::remove_all(folder_);
    EXPECT_EQ(cache_->checkTmpSize(), 0.0f);
}

TEST_F(RemoteImageCacheTest, UnreadableAndDanglingEntriesAddNothing)
{
    writeFile(folder_ + "/a", kMegabyte);
    fs::create_symlink(folder_ + "/gone", folder_ + "/dangling");
    writeFile(folder_ + "/locked/b", kMegabyte);
    // Permissions are restored right after measuring, so the folder can be removed afterwards.
    fs::permissions(folder_ + "/locked", fs::perms::none);
    const float size = cache_->checkTmpSize();
    fs::permissions(folder_ + "/locked", fs::perms::owner_all);
    // Where the locked folder can be read anyway (a privileged user) it counts.
    EXPECT_TRUE(size == 1.0f || size == 2.0f) << size;
}

TEST_F(RemoteImageCacheTest, AFolderRemovedDuringTheWalkGivesWhatWasCounted)
{
    for (int i = 0; i < 2000; ++i) {
        writeFile(folder_ + "/" + std::to_string(i), 1024);
    }
    std::atomic<bool> started{false};
    std::thread remover([&] {
        started = true;
        std::error_code ec;
        fs::remove_all(folder_, ec);
    });
    // Spins until the remover runs, so that the removal overlaps the walk.
    while (!started) {
    }
    const float size = cache_->checkTmpSize();
    remover.join();
    EXPECT_GE(size, 0.0f);
    // 2000 files of 1024 bytes come to 2000 / 1024, about 1.95 MB, so whatever was counted before
    // the files went stays within that.
    EXPECT_LE(size, 2000 * (1024.0f / 1024 / 1024) + 1e-4f);
    EXPECT_EQ(cache_->checkTmpSize(), 0.0f);
}

TEST_F(RemoteImageCacheTest, ClearingRunsOnItsQueueAndKeepsTheFolder)
{
    writeFile(folder_ + "/a", 2048);
    writeFile(folder_ + "/b", 2048);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // This task holds the queue until release, so clearing queued behind it cannot run yet.
    cache_->ioQueue().async([released] { released.wait(); });

    bool completed = false;
    cache_->clearDiskCache([&completed] { completed = true; });
    settle();
    // The call returned while the queue was held: nothing is gone yet.
    EXPECT_TRUE(fs::exists(folder_ + "/a"));
    EXPECT_FALSE(completed);

    release.set_value();
    cache_->ioQueue().waitUntilIdle();
    settle();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(fs::is_directory(folder_));
    EXPECT_TRUE(fs::is_empty(folder_));
    EXPECT_EQ(cache_->checkTmpSize(), 0.0f);
}

TEST_F(RemoteImageCacheTest, WithoutACachesFolderNothingIsMeasuredOrCleared)
{
    RemoteImageLoader sandboxLoader;
    RemoteImageCache sandboxCache(sandboxLoader);
    fs::remove_all(Sandbox::caches());
    EXPECT_EQ(sandboxCache.checkTmpSize(), 0.0f);
    bool completed = false;
    sandboxCache.clearDiskCache([&completed] { completed = true; });
    // The completion is still called when there is no folder, and clearing does not create one.
    sandboxCache.ioQueue().waitUntilIdle();
    settle();
    EXPECT_TRUE(completed);
    EXPECT_FALSE(fs::exists(Sandbox::caches()));
}

}  // namespace
