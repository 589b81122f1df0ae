#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/im/ImServiceUndo.h"

namespace im_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::Pair;

// A state as the chat service keeps one: every kind of undoable container.
struct Sample {
    UndoableValue<int> count;
    UndoableValue<std::function<int()>> handler;
    UndoableVector<std::string> order;
    UndoableMap<std::string, std::vector<std::string>> lists;
    UndoableSet<std::string> names;
};

struct WithAPlainMember {
    UndoableSet<std::string> names;
    std::map<std::string, int> forgotten;
    UndoableValue<int> count;
};
struct WithAPlainFlagLast {
    UndoableSet<std::string> names;
    bool forgotten = false;
};

// A member the undo would not cover does not compile as part of a state.
static_assert(undo_detail::everyMemberUndoable<Sample>);
static_assert(undo_detail::memberCountOf<Sample> == 5);
static_assert(!undo_detail::everyMemberUndoable<WithAPlainMember>);
static_assert(!undo_detail::everyMemberUndoable<WithAPlainFlagLast>);

class ImServiceUndoTest : public ::testing::Test {
public:
    // Everything the sample holds, one line.
    std::string picture() const
    {
        std::string out = "count " + std::to_string(state.count.get());
        out += " handler " + (state.handler.get() ? std::to_string(state.handler.get()()) : std::string("none"));
        out += " order";
        for (const auto& name : state.order) {
            out += " " + name;
        }
        out += " lists";
        for (const auto& [key, list] : state.lists) {
            out += " " + key + "=";
            for (const auto& item : list) {
                out += item + ",";
            }
        }
        out += " names";
        for (const auto& name : state.names) {
            out += " " + name;
        }
        return out;
    }

    UndoJournal journal;
    Sample state = bindToJournal<Sample>(journal);
};

// Writes made while no change is open (a state read from its store) are not
// recorded, and the state holds them.
TEST_F(ImServiceUndoTest, WritesOutsideAChangeAreNotRecorded)
{
    state.count.edit() = 3;
    state.order.push_back("a");
    state.lists.edit("k").push_back("x");
    state.names.insert("n");
    EXPECT_EQ(journal.recordedCount(), 0u);
    EXPECT_EQ(picture(), "count 3 handler none order a lists k=x, names n");
}

// Every kind of write to every kind of container is put back by the undo,
// the newest first, whatever the writes did to the same entry in between.
TEST_F(ImServiceUndoTest, AnUndoPutsBackEveryWriteOfEveryContainer)
{
    state.count.edit() = 1;
    state.handler.edit() = [] { return 7; };
    state.order.push_back("first");
    state.order.push_back("second");
    state.lists.edit("kept").push_back("a");
    state.lists.edit("gone").push_back("b");
    state.names.insert("ann");
    state.names.insert("bob");
    const std::string before = picture();

    const std::size_t mark = journal.begin();
    state.count.edit() = 2;
    state.handler.edit() = [] { return 8; };
    state.order.push_back("third");
    auto& order = state.order.edit();
    order.erase(order.begin());
    state.order.push_back("fourth");
    state.lists.edit("kept").push_back("c");
    state.lists.edit("kept").clear();
    state.lists.erase("gone");
    state.lists.edit("gone").push_back("again");
    state.lists.edit("new").push_back("d");
    state.names.insert("cat");
    state.names.erase("ann");
    state.names.insert("ann");
    state.names.erase("bob");
    EXPECT_FALSE(state.names.erase("nobody"));
    EXPECT_FALSE(state.lists.erase("nobody"));
    EXPECT_EQ(picture(), "count 2 handler 8 order second third fourth lists gone=again, kept= new=d, names ann cat");

    journal.undoTo(mark);
    EXPECT_EQ(picture(), before);
    EXPECT_FALSE(journal.recording());
}

// A change inside another that is undone puts back its own writes only; one
// that is kept leaves them to the outer change, whose undo puts them back.
// The outermost change kept forgets what it recorded.
TEST_F(ImServiceUndoTest, NestedChangesUndoTheirOwnWrites)
{
    const std::size_t outer = journal.begin();
    state.lists.edit("outer").push_back("1");
    const std::size_t undone = journal.begin();
    state.lists.edit("outer").push_back("2");
    state.names.insert("inner");
    journal.undoTo(undone);
    EXPECT_THAT(state.lists.get(), ElementsAre(Pair("outer", ElementsAre("1"))));
    EXPECT_TRUE(state.names.empty());

    journal.begin();
    state.names.insert("kept inside");
    journal.keep();
    EXPECT_TRUE(journal.recording());
    journal.undoTo(outer);
    EXPECT_EQ(picture(), "count 0 handler none order lists names");

    journal.begin();
    state.names.insert("kept");
    journal.keep();
    EXPECT_FALSE(journal.recording());
    // Nothing is left to undo: a later change's undo goes back to its own start only.
    const std::size_t later = journal.begin();
    EXPECT_EQ(later, 0u);
    state.names.erase("kept");
    journal.undoTo(later);
    EXPECT_THAT(state.names.get(), ElementsAre("kept"));
}

// A change records one entry per write, whatever the containers hold: an
// append records the length, an entry its own earlier value.
TEST_F(ImServiceUndoTest, AWriteRecordsOneEntryWhateverTheContainerHolds)
{
    for (int i = 0; i < 1000; ++i) {
        state.order.push_back(std::to_string(i));
        state.lists.edit(std::to_string(i)).push_back("x");
        state.names.insert(std::to_string(i));
    }
    const std::size_t mark = journal.begin();
    state.order.push_back("more");
    state.lists.edit("7").push_back("y");
    state.lists.erase("8");
    state.names.insert("more");
    state.names.erase("9");
    EXPECT_EQ(journal.recordedCount(), 5u);
    journal.undoTo(mark);
    EXPECT_EQ(state.order.size(), 1000u);
    EXPECT_THAT(state.lists.at("7"), ElementsAre("x"));
    EXPECT_EQ(state.lists.count("8"), 1u);
    EXPECT_EQ(state.names.count("more"), 0u);
    EXPECT_EQ(state.names.count("9"), 1u);
}

}  // namespace
}  // namespace im_test
