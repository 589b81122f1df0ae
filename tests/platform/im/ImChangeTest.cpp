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

// Each refusal of the service leaves it as it was, and nobody is told
// anything. A refusal is decided before the call writes anything, so it does
// not rest on the undo: an application taken off before the group was found
// full, or an entry made for the other side before the blacklist was read,
// would be put back by the undo, but shows as a write recorded for it.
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
        const std::size_t writes = service->recordedWrites();
        EXPECT_EQ(errorText(c.call()), std::to_string(c.refusal));
        settle();
        EXPECT_EQ(service->recordedWrites(), writes) << "the refusal came after a write";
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

// An undone change puts back every part of the service it wrote, each read
// afterwards as the clients and the injections read it: accounts and their
// first logins, sessions, what waits for an account away and what of it was
// handed over, forced results, contacts, requests and blacklists, groups in
// their order, chat rooms, push options, robots, the held public pages and
// the injections' settings, and the first login's handler.
TEST_P(ImChangeTest, AnUndoneChangePutsBackEveryPartOfTheService)
{
    auto alice = online("alice");
    auto bob = online("bob");
    auto carol = online("carol");
    service->registerAccount("dave", "secret-dave");
    const std::string hikers =
        service->createGroupAs("alice", "hikers", {"bob"}, setting(ImGroupStylePublicOpenJoin, 10));
    const std::string club =
        service->createGroupAs("alice", "club", {"carol"}, setting(ImGroupStylePrivateMemberCanInvite, 10));
    service->createChatRoom("lobby", "the lobby");
    service->joinChatRoomAs("lobby", "bob");
    service->sendBuddyRequestAs("carol", "alice", "hello");
    // Carol is away with a message waiting for her.
    service->setConnectionState("carol", ImConnectionDisconnected);
    ImMessage whileAway;
    whileAway.messageId = "w1";
    whileAway.from = "bob";
    whileAway.to = "carol";
    whileAway.bodies = {makeImTextBody("while you were away")};
    service->injectMessage(whileAway);
    int pagesAnswered = 0;
    service->holdPublicPages(true);
    bob->fetchPublicImGroups("", 10, [&](const ImPublicGroupPage&, const ImErrorOpt&) { ++pagesAnswered; });
    std::vector<std::string> firstLogins;
    service->setFirstLoginHandler([&](const std::string& name) { firstLogins.push_back(name); });
    ImVoiceContent voice{"audio", writeFile("rec.amr", "#!AMR\n1234"), {}, 3};
    bob->sendImMessage(makeImMessage("alice", {makeImVoiceBody(voice)}));
    settle();
    ASSERT_EQ(service->heldPublicPageCount(), 1u);
    ASSERT_EQ(alice.events->messages.size(), 1u);
    const auto voiceMessage = alice.events->messages[0];
    const std::string before = picture();
    clearTold();

    EXPECT_THROW(service->keepTogether([&] {
        service->registerAccount("zed", "secret-zed");
        service->removeAccount("bob");
        service->addFirstLoginHandler([&](const std::string& name) { firstLogins.push_back("also " + name); });
        service->setConnectionState("carol", ImConnectionConnected);
        ImMessage waiting;
        waiting.messageId = "m1";
        waiting.from = "alice";
        waiting.to = "dave";
        waiting.bodies = {makeImTextBody("are you there")};
        service->injectMessage(waiting, true);
        service->sendBuddyRequestAs("alice", "dave", "hi");
        service->blockAs("alice", "erin");
        service->forceSendResult("alice", ImError{ImErrorGeneral, "forced"});
        EXPECT_FALSE(service->createGroupAs("alice", "undone", {"carol"}, ImGroupSetting{}).empty());
        EXPECT_FALSE(service->destroyGroupAs("alice", hikers));
        service->changeGroupSubjectAs(club, "renamed");
        service->createChatRoom("attic", "the attic");
        service->leaveChatRoomAs("lobby", "bob");
        ImPushOptions options;
        options.nickname = "undone";
        alice->updateImPushOptions(options);
        alice->fetchPublicImGroups("", 10, [&](const ImPublicGroupPage&, const ImErrorOpt&) { ++pagesAnswered; });
        settle();  // the clients' calls join the change
        EXPECT_EQ(service->pushOptionsUpdates("alice").size(), 1u);
        EXPECT_EQ(service->heldPublicPageCount(), 2u);
        service->holdPublicPages(false);
        service->failNextLogoff("alice");
        service->addRobot("robot", "Robbie");
        service->failNextDownloads(1);
        service->setDownloadProgressSteps({0.25f, 1.0f});
        throw std::runtime_error("the set-up failed");
    }),
                 std::runtime_error);
    settle();
    EXPECT_THAT(told(), ElementsAre()) << "an undone change sends nothing";
    EXPECT_EQ(picture(), before) << "groups in their order, contacts, blacklists, waiting messages, stored rows";

    EXPECT_FALSE(service->hasAccount("zed"));
    EXPECT_TRUE(service->hasAccount("bob"));
    EXPECT_TRUE(service->hasLoggedInBefore("bob"));
    EXPECT_TRUE(service->isOnline("bob"));
    EXPECT_FALSE(service->isOnline("carol"));
    EXPECT_TRUE(service->pushOptionsUpdates("alice").empty());
    EXPECT_TRUE(alice->imRobots().empty());
    EXPECT_EQ(service->heldPublicPageCount(), 1u) << "still held, the page asked inside undone";
    EXPECT_EQ(pagesAnswered, 0);
    service->releasePublicPages();
    settle();
    EXPECT_EQ(pagesAnswered, 1);

    std::vector<std::string> rooms;
    for (const char* room : {"lobby", "attic"}) {
        alice->joinImChatRoom(room, [&](const ImChatRoomPtr& joined, const ImErrorOpt& e) {
            std::string occupants;
            for (const auto& name : joined->occupants) {
                occupants += " " + name;
            }
            rooms.push_back(joined->chatroomId + ":" + joined->chatroomSubject + ":" + errorText(e) + ":" + occupants);
        });
        settle();
    }
    EXPECT_THAT(rooms, ElementsAre("lobby:the lobby:ok: bob alice", "attic::ok: alice"));

    // No forced result is left: alice's next send goes through.
    auto sent = sendText(alice, "bob", "after");
    settle();
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateDelivered);

    // The message waiting for carol was handed over inside only: her return hands it over.
    service->setConnectionState("carol", ImConnectionConnected);
    settle();
    ASSERT_EQ(carol.events->messages.size(), 1u);
    EXPECT_EQ(bodyText(carol.events->messages[0]), "while you were away");

    // Dave's first login runs the handler as it was, and nothing waits for him.
    auto dave = device("dave");
    EXPECT_FALSE(login(dave));
    EXPECT_THAT(firstLogins, ElementsAre("dave"));
    EXPECT_FALSE(dave.events->saw("buddyRequest:alice:hi"));
    EXPECT_TRUE(dave.events->messages.empty());

    // The download neither fails nor reports the undone steps.
    alice.events->clear();
    alice->fetchImAttachment(voiceMessage);
    settle();
    EXPECT_THAT(alice.events->only("progress"), ElementsAre("progress:50", "progress:100"));
    EXPECT_THAT(alice.events->only("attachment"), ElementsAre("attachment:ok"));

    // The logoff is not made to fail.
    std::vector<std::string> logoffs;
    alice->logoutImAccount(true, [&](const ImErrorOpt& e) { logoffs.push_back(errorText(e)); });
    settle();
    EXPECT_THAT(logoffs, ElementsAre("ok"));
}

