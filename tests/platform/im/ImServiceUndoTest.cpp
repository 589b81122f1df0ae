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

// An entry whose elements are written one by one, as a group's.
struct Club {
    std::string subject;
    std::vector<std::string> members;
    std::set<std::string> bans;
    std::map<std::string, int> scores;
};

// A state as the chat service keeps one: every kind of undoable container.
struct Sample {
    UndoableValue<int> count;
    UndoableValue<std::function<int()>> handler;
    UndoableVector<std::string> order;
    UndoableMap<std::string, std::vector<std::string>> lists;
    UndoableSet<std::string> names;
    UndoableMap<std::string, Club> clubs;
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
static_assert(undo_detail::memberCountOf<Sample> == 6);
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
        out += " clubs";
        for (const auto& [key, club] : state.clubs) {
            out += " " + key + "(" + club.subject + ")";
            for (const auto& member : club.members) {
                out += member + ",";
            }
            out += "/";
            for (const auto& ban : club.bans) {
                out += ban + ",";
            }
            out += "/";
            for (const auto& [name, score] : club.scores) {
                out += name + ":" + std::to_string(score) + ",";
            }
        }
        return out;
    }

    UndoJournal journal;
    Sample state = bindToJournal<Sample>(journal);
};

// Writes made while restoring (a state read from its store) are not
// recorded, and the state holds them.
TEST_F(ImServiceUndoTest, WritesWhileRestoringAreNotRecorded)
{
    const UndoJournal::Restoring restoring(journal);
    state.count.edit() = 3;
    state.order.push_back("a");
    state.lists.edit("k").push_back("x");
    state.names.insert("n");
    state.clubs.in("c", &Club::members).push_back("m");
    state.clubs.in("c", &Club::bans).insert("b");
    EXPECT_EQ(journal.recordedCount(), 0u);
    EXPECT_EQ(picture(), "count 3 handler none order a lists k=x, names n clubs c()m,/b,/");
}

// A write outside a change and outside restoring (a call that forgot its
// change: nothing could undo it) stops a debug build, whichever container
// it writes; a write that changes nothing is no write. Restoring ended, and
// a change ended, do not let writes through either.
TEST_F(ImServiceUndoTest, AWriteOutsideAChangeAndOutsideRestoringStops)
{
#ifdef NDEBUG
    GTEST_SKIP() << "a release build logs such a write";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        const UndoJournal::Restoring restoring(journal);
        state.names.insert("there");
        state.order.push_back("there");
        state.lists.edit("k").push_back("y");
    }
    journal.begin();
    state.count.edit() = 1;
    journal.keep();
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"a value", [&] { state.count.edit() = 2; }},
        {"a handler", [&] { state.handler.edit() = [] { return 1; }; }},
        {"an append", [&] { state.order.push_back("x"); }},
        {"a list's erase", [&] { state.order.eraseIf([](const std::string&) { return true; }); }},
        {"a list whole", [&] { state.order.edit().clear(); }},
        {"a map's entry", [&] { state.lists.edit("k"); }},
        {"a map's erase", [&] { state.lists.erase("k"); }},
        {"an entry's list", [&] { state.lists.in("k").push_back("x"); }},
        {"an entry's member", [&] { state.clubs.in("c", &Club::subject).edit() = "s"; }},
        {"an entry's set", [&] { state.clubs.in("c", &Club::bans).insert("b"); }},
        {"an entry's map", [&] { state.clubs.in("c", &Club::scores).edit("s") = 1; }},
        {"a set", [&] { state.names.insert("n"); }},
        {"a set's erase", [&] { state.names.erase("there"); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        EXPECT_DEATH(write(), "a write outside a change");
    }
    // Writes that change nothing.
    EXPECT_FALSE(state.names.insert("there"));
    EXPECT_FALSE(state.names.erase("nobody"));
    EXPECT_FALSE(state.lists.erase("nobody"));
    EXPECT_FALSE(state.clubs.in("nothing", &Club::bans).erase("b"));
    EXPECT_EQ(state.order.eraseIf([](const std::string&) { return false; }), 0u);
    EXPECT_EQ(picture(), "count 1 handler none order there lists k=y, names there clubs");
}

