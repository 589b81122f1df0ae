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

// A lock file that is a link, or a second name of a file elsewhere (a hard
// link), is refused: the other file is neither cut nor written, and the
// folder is not taken, so it is free for a take on a sound file.
TEST(FolderLock, ALinkOrAHardLinkInPlaceOfTheFileIsRefusedAndItsFileUntouched)
{
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "link");
        const std::string base = testing_support::makeTempFolder("folder-lock-link");
        std::ofstream(base + "/elsewhere") << "not the lock's";
        fs::create_directories(base + "/home");
        if (hard) {
            fs::create_hard_link(base + "/elsewhere", base + "/home/.lock");
        } else {
            fs::create_symlink(base + "/elsewhere", base + "/home/.lock");
        }
        FolderLock lock;
        EXPECT_EQ(lock.take(base + "/home", ".lock"), FolderLock::Outcome::Failed);
        EXPECT_FALSE(lock.held());
        EXPECT_NE(lock.error().find(".lock"), std::string::npos) << lock.error();
        EXPECT_EQ(contentOf(base + "/elsewhere"), "not the lock's");
        fs::remove(base + "/home/.lock");
        FolderLock sound;
        EXPECT_EQ(sound.take(base + "/home", ".lock"), FolderLock::Outcome::Taken) << sound.error();
        fs::remove_all(base);
    }
}

// The lock holds while its holder runs whatever becomes of its file: with
// the file removed, or another file put in its place, a second take finds
// the folder held (and takes nothing, writes nothing). Once the holder lets
// go, the folder is taken again.
TEST(FolderLock, ARemovedOrReplacedFileLetsNoSecondHolderIn)
{
    const std::string folder = testing_support::makeTempFolder("folder-lock-removed") + "/home";
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        FolderLock first;
        ASSERT_EQ(first.take(folder, ".lock"), FolderLock::Outcome::Taken) << first.error();
        fs::remove(folder + "/.lock");
        if (replaced) {
            std::ofstream(folder + "/.lock") << "";
        }
        FolderLock second;
        EXPECT_EQ(second.take(folder, ".lock"), FolderLock::Outcome::Held) << second.error();
        EXPECT_FALSE(second.held());
        EXPECT_EQ(second.holder(), 0);
        EXPECT_EQ(fs::exists(folder + "/.lock"), replaced);
        if (replaced) {
            EXPECT_EQ(contentOf(folder + "/.lock"), "");
        }
        first.release();
        FolderLock again;
        EXPECT_EQ(again.take(folder, ".lock"), FolderLock::Outcome::Taken) << again.error();
        EXPECT_EQ(contentOf(folder + "/.lock"), std::to_string(getpid()) + "\n");
    }
    fs::remove_all(fs::path(folder).parent_path());
}

}  // namespace