// A change records what it writes, not what the service holds: the same
// calls record no more writes with 10,000 accounts than with ten, and
// accounts registered together record one write each.
TEST_P(ImChangeTest, AChangeRecordsWhatItWritesWhateverTheServiceHolds)
{
    auto alice = online("alice");
    auto writesOf = [&](const std::function<void()>& calls) {
        const std::size_t before = service->recordedWrites();
        calls();
        return service->recordedWrites() - before;
    };
    // A call of each kind, between two accounts made for it.
    auto oneOfEach = [&](const std::string& tag) {
        return writesOf([&] {
            const std::string a = "a-" + tag;
            const std::string b = "b-" + tag;
            service->registerAccount(a, "secret");
            service->registerAccount(b, "secret");
            service->sendBuddyRequestAs(a, b, "hi");
            service->blockAs(b, "spammer");
            const std::string group = service->createGroupAs(a, "group " + tag, {b, "alice"}, ImGroupSetting{});
            service->changeGroupSubjectAs(group, "renamed " + tag);
            service->applyToJoinGroupAs("carol", group, "me too");
            ImMessage waiting;
            waiting.messageId = "m-" + tag;
            waiting.from = a;
            waiting.to = b;
            waiting.bodies = {makeImTextBody("hello")};
            service->injectMessage(waiting);
        });
    };
    const std::size_t withTen = oneOfEach("few");
    ASSERT_GT(withTen, 0u);

    constexpr std::size_t kAccounts = 10000;
    const std::size_t registered = writesOf([&] {
        service->keepTogether([&] {
            for (std::size_t i = 0; i < kAccounts; ++i) {
                service->registerAccount("member" + std::to_string(i), "secret");
            }
        });
    });
    EXPECT_EQ(registered, kAccounts) << "one write an account";
    service->keepTogether([&] {
        for (std::size_t i = 0; i + 1 < kAccounts; i += 10) {
            const std::string name = "member" + std::to_string(i);
            service->sendBuddyRequestAs(name, "member" + std::to_string(i + 1), "hi");
            service->createGroupAs(name, "group of " + name, {"member" + std::to_string(i + 2)}, ImGroupSetting{});
        }
    });

    EXPECT_LE(oneOfEach("many"), withTen);
}

}  // namespace
}  // namespace im_test
