/*
 * Checks the shared UserDefaults store against its JSON file under the sandbox preferences folder.
 * Setters change only memory, synchronize writes memory to the file, and reload replaces memory
 * with whatever the file holds. The fixture helpers let a test write raw text over that file to
 * set up unreadable, blocked or size-limited cases. The tests then check typed conversions,
 * recovery with a numbered copy of a bad file, separate values per home folder, writes that leave
 * no temporaries, concurrent use and the file's permission bits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/FileLimits.h"
#include "tests/support/LoopTest.h"

using platform::Json;
using platform::UserDefaults;

namespace {

// Every test goes through the one store returned by standard() and the file path built from
// Sandbox::preferences(), so both follow the current home folder.
class UserDefaultsTest : public testing_support::LoopTest {
protected:
    static UserDefaults& defaults() { return UserDefaults::standard(); }
    // The path is rebuilt on each call, so after Sandbox::setHome it points into the new home.
    static std::string file() { return platform::Sandbox::preferences() + "/defaults.json"; }
    static void writeFile(const std::string& text)
    {
        // trunc drops any earlier content, and binary keeps bytes such as the NUL in the
        // unreadable cases unchanged; the stream closes on return, so the text is on disk before
        // the next reload.
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out << text;
    }
};

TEST_F(UserDefaultsTest, SynchronizedValuesSurviveARestart)
{
    // The first key, userName, is checked after reload to show that the file keeps insertion
    // order, not only the set of keys.
    const Json userInfo = {{"userName", "小月"}, {"pomar", "10086"}, {"ranking", 12}, {"labels", {"读书", "电影"}}};
    defaults().setObject("userInfo", userInfo);
    defaults().setBool("isLogin", true);
    defaults().setString("arc4randomStr", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so equality after reload
    // shows the integer is written and parsed without passing through a double.
    defaults().setInteger("big", 9007199254740993LL);
    defaults().setDouble("ratio", 0.25);
    defaults().setObject("userLabel", Json::array({"a", "b"}));
    ASSERT_TRUE(defaults().synchronize());
    // Set after the last synchronize, so it exists only in memory and reload must drop it.
    defaults().setBool("unsaved", true);

    // reload rereads the file and replaces everything in memory, as a new process would see it.
    defaults().reload();

    EXPECT_EQ(defaults().dictionaryForKey("userInfo"), userInfo);
    EXPECT_EQ(defaults().dictionaryForKey("userInfo").begin().key(), "userName") << "key order is kept";
    EXPECT_TRUE(defaults().boolForKey("isLogin"));
    EXPECT_EQ(defaults().stringForKey("arc4randomStr"), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
    EXPECT_EQ(defaults().integerForKey("big"), 9007199254740993LL);
    EXPECT_EQ(defaults().doubleForKey("ratio"), 0.25);
    EXPECT_EQ(defaults().arrayForKey("userLabel"), Json::array({"a", "b"}));
    EXPECT_FALSE(defaults().hasKey("unsaved")) << "a restart loses what was never synchronized";

    defaults().removeObjectForKey("isLogin");
    // Storing a null Json counts as removal, the same as removeObjectForKey: both keys are absent
    // after the round trip.
    defaults().setObject("userLabel", Json());
    ASSERT_TRUE(defaults().synchronize());
    defaults().reload();
    EXPECT_FALSE(defaults().hasKey("isLogin"));
    EXPECT_FALSE(defaults().hasKey("userLabel"));
    EXPECT_TRUE(defaults().hasKey("userInfo"));
}

TEST_F(UserDefaultsTest, ValuesConvertBetweenTypesAsThePlatformDoes)
{
    // Each case pairs one stored JSON value with what every typed getter must return for it.
    struct Case {
        Json stored;
        std::string text;
        bool flag;
        int64_t integer;
        double number;
    };
    // Strings yield a leading number after whitespace (" 12abc" gives 12), integers truncate
    // toward zero ("2.5" gives 2, -1.75 gives -1), and "YES" and "true" are true though not
    // numeric. Booleans read as "1" or "0"; objects and arrays give an empty string, false and
    // zeros.
    const Case cases[] = {
        {Json("YES"), "YES", true, 0, 0},
        {Json("true"), "true", true, 0, 0},
        {Json("no"), "no", false, 0, 0},
        {Json("0"), "0", false, 0, 0},
        {Json(" 12abc"), " 12abc", true, 12, 12},
        {Json("2.5"), "2.5", true, 2, 2.5},
        {Json(""), "", false, 0, 0},
        {Json(true), "1", true, 1, 1},
        {Json(false), "0", false, 0, 0},
        {Json(7), "7", true, 7, 7},
        {Json(-1.75), "-1.75", true, -1, -1.75},
        {Json::object({{"a", 1}}), "", false, 0, 0},
        {Json::array({1}), "", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        // Each case overwrites the same key in memory only; the getters read memory, so no
        // synchronize is needed.
        defaults().setObject("value", c.stored);
        EXPECT_EQ(defaults().stringForKey("value"), c.text);
        EXPECT_EQ(defaults().boolForKey("value"), c.flag);
        EXPECT_EQ(defaults().integerForKey("value"), c.integer);
        EXPECT_EQ(defaults().doubleForKey("value"), c.number);
        // objectForKey hands back the stored value with no conversion.
        EXPECT_EQ(defaults().objectForKey("value"), c.stored);
        // dictionaryForKey and arrayForKey yield a value of their type only when the stored value
        // already is one.
        EXPECT_EQ(defaults().dictionaryForKey("value").is_object(), c.stored.is_object());
        EXPECT_EQ(defaults().arrayForKey("value").is_array(), c.stored.is_array());
    }
    // A key never set reads as null, an empty string and false.
    EXPECT_TRUE(defaults().objectForKey("missing").is_null());
    EXPECT_EQ(defaults().stringForKey("missing"), "");
    EXPECT_FALSE(defaults().boolForKey("missing"));
}

TEST_F(UserDefaultsTest, AnUnreadableFileStartsEmptyAndIsReported)
{
    // Each rejected file is expected to be kept as the next numbered copy: .corrupt-1, .corrupt-2
    // and so on.
    int copies = 0;
    // Balanced but nested 100000 levels deep; it must be rejected like the other inputs, and the
    // process must not crash.
    const std::string deep = "{\"isLogin\": true, \"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    for (const std::string& text :
         std::vector<std::string>{"{\"isLogin\": tru", "[1, 2]", "\"text\"", std::string("\xFF\xFE\x00", 3), "", deep}) {
        SCOPED_TRACE(text.substr(0, 40));
        writeFile(text);
        std::vector<std::string> lines;
        // setLogSink returns the sink it replaces, and that sink is put back after the reload.
        auto previous = platform::setLogSink([&](const std::string& line) { lines.push_back(line); });
        defaults().reload();
        // The deep text also starts with "isLogin": true, so its absence shows that the whole file
        // was discarded, not read in part.
        EXPECT_FALSE(defaults().hasKey("isLogin"));
        // Restored before the ASSERTs, so a failure that returns early cannot leave a sink that
        // captures this iteration's local vector.
        platform::setLogSink(previous);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("defaults.json"), std::string::npos);

        // The unreadable text is kept aside under a name of its own, and the store works on.
        std::ifstream copy(file() + ".corrupt-" + std::to_string(++copies), std::ios::binary);
        ASSERT_TRUE(copy.good());
        std::string kept((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, text);
        // After recovery the store writes a good file over the bad one, and the next reload reads
        // it back.
        defaults().setBool("isLogin", true);
        ASSERT_TRUE(defaults().synchronize());
        defaults().reload();
        EXPECT_TRUE(defaults().boolForKey("isLogin"));
    }
}

TEST_F(UserDefaultsTest, EachHomeFolderHasItsOwnValues)
{
    // Kept so the test can switch back to the first home at the end.
    const std::string first = home();
    defaults().setString("First", "one");
    ASSERT_TRUE(defaults().synchronize());

    const std::string second = testing_support::makeTempFolder("lunavy-defaults");
    // Switching home makes the store use that home's file; the new folder has none, so First is
    // absent.
    platform::Sandbox::setHome(second);
    EXPECT_FALSE(defaults().hasKey("First"));
    defaults().setString("First", "two");
    ASSERT_TRUE(defaults().synchronize());

    // Back in the first home, the store again holds "one", because the second write went to the
    // other folder.
    platform::Sandbox::setHome(first);
    EXPECT_EQ(defaults().stringForKey("First"), "one");
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing.
    std::filesystem::remove_all(second, ec);
}

TEST_F(UserDefaultsTest, WritesAreAtomicAndLeaveNoTemporaryFiles)
{
    defaults().setString("k", std::string(100000, 'v'));
    ASSERT_TRUE(defaults().synchronize());
    std::vector<std::string> names;
    // After a successful write the folder must hold only defaults.json: any temporary used during
    // the write is gone.
    for (const auto& entry : std::filesystem::directory_iterator(platform::Sandbox::preferences())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"defaults.json"});

    // A folder in the file's place cannot be replaced: the write fails and the values stay in memory.
    std::filesystem::remove(file());
    // A non-empty folder now sits at the file's path, so the file cannot be replaced and
    // synchronize reports false.
    std::filesystem::create_directories(file() + "/blocked");
    defaults().setString("k", "new");
    EXPECT_FALSE(defaults().synchronize());
    // A failed write does not roll back memory.
    EXPECT_EQ(defaults().stringForKey("k"), "new");
}

TEST_F(UserDefaultsTest, ConcurrentReadersAndWritersKeepEveryValue)
{
    // 4 threads × 100 keys gives 400 distinct keys, each written by one thread only, so every
    // final value is known.
    constexpr int kThreads = 4;
    constexpr int kKeys = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kKeys; ++i) {
                const std::string key = "k" + std::to_string(t) + "-" + std::to_string(i);
                UserDefaults::standard().setInteger(key, i);
                EXPECT_EQ(UserDefaults::standard().integerForKey(key), i);
                // Reads a key that is never set, only to mix shared reads in with the writes; the
                // result is ignored.
                UserDefaults::standard().boolForKey("playSound");
                // Every tenth step (i = 0, 10, …, 90) each thread also writes the file, so file
                // writes overlap with other threads' setters.
                if (i % 10 == 0) {
                    EXPECT_TRUE(UserDefaults::standard().synchronize());
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Needed after the joins: each thread's sets for i = 91..99 came after its last synchronize.
    ASSERT_TRUE(defaults().synchronize());
    defaults().reload();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kKeys; ++i) {
            EXPECT_EQ(defaults().integerForKey("k" + std::to_string(t) + "-" + std::to_string(i)), i);
        }
    }
}

TEST_F(UserDefaultsTest, AFailedWriteKeepsThePreviousFile)
{
    defaults().setObject("userInfo", Json{{"pomar", "10086"}, {"message", "TOKEN"}});
    ASSERT_TRUE(defaults().synchronize());
    // Size of the last good file, which every failed attempt must leave unchanged.
    const auto before = std::filesystem::file_size(file());
    // A limit of 0 stops any write, half the size stops one partway, and before + 10 would fit the
    // old content but not the 4096-byte note, so the write fails at a different point each time.
    for (rlim_t limit : {rlim_t(0), rlim_t(before / 2), rlim_t(before + 10)}) {
        SCOPED_TRACE(limit);
        defaults().setString("note", std::string(4096, 'n'));
        {
            // The limit lasts only for this block, so the reload and later writes run without it.
            testing_support::FileSizeLimit full(limit);
            EXPECT_FALSE(defaults().synchronize());
        }
        // reload drops the unsaved note and shows the previous file still intact.
        defaults().reload();
        EXPECT_EQ(defaults().dictionaryForKey("userInfo")["message"], "TOKEN");
        EXPECT_FALSE(defaults().hasKey("note"));
        EXPECT_EQ(std::filesystem::file_size(file()), before);
        for (const auto& entry : std::filesystem::directory_iterator(platform::Sandbox::preferences())) {
            EXPECT_EQ(entry.path().filename().string(), "defaults.json");
        }
    }
}

TEST_F(UserDefaultsTest, TheFileIsPrivateWhateverTheUmask)
{
    // With umask 022 a new file would normally get 0644; the store must still give 0600.
    testing_support::Umask open(022);
    // The folder is opened to 0755 first, so the 0700 check shows that synchronize also tightens a
    // folder that already exists.
    std::filesystem::permissions(platform::Sandbox::preferences(), std::filesystem::perms(0755));
    defaults().setString("k", "v");
    ASSERT_TRUE(defaults().synchronize());
    EXPECT_EQ(testing_support::modeOf(file()), 0600);
    EXPECT_EQ(testing_support::modeOf(platform::Sandbox::preferences()), 0700);
}

}  // namespace