// Every kind of write to every kind of container is put back by the undo,
// the newest first, whatever the writes did to the same entry in between.
TEST_F(ImServiceUndoTest, AnUndoPutsBackEveryWriteOfEveryContainer)
{
    {
        const UndoJournal::Restoring restoring(journal);
        state.count.edit() = 1;
        state.handler.edit() = [] { return 7; };
        state.order.push_back("first");
        state.order.push_back("second");
        state.lists.edit("kept").push_back("a");
        state.lists.edit("gone").push_back("b");
        state.names.insert("ann");
        state.names.insert("bob");
        state.clubs.edit("walkers") = Club{"walks", {"ann", "bob", "cat", "dan"}, {"eve"}, {{"ann", 1}}};
    }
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
    // One element at a time, an entry made by its first element, and the
    // whole entry written between them.
    auto members = state.clubs.in("walkers", &Club::members);
    EXPECT_EQ(members.eraseIf([](const std::string& name) { return name == "bob" || name == "dan"; }), 2u);
    members.push_back("fay");
    state.clubs.in("walkers", &Club::subject).edit() = "long walks";
    state.clubs.in("walkers", &Club::bans).insert("gus");
    state.clubs.in("walkers", &Club::bans).erase("eve");
    state.clubs.in("walkers", &Club::scores).edit("ann") = 5;
    state.clubs.in("walkers", &Club::scores).edit("cat") = 2;
    state.clubs.edit("walkers").members.clear();
    members.push_back("hal");
    members.eraseFront();
    state.clubs.in("runners", &Club::members).push_back("ivy");
    state.lists.in("kept").push_back("e");
    state.lists.in("kept").eraseIf([](const std::string& item) { return item == "e"; });
    state.lists.in("made").push_back("f");
    EXPECT_EQ(picture(),
              "count 2 handler 8 order second third fourth lists gone=again, kept= made=f, new=d, names ann "
              "cat clubs runners()ivy,// walkers(long walks)/gus,/ann:5,cat:2,");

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
    EXPECT_EQ(picture(), "count 0 handler none order lists names clubs");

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

// An entry written whole twice in one change is recorded once: the
// reference the first write answered is still the entry's, so a write
// through it is kept, and the undo puts back what was there before the
// change. The same whatever wrote the entry first.
TEST_F(ImServiceUndoTest, AnEntryWrittenAgainInAChangeKeepsTheFirstReference)
{
    {
        const UndoJournal::Restoring restoring(journal);
        state.lists.edit("there").push_back("old");
        state.clubs.edit("walkers") = Club{"walks", {"ann"}, {}, {{"ann", 1}}};
    }
    const std::string before = picture();
    // A list's entry edited, edited again, then written through the first reference.
    auto twice = [&](std::string key) {
        return [&, key] {
            auto& first = state.lists.edit(key);
            state.lists.edit(key).push_back("second");
            first.push_back("first");
        };
    };
    struct Case {
        const char* name;
        std::function<void()> writes;
        std::string during;
    };
    const Case cases[] = {
        {"an entry that was there", twice("there"), "lists there=old,second,first, names"},
        {"an entry the change made", twice("new"), "lists new=second,first, there=old, names"},
        {"a key of an entry's map",
         [&] {
             int& first = state.clubs.in("walkers", &Club::scores).edit("ann");
             state.clubs.in("walkers", &Club::scores).edit("ann") += 10;
             first += 100;
         },
         "walkers(walks)ann,//ann:111,"},
        {"an entry made by a write of its member",
         [&] {
             auto& subject = state.clubs.in("runners", &Club::subject).edit();
             state.clubs.edit("runners").members.push_back("bo");
             subject = "runs";
         },
         "runners(runs)bo,//"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t recorded = journal.recordedCount();
        const std::size_t mark = journal.begin();
        c.writes();
        EXPECT_NE(picture().find(c.during), std::string::npos) << picture();
        EXPECT_EQ(journal.recordedCount() - recorded, 1u);
        journal.undoTo(mark);
        EXPECT_EQ(picture(), before);
    }
}

// An entry whose write an inner change undid is recorded again when the
// outer change writes it, so the outer undo puts it back too.
TEST_F(ImServiceUndoTest, AnEntryWrittenAfterAnInnerUndoIsRecordedAgain)
{
    {
        const UndoJournal::Restoring restoring(journal);
        state.lists.edit("there").push_back("old");
    }
    const std::size_t outer = journal.begin();
    const std::size_t inner = journal.begin();
    state.lists.edit("there").push_back("inner");
    state.lists.edit("made").push_back("inner");
    journal.undoTo(inner);
    state.lists.edit("there").push_back("outer");
    state.lists.edit("made").push_back("outer");
    EXPECT_THAT(state.lists.get(),
                ElementsAre(Pair("made", ElementsAre("outer")), Pair("there", ElementsAre("old", "outer"))));
    journal.undoTo(outer);
    EXPECT_THAT(state.lists.get(), ElementsAre(Pair("there", ElementsAre("old"))));
}

// A change inside another records an entry the outer one wrote whole again,
// so that its undo puts back its own writes only; kept or undone, the
// reference the outer write answered stays the entry's.
TEST_F(ImServiceUndoTest, AnInnerChangeKeepsTheReferenceOfTheOuterOnesWrite)
{
    {
        const UndoJournal::Restoring restoring(journal);
        state.lists.edit("there").push_back("old");
    }
    const std::size_t outer = journal.begin();
    auto& first = state.lists.edit("there");
    first.push_back("outer");
    const std::size_t undone = journal.begin();
    state.lists.edit("there").push_back("undone");
    journal.undoTo(undone);
    journal.begin();
    state.lists.edit("there").push_back("kept");
    journal.keep();
    first.push_back("after");
    EXPECT_THAT(state.lists.get(), ElementsAre(Pair("there", ElementsAre("old", "outer", "kept", "after"))));
    journal.undoTo(outer);
    EXPECT_THAT(state.lists.get(), ElementsAre(Pair("there", ElementsAre("old"))));
}

// A change records one entry per write, whatever the containers hold: an
// append records the length, an entry its own earlier value.
TEST_F(ImServiceUndoTest, AWriteRecordsOneEntryWhateverTheContainerHolds)
{
    {
        const UndoJournal::Restoring restoring(journal);
        for (int i = 0; i < 1000; ++i) {
            state.order.push_back(std::to_string(i));
            state.lists.edit(std::to_string(i)).push_back("x");
            state.names.insert(std::to_string(i));
        }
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

// An element that counts its copies.
struct Counted {
    static inline int copies = 0;
    int value = 0;
    Counted() = default;
    explicit Counted(int value) : value(value) {}
    Counted(const Counted& other) : value(other.value) { ++copies; }
    Counted& operator=(const Counted& other)
    {
        value = other.value;
        ++copies;
        return *this;
    }
    Counted(Counted&&) noexcept = default;
    Counted& operator=(Counted&&) noexcept = default;
};

// A write of one element of a long list records that element only (an
// append its length, an erase what it took out), in an entry of a map as
// in a list of its own: none of the other elements is copied, and the undo
// puts each back in its place without copying either.
TEST(ImServiceUndoElements, AWriteOfOneElementCopiesNoOther)
{
    UndoJournal journal;
    UndoableVector<Counted> list(journal);
    UndoableMap<std::string, std::vector<Counted>> queues(journal);
    constexpr int kLong = 5000;
    {
        const UndoJournal::Restoring restoring(journal);
        for (int i = 0; i < kLong; ++i) {
            list.push_back(Counted(i));
            queues.in("away").push_back(Counted(i));
        }
    }
    auto values = [](const std::vector<Counted>& all) {
        std::vector<int> out;
        for (const auto& element : all) {
            out.push_back(element.value);
        }
        return out;
    };
    const std::vector<int> before = values(list.get());
    Counted::copies = 0;

    const std::size_t mark = journal.begin();
    list.push_back(Counted(-1));
    queues.in("away").push_back(Counted(-1));
    EXPECT_EQ(list.eraseIf([](const Counted& element) { return element.value % 1000 == 7; }), 5u);
    EXPECT_EQ(queues.in("away").eraseIf([](const Counted& element) { return element.value >= 0 && element.value < 3; }),
              3u);
    queues.in("away").eraseFront();
    EXPECT_EQ(list.size(), kLong - 4u);
    EXPECT_EQ(queues.at("away").size(), kLong - 3u);
    EXPECT_EQ(queues.at("away").front().value, 4);
    EXPECT_EQ(journal.recordedCount(), 5u);
    journal.undoTo(mark);

    EXPECT_EQ(Counted::copies, 0);
    EXPECT_EQ(values(list.get()), before);
    EXPECT_EQ(values(queues.at("away")), before);
}

}  // namespace
}  // namespace im_test
