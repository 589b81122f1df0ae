/*
 * Tests InvitationManager's per-account lists in the user defaults. Adding appends a record to the
 * account's list. Removing deletes the first record that matches by applicant and group id. Lists
 * survive a reload of the defaults, and an unreadable entry reads as empty and is replaced on the
 * next change. stored() renders each record as "applicant/groupId/reason", or "none" when the
 * manager returns no list, which tells "never stored" apart from "stored empty".
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "friends/applications/InvitationManager.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/LoopTest.h"

namespace {

// Two distinct account keys, so the two lists live under separate defaults entries.
const std::string kMine = "0123456789abcdef0123456789abcdef";
const std::string kOther = "fedcba9876543210fedcba9876543210";

// A record with a group gets style 2 and the group subject. Without a group it gets style 0 and an
// empty subject.
ApplyEntity entity(const std::string& applicant, const std::string& groupId, const std::string& reason)
{
    ApplyEntity e;
    e.applicantUsername = applicant;
    e.groupId = groupId;
    e.reason = reason;
    e.style = groupId.empty() ? 0 : 2;
    e.receiverUsername = kMine;
    e.groupSubject = groupId.empty() ? "" : "读书会";
    return e;
}

class InvitationManagerTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        // Rereads the defaults file before each test, so the lists in memory match what is on
        // disk.
        platform::UserDefaults::standard().reload();
    }
    InvitationManager& store() { return InvitationManager::sharedInstance(); }
    // "applicant/groupId/reason" of the stored records, in stored order; "none" when nothing is stored.
    std::vector<std::string> stored(const std::string& account)
    {
        auto list = store().applyEmtitiesWithloginUser(account);
        if (!list) {
            return {"none"};
        }
        std::vector<std::string> lines;
        for (const auto& e : *list) {
            lines.push_back(e->applicantUsername + "/" + e->groupId + "/" + e->reason);
        }
        return lines;
    }
    // Only the defaults are reloaded; the checks after each restart then show what the file holds.
    void restart() { platform::UserDefaults::standard().reload(); }
};

using Lines = std::vector<std::string>;

TEST_F(InvitationManagerTest, AddAndRemoveKeepEachAccountsListInStoredOrder)
{
    EXPECT_EQ(stored(kMine), Lines{"none"});
    store().addInvitation(entity("a", "", "你好"), kMine);
    store().addInvitation(entity("b", "", "hi"), kMine);
    store().addInvitation(entity("c", "", "他的"), kOther);
    EXPECT_EQ(stored(kMine), (Lines{"a//你好", "b//hi"}));
    EXPECT_EQ(stored(kOther), (Lines{"c//他的"}));

    // Matched by fields, not by the object: the reason does not matter.
    store().removeInvitation(entity("b", "", "another text"), kMine);
    EXPECT_EQ(stored(kMine), (Lines{"a//你好"}));
    store().removeInvitation(entity("c", "", ""), kMine);
    EXPECT_EQ(stored(kMine), (Lines{"a//你好"})) << "another account's record is not in this list";
    EXPECT_EQ(stored(kOther), (Lines{"c//他的"}));

    store().removeInvitation(entity("a", "", ""), kMine);
    EXPECT_EQ(stored(kMine), Lines{}) << "an emptied list is still stored";
    restart();
    EXPECT_EQ(stored(kMine), Lines{});
    EXPECT_EQ(stored(kOther), (Lines{"c//他的"})) << "lists survive a restart";

    // Removing from an account that never stored anything stores an empty list.
    store().removeInvitation(entity("a", "", ""), "11111111111111111111111111111111");
    EXPECT_EQ(stored("11111111111111111111111111111111"), Lines{});
}

TEST_F(InvitationManagerTest, RemovalTakesTheFirstMatchOnlyAndTellsGroupsApart)
{
    store().addInvitation(entity("a", "", "friend"), kMine);
    store().addInvitation(entity("a", "g1", "join first"), kMine);
    store().addInvitation(entity("a", "g1", "join twin"), kMine);
    store().addInvitation(entity("a", "g2", "other group"), kMine);

    // Only "join first" goes; its twin with the same applicant and group stays. A record for a
    // different group never matches.
    store().removeInvitation(entity("a", "g1", ""), kMine);
    EXPECT_EQ(stored(kMine), (Lines{"a//friend", "a/g1/join twin", "a/g2/other group"}));
    store().removeInvitation(entity("a", "g2", ""), kMine);
    EXPECT_EQ(stored(kMine), (Lines{"a//friend", "a/g1/join twin"})) << "the friend request stays";

    auto list = store().applyEmtitiesWithloginUser(kMine);
    ASSERT_TRUE(list);
    // The stored join keeps style 2, its group subject and the receiver, and its nick stays empty.
    const auto& join = *list->back();
    EXPECT_EQ(join.styleValue(), 2);
    EXPECT_EQ(join.groupSubject, "读书会");
    EXPECT_EQ(join.receiverUsername, kMine);
    EXPECT_EQ(join.applicantNick, "");
}

TEST_F(InvitationManagerTest, AnUnreadableEntryReadsAsEmptyAndTheNextChangeStoresAFreshList)
{
    auto& defaults = platform::UserDefaults::standard();
    // Three kinds of damage: a string, raw bytes that are not an archive, and an object whose
    // "$data" is a number. Each reads as an empty list rather than "none", and the next add
    // replaces it.
    const std::vector<std::pair<std::string, std::function<void()>>> corruptions = {
        {"a text", [&] { defaults.setString(kMine, "not a list"); }},
        {"bytes that are no archive", [&] { defaults.setData(kMine, "\x01\x02garbage"); }},
        {"a dictionary", [&] { defaults.setObject(kMine, platform::Json{{"$data", 5}}); }},
    };
    for (const auto& [name, corrupt] : corruptions) {
        corrupt();
        EXPECT_EQ(stored(kMine), Lines{}) << name;
        store().addInvitation(entity("a", "", "新的"), kMine);
        EXPECT_EQ(stored(kMine), Lines{"a//新的"}) << name;
    }
    // No account name: nothing stored, nothing read.
    store().addInvitation(entity("a", "", ""), "");
    EXPECT_FALSE(defaults.hasKey(""));
    EXPECT_FALSE(store().applyEmtitiesWithloginUser(""));
}

TEST_F(InvitationManagerTest, ACorruptDefaultsFileStartsEmptyAndStoresAgain)
{
    store().addInvitation(entity("a", "", "kept?"), kMine);
    {
        // Overwrites the whole defaults file with text that does not parse as JSON.
        std::ofstream out(platform::Sandbox::preferences() + "/defaults.json", std::ios::trunc);
        out << "{ this is not json";
    }
    restart();
    // After the reload even the record stored before is gone, yet new records are stored and
    // survive a further restart.
    EXPECT_EQ(stored(kMine), Lines{"none"});
    store().addInvitation(entity("b", "", "after"), kMine);
    restart();
    EXPECT_EQ(stored(kMine), Lines{"b//after"});
}

}  // namespace
