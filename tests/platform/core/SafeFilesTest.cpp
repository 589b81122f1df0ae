/*
 * Tests the file helpers in platform::files inside a test home whose box folder starts empty.
 * writeAtomically replaces a file whole or leaves the old one, with no stray files, even when the
 * file size limit cuts the write short. The private helpers set owner-only modes whatever the
 * umask. moveAside renames a damaged file and its journal to the next free numbered copy. It keeps
 * only the newest kKeptAsideCopies copies of that file, and names that merely look like copies are
 * left alone.
 */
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
        // Reads the whole file as bytes; a missing file gives an empty string.
        out << in.rdbuf();
        return out.str();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(home() + "/box")) {
            found.push_back(entry.path().filename().string());
        }
        // Directory order is unspecified, so the names are sorted before comparing.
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
        // The error text names the file that could not be written.
        EXPECT_NE(error.find("prefs.json"), std::string::npos) << error;
        EXPECT_EQ(read(path), "old contents");
        // Only the original file remains, so a failed write leaves no temporary behind.
        EXPECT_EQ(names(), std::vector<std::string>{"prefs.json"});
    }
    EXPECT_TRUE(files::writeAtomically(path, big));
    EXPECT_EQ(read(path), big);
}

TEST_F(SafeFilesTest, PrivateFilesAndFoldersWhateverTheUmask)
{
    // With the umask cleared, the 0700 and 0600 modes come from the helpers themselves and not
    // from the process mask.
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
    // Making the database private also tightens its -wal journal beside it.
    EXPECT_EQ(testing_support::modeOf(folder + "/store.db-wal"), 0600);
    // A file that does not exist yet is created with mode 0600.
    ASSERT_TRUE(files::makePrivateFile(folder + "/new.db"));
    EXPECT_EQ(testing_support::modeOf(folder + "/new.db"), 0600);
}

TEST_F(SafeFilesTest, EachCopyMovedAsideHasItsOwnName)
{
    const std::string path = home() + "/box/im.sqlite";
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(files::writeAtomically(path, "damaged " + std::to_string(n)));
        ASSERT_TRUE(files::writeAtomically(path + "-wal", "journal " + std::to_string(n)));
        // Each run takes the next number, and the -wal journal moves with it as .corrupt-N-wal.
        EXPECT_EQ(files::moveAside(path, "corrupt"), path + ".corrupt-" + std::to_string(n));
    }
    EXPECT_EQ(read(path + ".corrupt-1"), "damaged 1");
    EXPECT_EQ(read(path + ".corrupt-3-wal"), "journal 3");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(files::moveAside(path, "corrupt"), "");  // nothing there to move
}

// The next copy's number is one past the highest copy of the same file and
// label, whatever gaps earlier runs left; names that only look alike do not count.
TEST_F(SafeFilesTest, TheNextCopyFollowsTheHighestOfThatFile)
{
    struct Case {
        std::vector<std::string> present;
        int next;
    };
    // Only names of the form a.db.corrupt-N or a.db.corrupt-N-journalsuffix count. With -2, -9-shm
    // and -3-journal present the next is 10. A leading zero, an unknown suffix such as -old, an
    // empty or oversized number, another file or another label are ignored, giving 1.
    const Case cases[] = {
        {{}, 1},
        {{"a.db.corrupt-1", "a.db.corrupt-2"}, 3},
        {{"a.db.corrupt-4-wal"}, 5},
        {{"a.db.corrupt-2", "a.db.corrupt-9-shm", "a.db.corrupt-3-journal"}, 10},
        {{"a.db.corrupt-x", "a.db.corrupt-01", "a.db.corrupt-7-old", "a.db.corrupt-", "a.db2.corrupt-5", "xa.db.corrupt-5",
          "b.db.corrupt-6", "a.db.other-8", "a.db.corrupt-9999999999999999999999"},
         1},
    };
    int folder = 0;
    for (const Case& c : cases) {
        const std::string dir = home() + "/box/" + std::to_string(++folder);
        SCOPED_TRACE(dir);
        std::filesystem::create_directories(dir);
        for (const std::string& name : c.present) {
            std::ofstream(dir + "/" + name) << name;
        }
        const std::string path = dir + "/a.db";
        // unusedAsideName must predict the exact name the following moveAside then uses.
        EXPECT_EQ(files::unusedAsideName(path, "corrupt"), path + ".corrupt-" + std::to_string(c.next));
        std::ofstream(path) << "damaged";
        EXPECT_EQ(files::moveAside(path, "corrupt"), path + ".corrupt-" + std::to_string(c.next));
        for (const std::string& name : c.present) {
            // In every case the count stays below the number kept, so moving aside deletes none of
            // the existing names.
            EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name << " is kept while there are few copies";
        }
    }
}

// A file damaged over and over keeps only its newest copies (with their
// journals); the copies of other files, and files that only look like
// copies, stay as they are.
TEST_F(SafeFilesTest, OnlyTheNewestCopiesOfAFileAreKept)
{
    const std::string path = home() + "/box/store.db";
    const std::vector<std::string> neighbours = {"store.db2.corrupt-1", "other.db.corrupt-1",    "xstore.db.corrupt-2",
                                                 "store.db.old-1",      "store.db.corrupt-x",    "store.db.corrupt-01",
                                                 "store.db.corrupt-3-backup"};
    std::filesystem::create_directories(home() + "/box");
    for (const std::string& name : neighbours) {
        std::ofstream(home() + "/box/" + name) << name;
    }
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(files::writeAtomically(path, "damaged " + std::to_string(n)));
        ASSERT_TRUE(files::writeAtomically(path + "-wal", "journal " + std::to_string(n)));
        ASSERT_EQ(files::moveAside(path, "corrupt"), path + ".corrupt-" + std::to_string(n));

        std::vector<std::string> expected = neighbours;
        // After copy n the survivors are n - kKeptAsideCopies + 1 through n, starting at 1 while
        // fewer than that many exist.
        const int oldest = std::max(1, n - files::kKeptAsideCopies + 1);
        for (int kept = oldest; kept <= n; ++kept) {
            expected.push_back("store.db.corrupt-" + std::to_string(kept));
            expected.push_back("store.db.corrupt-" + std::to_string(kept) + "-wal");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names(), expected);
        // The oldest survivor still holds the text written for its own number, so older copies
        // were deleted rather than renumbered.
        EXPECT_EQ(read(path + ".corrupt-" + std::to_string(oldest)), "damaged " + std::to_string(oldest));
    }
    for (const std::string& name : neighbours) {
        EXPECT_EQ(read(home() + "/box/" + name), name);
    }
}

}  // namespace
