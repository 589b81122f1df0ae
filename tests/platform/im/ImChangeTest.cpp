#include <gmock/gmock.h>

#include <sqlite3.h>

#include <functional>
#include <stdexcept>

#include "tests/platform/im/ImTestSupport.h"

namespace im_test {
namespace {

using ::testing::ElementsAre;

// The service's changes are kept only when a call says it is done: a call
// refused, or one that an exception ends, leaves the service as it was, in
// memory and in its store. Run with a store (ImService::open) and without
// one (ImService::create, as the process-wide service is made).
class ImChangeTest : public ImTest, public ::testing::WithParamInterface<bool> {
public:
    void SetUp() override
    {
        ImTest::SetUp();
        if (withStore()) {
            service = ImService::open(home() + "/kept");
        }
    }
    static bool withStore() { return GetParam(); }

    // The rows the store keeps, one line each ("" without a store).
    std::string storeRows() const
    {
        if (!withStore()) {
            return {};
        }
        sqlite3* db = nullptr;
        std::string rows;
        EXPECT_EQ(sqlite3_open_v2((home() + "/kept/service.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* select = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT part, id, json FROM kept ORDER BY part, id", -1, &select, nullptr),
                  SQLITE_OK);
        while (select && sqlite3_step(select) == SQLITE_ROW) {
            for (int column = 0; column < 3; ++column) {
                rows += reinterpret_cast<const char*>(sqlite3_column_text(select, column));
                rows += column < 2 ? " " : "\n";
            }
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
        return rows;
    }

    // What each party's client reads of the service now (its groups with
    // their members and bans, its buddies and its blacklist), and what
    // waits for the accounts that are away, followed by the store's rows.
    std::string picture()
    {
        std::string out;
        for (const auto& p : parties) {
            out += p.name + " groups:";
            p->refreshMyImGroups();
            settle();
            for (const auto& g : p->myImGroups()) {
                out += " " + g->groupSubject() + "[" + g->owner();
                for (const auto& name : g->occupants()) {
                    out += "," + name;
                }
                out += " bans";
                for (const auto& name : g->bans()) {
                    out += "," + name;
                }
                out += "]";
            }
            out += " buddies:";
            p->refreshImBuddies([&](const std::vector<ImBuddyPtr>& list, const ImErrorOpt&) {
                for (const auto& buddy : list) {
                    out += " " + buddy->username + "/" + std::to_string(buddy->followState) +
                           (buddy->isPendingApproval ? "/pending" : "");
                }
            });
            settle();
            out += " blocked:";
            for (const auto& name : p->fetchImBlockedNames()) {
                out += " " + name;
            }
            out += "\n";
        }
        for (const char* away : {"dave", "erin"}) {
            out += std::string(away) + " waiting: " + std::to_string(service->offlineMessageCount(away)) + "\n";
        }
        return out + storeRows();
    }

    // Every event a party's client was told since the recorders were cleared.
    std::vector<std::string> told() const
    {
        std::vector<std::string> all;
        for (const auto& p : parties) {
            for (const auto& event : p.events->events) {
                all.push_back(p.name + ":" + event);
            }
        }
        return all;
    }
    void clearTold()
    {
        for (const auto& p : parties) {
            p.events->clear();
        }
    }

    static ImGroupSetting setting(ImGroupStyle style, int most)
    {
        ImGroupSetting s;
        s.groupStyle = style;
        s.maxUsersCount = most;
        return s;
    }
};

INSTANTIATE_TEST_SUITE_P(Service, ImChangeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithAStore" : "WithoutAStore"; });

// Each refusal of the service leaves it as it was: what the call had
// changed before it refused (an application taken off before the group was
// found full, an entry made for the other side before the blacklist was
// read) is not kept, and nobody is told anything.
TEST_P(ImChangeTest, ARefusedCallKeepsNothing)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto carol = online("carol");
    service->registerAccount("dave", "secret-dave");
    service->registerAccount("erin", "secret-erin");
    const std::string hikers =
        service->createGroupAs("alice", "hikers", {"bob"}, setting(ImGroupStylePublicJoinNeedApproval, 2));
    const std::string open = service->createGroupAs("alice", "open", {"bob"}, setting(ImGroupStylePublicOpenJoin, 2));
    const std::string club =
        service->createGroupAs("alice", "club", {"bob"}, setting(ImGroupStylePrivateMemberCanInvite, 3));
    ASSERT_FALSE(hikers.empty() || open.empty() || club.empty());
    service->banGroupMembers(club, {"dave"});
    service->applyToJoinGroupAs("carol", hikers, "me please");
    service->blockAs("bob", "carol");
    settle();
    const std::string before = picture();

    struct Case {
        const char* name;
        int refusal;
        std::function<ImErrorOpt()> call;
    };
    const std::vector<Case> cases = {
        {"accepting an application to a full group", ImErrorGroupFull,
         [&] { return alice->acceptImJoinApplication(hikers, "hikers", "carol"); }},
        {"joining a full open group", ImErrorGroupFull,
         [&] {
             ImErrorOpt answer;
             carol->joinPublicImGroup(open, [&](const ImGroupPtr&, const ImErrorOpt& e) { answer = e; });
             settle();
             return answer;
         }},
        {"inviting a banned member after one who is not", ImErrorBanned,
         [&] {
             ImErrorOpt answer;
             alice->addImGroupMembers({"erin", "dave"}, club, "welcome", &answer);
             return answer;
         }},
        {"inviting more than the group holds", ImErrorGroupFull,
         [&] {
             ImErrorOpt answer;
             alice->addImGroupMembers({"carol", "erin"}, club, "welcome", &answer);
             return answer;
         }},
        {"making a group with more members than it holds", ImErrorGroupFull,
         [&] {
             ImErrorOpt answer;
             alice->createImGroup("crowd", "", {"bob", "carol"}, "welcome",
                                  setting(ImGroupStylePrivateOnlyOwnerInvite, 2),
                                  [&](const ImGroupPtr&, const ImErrorOpt& e) { answer = e; });
             settle();
             return answer;
         }},
        {"a buddy request to someone who blocked the sender", ImErrorBlocked,
         [&] { return carol->sendImBuddyRequest("bob", "hi"); }},
        {"removing someone who is not a buddy", ImErrorNotFound, [&] { return alice->removeImBuddy("carol", true); }},
        {"unblocking a name that is not blocked", ImErrorNotFound,
         [&] {
             ImErrorOpt answer;
             alice->unblockImBuddy("erin", [&](const ImErrorOpt& e) { answer = e; });
             settle();
             return answer;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearTold();
        EXPECT_EQ(errorText(c.call()), std::to_string(c.refusal));
        settle();
        EXPECT_THAT(told(), ElementsAre()) << "a refusal tells nobody anything";
        EXPECT_EQ(picture(), before);
    }

    // The application still waits: the owner can answer it, and the applicant hears of it.
    clearTold();
    EXPECT_FALSE(alice->rejectImJoinApplication(hikers, "hikers", "carol", "full"));
    settle();
    EXPECT_TRUE(carol.events->saw("joinRejected:hikers"));
}

// An exception inside a change undoes all of it, the calls that joined it
// included: no group, no blacklist entry, no account, no waiting message,
// nothing sent and nothing in the store. The service goes on afterwards, and
// a call refused inside a change that is kept undoes its own part only.
TEST_P(ImChangeTest, AThrowInsideAChangeUndoesItWhole)
{
    auto alice = online("alice");
    auto bob = online("bob");
    service->blockAs("bob", "carol");
    settle();
    const std::string before = picture();
    clearTold();

    EXPECT_THROW(service->keepTogether([&] {
        EXPECT_FALSE(service->createGroupAs("alice", "undone", {"bob"}, ImGroupSetting{}).empty());
        service->blockAs("alice", "erin");
        service->registerAccount("zed", "secret-zed");
        ImMessage waiting;
        waiting.messageId = "m1";
        waiting.from = "alice";
        waiting.to = "dave";
        waiting.bodies = {makeImTextBody("are you there")};
        service->injectMessage(waiting, true);
        EXPECT_EQ(service->offlineMessageCount("dave"), 1u);
        throw std::runtime_error("the set-up failed");
    }),
                 std::runtime_error);
    settle();
    EXPECT_THAT(told(), ElementsAre()) << "an undone change sends nothing";
    EXPECT_EQ(picture(), before);
    EXPECT_FALSE(service->hasAccount("zed"));
    EXPECT_TRUE(service->groupIdsOwnedBy("alice").empty());

    // The service goes on; the refused request inside is undone alone.
    auto carol = online("carol");
    service->keepTogether([&] {
        service->createGroupAs("alice", "kept", {"bob"}, ImGroupSetting{});
        EXPECT_EQ(errorText(carol->sendImBuddyRequest("bob", "hi")), std::to_string(ImErrorBlocked));
        service->blockAs("alice", "erin");
    });
    settle();
    EXPECT_TRUE(bob.events->saw("invitationAccepted:kept"));
    EXPECT_THAT(alice->fetchImBlockedNames(), ElementsAre("erin"));
    std::vector<std::string> carolsBuddies;
    carol->refreshImBuddies([&](const std::vector<ImBuddyPtr>& list, const ImErrorOpt&) {
        for (const auto& buddy : list) {
            carolsBuddies.push_back(buddy->username);
        }
    });
    settle();
    EXPECT_THAT(carolsBuddies, ElementsAre());
    if (withStore()) {
        EXPECT_NE(storeRows().find("\"kept\""), std::string::npos);
        EXPECT_EQ(storeRows().find("\"undone\""), std::string::npos);
    }
}

}  // namespace
}  // namespace im_test
