#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/SafeFiles.h"
#include "tests/support/FileLimits.h"
#include "tests/support/LoopTest.h"

namespace {

namespace files = platform::files;

class SafeFilesTest : public testing_support::LoopTest {
protected:
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(home() + "/box")) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(SafeFilesTest, AWriteThatFailsAnywhereLeavesTheOldFile)
{
    const std::string path = home() + "/box/prefs.json";
    ASSERT_TRUE(files::writeAtomically(path, "old contents"));
    const std::string big(64 * 1024, 'x');
    // Nothing can be written; half the new text fits; all but the last byte fits.
    for (rlim_t limit : {rlim_t(0), rlim_t(big.size() / 2), rlim_t(big.size() - 1)}) {
        SCOPED_TRACE(limit);
        std::string error;
        {
            testing_support::FileSizeLimit full(limit);
            EXPECT_FALSE(files::writeAtomically(path, big, &error));
        }
        EXPECT_NE(error.find("prefs.json"), std::string::npos) << error;
        EXPECT_EQ(read(path), "old contents");
        EXPECT_EQ(names(), std::vector<std::string>{"prefs.json"});
    }
    EXPECT_TRUE(files::writeAtomically(path, big));
    EXPECT_EQ(read(path), big);
}

TEST_F(SafeFilesTest, PrivateFilesAndFoldersWhateverTheUmask)
{
    testing_support::Umask open(0);
    const std::string folder = home() + "/box/inner";
    ASSERT_TRUE(files::makePrivateFolder(folder));
    EXPECT_EQ(testing_support::modeOf(folder), 0700);
    ASSERT_TRUE(files::writeAtomically(folder + "/a", "a"));
    EXPECT_EQ(testing_support::modeOf(folder + "/a"), 0600);
    std::ofstream(folder + "/store.db") << "";
    std::ofstream(folder + "/store.db-wal") << "";
    std::filesystem::permissions(folder + "/store.db", std::filesystem::perms(0666));
    ASSERT_TRUE(files::makePrivateFile(folder + "/store.db"));
    EXPECT_EQ(testing_support::modeOf(folder + "/store.db"), 0600);
    EXPECT_EQ(testing_support::modeOf(folder + "/store.db-wal"), 0600);
    ASSERT_TRUE(files::makePrivateFile(folder + "/new.db"));
    EXPECT_EQ(testing_support::modeOf(folder + "/new.db"), 0600);
}

TEST_F(SafeFilesTest, EachCopyMovedAsideHasItsOwnName)
{
    const std::string path = home() + "/box/im.sqlite";
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(files::writeAtomically(path, "damaged " + std::to_string(n)));
        ASSERT_TRUE(files::writeAtomically(path + "-wal", "journal " + std::to_string(n)));
        EXPECT_EQ(files::moveAside(path, "corrupt"), path + ".corrupt-" + std::to_string(n));
    }
    EXPECT_EQ(read(path + ".corrupt-1"), "damaged 1");
    EXPECT_EQ(read(path + ".corrupt-3-wal"), "journal 3");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(files::moveAside(path, "corrupt"), "");  // nothing there to move
}

}  // namespace
