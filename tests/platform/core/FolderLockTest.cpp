#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/FolderLock.h"
#include "tests/support/LoopTest.h"

namespace {

namespace fs = std::filesystem;
using platform::files::FolderLock;

std::string contentOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One holder at a time: a second take (here from the same process, as
// from another) finds it held and says by whom, changing nothing; once let
// go it is taken again. A folder missing is made.
TEST(FolderLock, OneHolderAtATimeAndTheOtherLearnsWho)
{
    const std::string folder = testing_support::makeTempFolder("folder-lock") + "/home";
    FolderLock first;
    ASSERT_EQ(first.take(folder, ".lock"), FolderLock::Outcome::Taken) << first.error();
    EXPECT_TRUE(first.held());
    EXPECT_EQ(contentOf(folder + "/.lock"), std::to_string(getpid()) + "\n");
    {
        FolderLock second;
        EXPECT_EQ(second.take(folder, ".lock"), FolderLock::Outcome::Held);
        EXPECT_FALSE(second.held());
        EXPECT_EQ(second.holder(), getpid());
    }
    EXPECT_EQ(contentOf(folder + "/.lock"), std::to_string(getpid()) + "\n");
    first.release();
    FolderLock again;
    EXPECT_EQ(again.take(folder, ".lock"), FolderLock::Outcome::Taken);
    fs::remove_all(fs::path(folder).parent_path());
}

// A lock file that is a link is not followed: the take fails and the link's
// target stays as it was.
TEST(FolderLock, ALinkInPlaceOfTheFileIsRefused)
{
    const std::string base = testing_support::makeTempFolder("folder-lock-link");
    std::ofstream(base + "/elsewhere") << "not the lock's";
    fs::create_directories(base + "/home");
    fs::create_symlink(base + "/elsewhere", base + "/home/.lock");
    FolderLock lock;
    EXPECT_EQ(lock.take(base + "/home", ".lock"), FolderLock::Outcome::Failed);
    EXPECT_NE(lock.error().find(".lock"), std::string::npos) << lock.error();
    EXPECT_EQ(contentOf(base + "/elsewhere"), "not the lock's");
    fs::remove_all(base);
}

}  // namespace
