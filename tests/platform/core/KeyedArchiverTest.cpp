/*
 * Checks that records written through the keyed coding interface survive a trip through
 * KeyedArchiver's bytes, alone or as a list, and that bytes which are not a list of registered
 * records decode to nothing. Note is the sample record: it writes its title and optional count
 * under named keys and reads them back, and the fixture registers it before each test so the
 * decoder can rebuild it by its class name. The same file checks that UserDefaults keeps binary
 * data apart from text across a save and reload, and that SqlDatabase runs bound statements only
 * while open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/KeyedArchiver.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SqlDatabase.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/LoopTest.h"

using platform::KeyedArchiver;
using platform::KeyedCoder;

namespace {

struct Note : platform::KeyedCoding {
    std::string title;
    std::optional<double> count;
    std::string archiveClassName() const override { return "Note"; }
    void encodeWithCoder(KeyedCoder& coder) const override
    {
        coder.encodeObject(title, "title");
        coder.encodeObject(count, "count");
    }
    void initWithCoder(const KeyedCoder& coder) override
    {
        // A missing title decodes as the empty string, while count keeps the optional the coder
        // returns, so a record written without a count comes back with no value rather than zero.
        title = coder.decodeTextForKey("title").value_or("");
        count = coder.decodeNumberForKey("count");
    }
};

// Writes only a title: the reader of a newer record finds its other keys absent.
struct OlderNote : Note {
    void encodeWithCoder(KeyedCoder& coder) const override { coder.encodeObject(title, "title"); }
};

std::shared_ptr<Note> note(const std::string& title, std::optional<double> count)
{
    auto n = std::make_shared<Note>();
    n->title = title;
    n->count = count;
    return n;
}

class KeyedArchiverTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        // Only Note is registered. OlderNote inherits Note's class name, so its archives decode as
        // Note, while Stranger names a class nobody registered.
        KeyedArchiver::registerClass<Note>();
    }
};

TEST_F(KeyedArchiverTest, ListsOfRecordsRoundTripWithTheirFieldsAndOrder)
{
    // The first title is non-ASCII text and the second record has an empty title and no count, so
    // order, Unicode text and absent values are all checked in one list.
    const std::string bytes =
        KeyedArchiver::archivedDataWithRootObject({note("第一", 0), note("", std::nullopt), note("third", 2.5)});
    auto list = KeyedArchiver::unarchiveListOf<Note>(bytes);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0]->title, "第一");
    EXPECT_EQ((*list)[0]->count, 0.0);
    EXPECT_EQ((*list)[1]->title, "");
    EXPECT_FALSE((*list)[1]->count) << "a field without a value comes back without one";
    EXPECT_EQ((*list)[2]->count, 2.5);

    auto empty = KeyedArchiver::unarchiveListOf<Note>(KeyedArchiver::archivedDataWithRootObject({}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    OlderNote older;
    older.title = "old";
    older.count = 7;
    // The archive is labelled Note, so the decoded root is a Note whose count key was never
    // written.
    auto single = std::dynamic_pointer_cast<Note>(
        KeyedArchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(older)));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->title, "old");
    EXPECT_FALSE(single->count) << "a missing key decodes as an empty field";
}

TEST_F(KeyedArchiverTest, BytesThatAreNoListOfKnownRecordsDecodeToNothing)
{
    const std::string good = KeyedArchiver::archivedDataWithRootObject({note("a", 1)});
    struct Stranger : Note {
        std::string archiveClassName() const override { return "Stranger"; }
    };
    // The list decoder must refuse every case. A lone record is not a list, and Stranger's class
    // name is unknown to the decoder.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"text", "not an archive"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"a single record", KeyedArchiver::archivedDataWithRootObject(*note("a", 1))},
        {"an unregistered class", KeyedArchiver::archivedDataWithRootObject({std::make_shared<Stranger>()})},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(KeyedArchiver::unarchiveListWithData(bytes)) << name;
    }
    EXPECT_EQ(KeyedArchiver::unarchiveObjectWithData("junk"), nullptr);
    // The records in good decode as Note, which is not an OlderNote, so asking for that class
    // fails.
    EXPECT_FALSE(KeyedArchiver::unarchiveListOf<OlderNote>(good)) << "records of another class than asked for";
}

TEST_F(KeyedArchiverTest, UserDefaultsKeepDataAcrossARestart)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.reload();
    std::string bytes = KeyedArchiver::archivedDataWithRootObject({note("x", 1)});
    // Appending a NUL and a 0xff byte makes the check cover bytes that would break a text round
    // trip.
    bytes.push_back('\0');
    bytes.push_back('\xff');
    defaults.setData("blob", bytes);
    defaults.setString("text", "plain");
    ASSERT_TRUE(defaults.synchronize());
    defaults.reload();
    EXPECT_EQ(defaults.dataForKey("blob"), bytes);
    EXPECT_FALSE(defaults.dataForKey("text")) << "a text is no data";
    EXPECT_FALSE(defaults.dataForKey("missing"));
    EXPECT_EQ(defaults.stringForKey("blob"), "") << "data reads as no text";
}

class SqlDatabaseTest : public testing_support::LoopTest {};

TEST_F(SqlDatabaseTest, StatementsRunWithBoundArgumentsAndFailClearly)
{
    const std::string path = home() + "/test.db";
    {
        platform::SqlDatabase db(path);
        EXPECT_FALSE(db.executeUpdate("create table t(a text)")) << "not open yet";
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeUpdate("create table t(a text, b integer, c real, d text)"));
        EXPECT_TRUE(db.executeUpdate("insert into t values(?, ?, ?, ?)",
                                     {std::string("it's \"quoted\""), int64_t(7), 1.5, nullptr}));
        EXPECT_TRUE(db.executeUpdate("select * from t")) << "rows are stepped over";
        EXPECT_FALSE(db.executeUpdate("insert into t values(?)", {int64_t(1)})) << "wrong number of arguments";
        EXPECT_FALSE(db.executeUpdate("no statement at all"));
        // The placeholder count is right but only one of four values is bound, which must also
        // fail.
        EXPECT_FALSE(db.executeUpdate("insert into t values(?, ?, ?, ?)", {int64_t(1)}));
        EXPECT_TRUE(db.close());
        // Nothing is open after the first close, so the second close answers false.
        EXPECT_FALSE(db.close());
        EXPECT_FALSE(db.executeUpdate("delete from t")) << "closed";
    }
    platform::SqlDatabase again(path);
    ASSERT_TRUE(again.open());
    // A fresh handle on the same file still finds table t, so the schema was written to disk.
    EXPECT_TRUE(again.executeUpdate("delete from t where a=?", {std::string("it's \"quoted\"")}));
    EXPECT_FALSE(again.executeUpdate("drop table missing"));

    // The parent folder does not exist, so open fails and the handle stays closed.
    platform::SqlDatabase nowhere(home() + "/no/such/folder/x.db");
    EXPECT_FALSE(nowhere.open());
    EXPECT_FALSE(nowhere.isOpen());
}

}  // namespace
