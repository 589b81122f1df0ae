#include <gmock/gmock.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tests/platform/im/ImTestSupport.h"

namespace im_test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

// A service opened on a folder, and opened again on it as the next run of
// the program does: every client of the first run is gone, and the next
// run's clients come on new devices, so what they find is what the service kept.
class ImKeptServiceTest : public ImTest {
public:
    void SetUp() override
    {
        ImTest::SetUp();
        service = ImService::open(keptFolder());
    }
    std::string keptFolder() const { return home() + "/kept-service"; }

    // The next run: a new service on the same folder, the old one and its clients dropped.
    void reopen()
    {
        parties.clear();
        settle();
        service.reset();
        service = ImService::open(keptFolder());
        ++run_;
    }
    // Runs `sql` on the service's file through a connection of its own.
    void onTheFile(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((keptFolder() + "/service.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // A client of `name` on a device of this run.
    Party fresh(const std::string& name)
    {
        Party p{name, ImClient::create(service, home() + "/run" + std::to_string(run_) + "/" + name),
                std::make_shared<Recorder>()};
        p.client->addImListener(p.events);
        parties.push_back(p);
        EXPECT_FALSE(login(p));
        return p;
    }
    template <class Start>
    std::pair<ImGroupPtr, ImErrorOpt> run(Start start)
    {
        std::pair<ImGroupPtr, ImErrorOpt> answer;
        start([&](const ImGroupPtr& g, const ImErrorOpt& e) { answer = {g, e}; });
        settle();
        return answer;
    }
    // The subjects of the groups the service lists for the party now.
    std::vector<std::string> subjects(const Party& p)
    {
        p->refreshMyImGroups();
        settle();
        std::vector<std::string> out;
        for (const auto& group : p->myImGroups()) {
            out.push_back(group->groupSubject());
        }
        return out;
    }

private:
    int run_ = 0;
};

// An account's first login happens once: its handler does not run again in
// the next run, and the groups it made are there once.
TEST_F(ImKeptServiceTest, AFirstLoginHappensOnceAcrossRuns)
{
    EXPECT_FALSE(service->restored());
    auto makeGroup = [](const std::shared_ptr<ImService>& im) {
        std::weak_ptr<ImService> weak = im;
        im->setFirstLoginHandler([weak](const std::string& name) {
            if (auto service = weak.lock()) {
                service->createGroupAs("owner", "welcome group", {name}, ImGroupSetting{});
            }
        });
    };
    makeGroup(service);
    auto alice = fresh("alice");
    EXPECT_TRUE(alice.events->saw("invitationAccepted:welcome group"));

    reopen();
    EXPECT_TRUE(service->restored());
    makeGroup(service);
    auto again = fresh("alice");
    EXPECT_FALSE(again.events->saw("invitationAccepted:welcome group"));
    EXPECT_THAT(subjects(again), ElementsAre("welcome group"));
    // A password set in the earlier run is still the account's.
    auto intruder = Party{"alice", ImClient::create(service, home() + "/elsewhere"), std::make_shared<Recorder>()};
    parties.push_back(intruder);
    EXPECT_EQ(errorText(login(intruder, "another password")), std::to_string(ImErrorInvalidPassword));
}

// Groups with their subject, members, settings, bans, mutes and pending
// applications; a destroyed group stays gone; new ids never repeat old ones.
TEST_F(ImKeptServiceTest, GroupsAndTheirSettingsAreKept)
{
    auto alice = fresh("alice");
    auto bob = fresh("bob");
    auto [walkers, e1] = run([&](auto done) {
        alice->createImGroup("walkers", "on sundays", {"bob"}, "",
                             ImGroupSetting{50, ImGroupStylePrivateOnlyOwnerInvite}, done);
    });
    ASSERT_TRUE(walkers);
    auto [hikers, e2] = run([&](auto done) {
        alice->createImGroup("hikers", "", {}, "", ImGroupSetting{200, ImGroupStylePublicJoinNeedApproval}, done);
    });
    auto [gone, e3] = run([&](auto done) { alice->createImGroup("gone", "", {"bob"}, "", ImGroupSetting{}, done); });
    run([&](auto done) { alice->changeImGroupSubject("sunday walkers", walkers->groupId(), done); });
    run([&](auto done) { bob->muteImGroupPush(walkers->groupId(), true, done); });
    service->banGroupMembers(walkers->groupId(), {"eve"});
    run([&](auto done) { bob->applyToJoinImGroup(hikers->groupId(), "hikers", "me please", done); });
    run([&](auto done) { alice->destroyImGroup(gone->groupId(), done); });
    // Changes kept together are kept as well as those kept one by one.
    service->keepTogether([&] { service->createGroupAs("alice", "set up together", {}, ImGroupSetting{}); });
    const std::string walkersId = walkers->groupId(), hikersId = hikers->groupId();

    reopen();
    auto owner = fresh("alice");
    auto member = fresh("bob");
    ASSERT_THAT(subjects(owner), ElementsAre("sunday walkers", "hikers", "set up together"));
    auto kept = owner->lookUpImGroup(walkersId);
    EXPECT_EQ(kept->owner(), "alice");
    EXPECT_THAT(kept->occupants(), ElementsAre("alice", "bob"));
    EXPECT_EQ(kept->groupSetting().maxUsersCount, 50);
    EXPECT_EQ(kept->groupSetting().groupStyle, ImGroupStylePrivateOnlyOwnerInvite);
    EXPECT_THAT(subjects(member), ElementsAre("sunday walkers"));
    EXPECT_THAT(member->mutedImGroupIds(), ElementsAre(walkersId));
    std::vector<std::string> bans;
    owner->fetchImGroupBans(walkersId, [&](const std::vector<std::string>& names, const ImErrorOpt&) { bans = names; });
    settle();
    EXPECT_THAT(bans, ElementsAre("eve"));
    // The application of the earlier run is answered in this one.
    EXPECT_FALSE(owner->acceptImJoinApplication(hikersId, "hikers", "bob"));
    settle();
    EXPECT_THAT(subjects(member), UnorderedElementsAre("sunday walkers", "hikers"));
    auto [another, e4] = run([&](auto done) { owner->createImGroup("another", "", {}, "", ImGroupSetting{}, done); });
    ASSERT_TRUE(another);
    EXPECT_NE(another->groupId(), walkersId);
    EXPECT_NE(another->groupId(), hikersId);
    EXPECT_NE(another->groupId(), gone->groupId());
}

// Friends, friend requests waiting for an answer, the blacklist and the push
// options are kept.
TEST_F(ImKeptServiceTest, ContactsRequestsBlacklistAndPushOptionsAreKept)
{
    auto alice = fresh("alice");
    auto bob = fresh("bob");
    ASSERT_FALSE(bob->sendImBuddyRequest("alice", "hi"));
    settle();
    ASSERT_FALSE(alice->acceptImBuddyRequest("bob"));
    service->sendBuddyRequestAs("carol", "alice", "remember me?");
    service->blockAs("alice", "dave");
    ImPushOptions options;
    options.nickname = "Ally";
    options.noDisturbing = true;
    options.noDisturbingStartHour = 22;
    options.noDisturbingEndHour = 7;
    alice->updateImPushOptions(options);
    settle();

    reopen();
    auto again = fresh("alice");
    std::vector<ImBuddyPtr> buddies;
    again->refreshImBuddies([&](const std::vector<ImBuddyPtr>& list, const ImErrorOpt&) { buddies = list; });
    settle();
    ASSERT_EQ(buddies.size(), 1u);
    EXPECT_EQ(buddies[0]->username, "bob");
    EXPECT_EQ(buddies[0]->followState, ImFollowStateFollowedBoth);
    EXPECT_THAT(again->fetchImBlockedNames(), ElementsAre("dave"));
    EXPECT_EQ(again->imPushOptions().nickname, "Ally");
    EXPECT_TRUE(again->imPushOptions().noDisturbing);
    EXPECT_EQ(again->imPushOptions().noDisturbingStartHour, 22);
    // The request of the earlier run can be answered now.
    EXPECT_FALSE(again->acceptImBuddyRequest("carol"));
}

// An account row edited by hand or written by another program: a member of
// another type (or a number no int holds) reads as absent, and the rest of
// the account is kept.
TEST_F(ImKeptServiceTest, KeptMembersOfAnotherTypeReadAsAbsent)
{
    auto alice = fresh("alice");
    auto bob = fresh("bob");
    ASSERT_FALSE(bob->sendImBuddyRequest("alice", "hi"));
    settle();
    ASSERT_FALSE(alice->acceptImBuddyRequest("bob"));
    ImPushOptions options;
    options.nickname = "Ally";
    options.displayStyle = 1;
    options.noDisturbing = true;
    options.noDisturbingStartHour = 22;
    options.noDisturbingEndHour = 7;
    alice->updateImPushOptions(options);
    settle();
    parties.clear();
    settle();
    service.reset();
    {
        auto store = JsonRowStore::open(keptFolder() + "/service.db");
        auto row = store->row("accounts", "alice");
        ASSERT_TRUE(row && row->contains("relations") && row->contains("pushOptions"));
        (*row)["relations"]["bob"]["pending"] = "no";
        (*row)["pushOptions"]["noDisturbing"] = "yes";
        (*row)["pushOptions"]["displayStyle"] = "1";
        (*row)["pushOptions"]["noDisturbingStartHour"] = 4294967318;  // 22 and 2^32
        ASSERT_TRUE(store->put("accounts", "alice", *row));
    }
    service = ImService::open(keptFolder());
    ASSERT_TRUE(service->restored());

    auto again = fresh("alice");
    const ImPushOptions kept = again->imPushOptions();
    EXPECT_EQ(kept.nickname, "Ally");
    EXPECT_EQ(kept.displayStyle, 0);
    EXPECT_FALSE(kept.noDisturbing);
    EXPECT_EQ(kept.noDisturbingStartHour, -1);
    EXPECT_EQ(kept.noDisturbingEndHour, 7);
    std::vector<ImBuddyPtr> buddies;
    again->refreshImBuddies([&](const std::vector<ImBuddyPtr>& list, const ImErrorOpt&) { buddies = list; });
    settle();
    ASSERT_EQ(buddies.size(), 1u);
    EXPECT_EQ(buddies[0]->followState, ImFollowStateFollowedBoth);
    EXPECT_FALSE(buddies[0]->isPendingApproval);
}

// What one call changes on both sides (a friend request accepted: both
// accounts' contacts, the event for the requester) is kept all or none:
// when the store refuses one of its rows, as a full disk would, the call
// reports the failure, nothing of it is sent, and the service holds what it
// kept, so a later write of either account keeps none of the refused change
// and the request can be accepted again once the disk takes writes.
TEST_F(ImKeptServiceTest, ARefusedChangeIsReportedAndUndoneWhole)
{
    auto alice = fresh("alice");
    auto bob = fresh("bob");
    ASSERT_FALSE(alice->sendImBuddyRequest("bob", "hi"));
    settle();
    onTheFile("CREATE TRIGGER full BEFORE UPDATE ON kept WHEN NEW.part = 'accounts' AND NEW.id = 'alice' "
              "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    // Bob's side is written first, Alice's is refused.
    EXPECT_EQ(errorText(bob->acceptImBuddyRequest("alice")), std::to_string(ImErrorStoreFailed));
    settle();
    EXPECT_FALSE(alice.events->saw("buddyAccepted:bob")) << "the refused change sends nothing";
    // Later writes of both accounts, kept.
    service->blockAs("bob", "dave");
    onTheFile("DROP TRIGGER full");
    service->blockAs("alice", "erin");
    settle();

    auto buddiesOf = [&](const std::string& name) {
        auto party = fresh(name);
        std::vector<std::string> names;
        party->refreshImBuddies([&](const std::vector<ImBuddyPtr>& list, const ImErrorOpt&) {
            for (const auto& buddy : list) {
                if (buddy->followState == ImFollowStateFollowedBoth) {
                    names.push_back(buddy->username);
                }
            }
        });
        settle();
        return names;
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "this run" : "the next run");
        EXPECT_TRUE(buddiesOf("bob").empty()) << "none of the acceptance is kept";
        EXPECT_TRUE(buddiesOf("alice").empty());
        reopen();
    }
    auto again = fresh("bob");
    EXPECT_THAT(again->fetchImBlockedNames(), ElementsAre("dave"));
    EXPECT_FALSE(again->acceptImBuddyRequest("alice")) << "the request still waits";
    settle();
    EXPECT_THAT(buddiesOf("alice"), ElementsAre("bob"));
}

// The first-login handler runs inside the login's change: when what it
// makes cannot be kept, the login is refused and its first login is still
// to come, so the next login runs the handler again and its group is made once.
TEST_F(ImKeptServiceTest, AFirstLoginIsKeptWithWhatItsHandlerMade)
{
    std::weak_ptr<ImService> weak = service;
    service->setFirstLoginHandler([weak](const std::string& name) {
        if (auto im = weak.lock()) {
            im->createGroupAs("owner", "welcome group", {name}, ImGroupSetting{});
        }
    });
    onTheFile("CREATE TRIGGER full BEFORE INSERT ON kept WHEN NEW.part = 'groups' "
              "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    auto refused = device("alice");
    EXPECT_EQ(errorText(login(refused)), std::to_string(ImErrorStoreFailed));
    EXPECT_FALSE(refused->isLoggedIn());
    EXPECT_FALSE(service->isOnline("alice"));
    EXPECT_FALSE(refused.events->saw("invitationAccepted:welcome group"));

    onTheFile("DROP TRIGGER full");
    auto alice = fresh("alice");
    EXPECT_TRUE(alice.events->saw("invitationAccepted:welcome group"));
    EXPECT_THAT(subjects(alice), ElementsAre("welcome group"));
    reopen();
    EXPECT_THAT(subjects(fresh("alice")), ElementsAre("welcome group"));
}

// A message or an event (a friend request, an invitation into a group) for
// an account that is not logged in waits for its next login, in this run
// or the next, and arrives there once.
TEST_F(ImKeptServiceTest, WaitingMessagesAndEventsArriveAtTheNextLoginInAnyRunOnce)
{
    auto alice = fresh("alice");
    for (const char* text : {"one", "two"}) {
        alice->sendImMessage(makeImMessage("bob", {makeImTextBody(text)}));
        alice->sendImMessage(makeImMessage("carol", {makeImTextBody(text)}));
    }
    service->sendBuddyRequestAs("dave", "bob", "hello");
    service->createGroupAs("dave", "walkers", {"bob"}, ImGroupSetting{});
    settle();
    const std::vector<std::string> bobsEvents = {"buddyRequest:dave:hello", "invitationAccepted:walkers"};
    auto count = [](const Party& p, const std::string& event) {
        return std::count(p.events->events.begin(), p.events->events.end(), event);
    };
    EXPECT_EQ(service->offlineMessageCount("bob"), 2u);
    // Carol logs in in this run and takes hers now.
    auto carol = fresh("carol");
    EXPECT_TRUE(carol.events->saw("offlineReceived:2"));

    reopen();
    EXPECT_EQ(service->offlineMessageCount("bob"), 2u);
    EXPECT_EQ(service->offlineMessageCount("carol"), 0u);
    auto bob = fresh("bob");
    EXPECT_TRUE(bob.events->saw("offlineReceived:2"));
    ASSERT_EQ(bob.events->messages.size(), 2u);
    EXPECT_EQ(bodyText(bob.events->messages[0]), "one");
    EXPECT_EQ(bodyText(bob.events->messages[1]), "two");
    EXPECT_EQ(bob.events->messages[0]->from, "alice");
    for (const auto& event : bobsEvents) {
        EXPECT_EQ(count(bob, event), 1) << event;
    }
    auto carolAgain = fresh("carol");
    EXPECT_TRUE(carolAgain.events->messages.empty());

    reopen();
    for (const char* name : {"bob", "carol"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(service->offlineMessageCount(name), 0u);
        auto party = fresh(name);
        EXPECT_TRUE(party.events->messages.empty()) << "a message arrives once";
        for (const auto& event : bobsEvents) {
            EXPECT_EQ(count(party, event), 0) << event;
        }
    }
}

// Waiting messages and events leave the store only once a logged-in client
// took them: a client that is gone before they reach it (the program closed
// right after the login) leaves them waiting for the next login.
TEST_F(ImKeptServiceTest, WaitingMessagesStayUntilAClientTookThem)
{
    auto alice = fresh("alice");
    alice->sendImMessage(makeImMessage("bob", {makeImTextBody("one")}));
    service->sendBuddyRequestAs("dave", "bob", "hello");
    settle();
    ASSERT_EQ(service->offlineMessageCount("bob"), 1u);

    auto leaving = ImClient::create(service, home() + "/closed/bob");
    bool answered = false;
    leaving->loginImAccount("bob", "secret-bob", [&](const ImLoginInfo&, const ImErrorOpt& e) {
        answered = !e;
        leaving.reset();  // closed before the waiting messages reach it
    });
    settle();
    ASSERT_TRUE(answered);
    EXPECT_EQ(service->offlineMessageCount("bob"), 1u);

    reopen();
    EXPECT_EQ(service->offlineMessageCount("bob"), 1u);
    auto bob = fresh("bob");
    ASSERT_EQ(bob.events->messages.size(), 1u);
    EXPECT_EQ(bodyText(bob.events->messages[0]), "one");
    EXPECT_TRUE(bob.events->saw("buddyRequest:dave:hello"));
    EXPECT_EQ(service->offlineMessageCount("bob"), 0u);
    reopen();
    EXPECT_EQ(service->offlineMessageCount("bob"), 0u);
}

// Each waiting message is a row of its own: queueing one more for an
// account that has many waiting writes that one row, and never rewrites or
// erases the rows of those queued before it (the store refuses that here).
TEST_F(ImKeptServiceTest, AQueuedMessageWritesItsOwnRowOnly)
{
    auto alice = fresh("alice");
    service->registerAccount("bob", "secret-bob");
    auto send = [&](const std::string& text) {
        auto message = sendText(alice, "bob", text);
        settle();
        return message->deliveryState;
    };
    for (const char* text : {"one", "two", "three"}) {
        ASSERT_EQ(send(text), ImDeliveryStateDelivered);
    }
    service->sendBuddyRequestAs("dave", "bob", "hello");
    onTheFile(
        "CREATE TRIGGER kept_rows BEFORE UPDATE ON kept WHEN OLD.part LIKE 'waiting%' "
        "BEGIN SELECT RAISE(ABORT, 'rewritten'); END;"
        "CREATE TRIGGER kept_rows_stay BEFORE DELETE ON kept WHEN OLD.part LIKE 'waiting%' "
        "BEGIN SELECT RAISE(ABORT, 'erased'); END;");
    EXPECT_EQ(send("four"), ImDeliveryStateDelivered);
    service->sendBuddyRequestAs("erin", "bob", "hi there");
    EXPECT_EQ(service->offlineMessageCount("bob"), 4u);
    onTheFile("DROP TRIGGER kept_rows; DROP TRIGGER kept_rows_stay;");

    reopen();
    auto bob = fresh("bob");
    ASSERT_EQ(bob.events->messages.size(), 4u);
    EXPECT_EQ(bodyText(bob.events->messages[3]), "four");
    EXPECT_TRUE(bob.events->saw("buddyRequest:dave:hello"));
    EXPECT_TRUE(bob.events->saw("buddyRequest:erin:hi there"));
}

// A store of an earlier version kept what waits for an account in one row
// (an array of its messages, one of its events): opened, each becomes a row
// of its own, in their order, and they arrive at the next login as before,
// once.
TEST_F(ImKeptServiceTest, AnOlderStoresWaitingRowsAreConvertedWhenOpened)
{
    auto alice = fresh("alice");
    for (const char* text : {"one", "two", "three"}) {
        alice->sendImMessage(makeImMessage("bob", {makeImTextBody(text)}));
    }
    service->sendBuddyRequestAs("dave", "bob", "hello");
    settle();
    parties.clear();
    settle();
    service.reset();
    {
        // The rows written back in the older form.
        auto store = JsonRowStore::open(keptFolder() + "/service.db");
        Json messages = Json::array();
        for (const auto& [id, row] : store->rows("waitingMessages")) {
            messages.push_back(row.at("message"));
            ASSERT_TRUE(store->erase("waitingMessages", id));
        }
        Json events = Json::array();
        for (const auto& [id, row] : store->rows("waitingEvents")) {
            events.push_back({{"kind", row.at("kind")}, {"args", row.at("args")}});
            ASSERT_TRUE(store->erase("waitingEvents", id));
        }
        ASSERT_EQ(messages.size(), 3u);
        ASSERT_EQ(events.size(), 1u);
        ASSERT_TRUE(store->put("offlineMessages", "bob", messages));
        ASSERT_TRUE(store->put("offlineEvents", "bob", events));
    }
    service = ImService::open(keptFolder());
    EXPECT_EQ(service->offlineMessageCount("bob"), 3u);
    {
        auto store = JsonRowStore::open(keptFolder() + "/service.db");
        EXPECT_TRUE(store->rows("offlineMessages").empty());
        EXPECT_TRUE(store->rows("offlineEvents").empty());
        EXPECT_EQ(store->rows("waitingMessages").size(), 3u);
        EXPECT_EQ(store->rows("waitingEvents").size(), 1u);
    }

    reopen();
    EXPECT_EQ(service->offlineMessageCount("bob"), 3u);
    auto bob = fresh("bob");
    ASSERT_EQ(bob.events->messages.size(), 3u);
    EXPECT_EQ(bodyText(bob.events->messages[0]), "one");
    EXPECT_EQ(bodyText(bob.events->messages[2]), "three");
    EXPECT_TRUE(bob.events->saw("buddyRequest:dave:hello"));
    reopen();
    EXPECT_EQ(service->offlineMessageCount("bob"), 0u);
    EXPECT_TRUE(fresh("bob").events->messages.empty());
}

// A service made without a folder to keep in writes nothing; a store that
// cannot be read is moved aside and the service starts as a new one.
TEST_F(ImKeptServiceTest, OnlyAnOpenedServiceKeepsAndADamagedStoreIsSetAside)
{
    auto plain = ImService::create(home() + "/plain");
    plain->registerAccount("alice", "secret");
    EXPECT_FALSE(fs::exists(home() + "/plain/service.db"));

    parties.clear();
    service.reset();
    std::ofstream(keptFolder() + "/service.db", std::ios::trunc) << "no database, only words";
    service = ImService::open(keptFolder());
    EXPECT_FALSE(service->restored());
    EXPECT_TRUE(fs::exists(keptFolder() + "/service.db.corrupt-1"));
    auto alice = fresh("alice");
    EXPECT_TRUE(subjects(alice).empty());
}

}  // namespace
}  // namespace im_test
