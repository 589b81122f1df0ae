/*
 * Tests an IM client's account handling against the fixture's in-process service: registration on
 * first login, password checks, automatic login at relaunch, preferences that survive a failed
 * write, events that end a session, a second device taking over, recovery from a corrupt store,
 * lenient reading of stored lists, push options, device tokens, calls made while logged out, a
 * demo partner, robots, the shared client and failed logoffs. Each test makes parties with device
 * or online, drives them with login, logout and sendText, then calls settle before checking what
 * each party's Recorder heard. Tests that act as a relaunch clear parties and then call device
 * again for the same name.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImDemoPartner.h"
#include "platform/im/ImStore.h"
#include "tests/platform/im/ImTestSupport.h"
#include "tests/support/FileLimits.h"

namespace im_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Adds nothing to ImTest; it only names the suite.
class ImAccountTest : public ImTest {};

TEST_F(ImAccountTest, FirstLoginRegistersLaterLoginsCheckThePassword)
{
    auto alice = device("alice");
    EXPECT_EQ(alice->currentImAccountName(), "");
    // login answers an optional error, so false means success; this first login of an unknown name
    // registers it with "pw1".
    EXPECT_FALSE(login(alice, "pw1"));
    EXPECT_EQ(alice->currentImAccountName(), "alice");
    EXPECT_THAT(alice.events->events, ElementsAre("login:ok", "connection:0"));
    logout(alice);
    EXPECT_EQ(alice->currentImAccountName(), "");

    // "pw2" does not match the password registered above, so the login is refused with
    // ImErrorInvalidPassword and no account becomes current.
    auto wrong = login(alice, "pw2");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->code, ImErrorInvalidPassword);
    EXPECT_EQ(alice->currentImAccountName(), "");
    EXPECT_TRUE(alice.events->saw("login:1004"));
    // The refused attempt leaves the registered password in force.
    EXPECT_FALSE(login(alice, "pw1"));
}

TEST_F(ImAccountTest, AutomaticLoginAtTheNextLaunch)
{
    {
        auto first = device("alice");
        ASSERT_FALSE(login(first));
        first->setAutoLoginEnabled(true);
        first->setAutoFetchBuddies(true);
        // Dropping the parties before the scope ends releases the first client, so the next device
        // for alice reads what it stored.
        parties.clear();
    }
    auto relaunched = device("alice");
    EXPECT_TRUE(relaunched->autoLoginEnabled());
    relaunched->forwardImAppEvent(ImAppEvent::DidFinishLaunching);
    relaunched->forwardImAppEvent(ImAppEvent::DidFinishLaunching);  // the notification repeats the hand-over
    settle();
    // The two launch notifications give exactly one starting/finished pair, so a repeated
    // hand-over does not start a second automatic login.
    EXPECT_THAT(relaunched.events->only("autoLogin"),
                ElementsAre("autoLoginStarting:alice:ok", "autoLoginFinished:ok"));
    EXPECT_EQ(relaunched->currentImAccountName(), "alice");
    EXPECT_TRUE(relaunched.events->saw("connection:0"));

    // Logging out switches the automatic login off.
    logout(relaunched);
    parties.clear();
    auto third = device("alice");
    // The logout switched the flag off, so this client sees it off and the launch event below
    // produces no events at all.
    EXPECT_FALSE(third->autoLoginEnabled());
    third->forwardImAppEvent(ImAppEvent::DidFinishLaunching);
    settle();
    EXPECT_TRUE(third.events->events.empty());
}

TEST_F(ImAccountTest, ThePreferencesSurviveAFailedWrite)
{
    {
        auto first = device("alice");
        ASSERT_FALSE(login(first));
        first->setAutoLoginEnabled(true);
        const std::string prefs = folderOf("alice") + "/client.json";
        const auto before = std::filesystem::file_size(prefs);
        {
            // While this object lives, file writes are capped at zero bytes, so the write of the
            // changed preference fails.
            testing_support::FileSizeLimit full(0);  // a full disk
            first->setAutoLoginEnabled(false);
        }
        // The file keeps its old size and its 0600 mode, and the folder keeps 0700.
        EXPECT_EQ(std::filesystem::file_size(prefs), before);
        EXPECT_EQ(testing_support::modeOf(prefs), 0600);
        EXPECT_EQ(testing_support::modeOf(folderOf("alice")), 0700);
        parties.clear();
    }
    auto relaunched = device("alice");
    EXPECT_TRUE(relaunched->autoLoginEnabled());  // the last preferences written in full
}

TEST_F(ImAccountTest, SessionEndingEvents)
{
    auto alice = online("alice");
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* event;
    };
    for (auto& c : {Case{"servers", [&] { service->injectServersChanged(); }, "serversChanged"},
                    Case{"elsewhere", [&] { service->injectLoggedInElsewhere("alice"); }, "loggedInElsewhere"},
                    Case{"removed", [&] { service->removeAccount("alice"); }, "accountRemoved"}}) {
        // A case can leave alice logged out or disconnected, so each case first restores a
        // connected session and then clears the events, leaving only that case's single event to
        // match.
        if (!alice->isLoggedIn() || alice->connectionState() != ImConnectionConnected) {
            logout(alice);
            ASSERT_FALSE(login(alice));
        }
        alice.events->clear();
        c.act();
        settle();
        EXPECT_THAT(alice.events->events, ElementsAre(c.event)) << c.what;
    }
}

TEST_F(ImAccountTest, ASecondDeviceTakesTheSessionOver)
{
    auto phone = online("alice");
    // The tablet is built by hand, in its own folder but for the account alice, and is added to
    // parties like the fixture's own devices.
    Party tablet{"alice", ImClient::create(service, folderOf("tablet")), std::make_shared<Recorder>()};
    tablet->addImListener(tablet.events);
    parties.push_back(tablet);
    ASSERT_FALSE(login(tablet));
    // The tablet's login ends the phone's session.
    EXPECT_THAT(phone.events->events, ElementsAre("loggedInElsewhere"));

    auto bob = online("bob");
    sendText(bob, "alice", "which one gets this?");
    settle();
    // Only the device that holds the session receives bob's message.
    EXPECT_EQ(tablet.events->messages.size(), 1u);
    EXPECT_TRUE(phone.events->messages.empty());
    // The phone's logout does not end the tablet's session.
    logout(phone);
    // After the takeover the phone no longer owns the session, so its logout leaves alice online
    // at the service.
    EXPECT_TRUE(service->isOnline("alice"));
}

TEST_F(ImAccountTest, CorruptStoreIsMovedAsideAndTheClientStartsEmpty)
{
    auto alice = online("alice");
    auto bob = online("bob");
    sendText(alice, "bob", "before");
    settle();
    parties.clear();
    // Both the party list and the local copy let go of bob's client before its store file is
    // overwritten.
    bob.client.reset();

    std::string storePath = folderOf("bob") + "/bob/im.sqlite";
    ASSERT_TRUE(std::filesystem::exists(storePath));
    // The SQLite write-ahead log and shared-memory files are removed so nothing of the old
    // database remains beside the overwritten file.
    std::filesystem::remove(storePath + "-wal");
    std::filesystem::remove(storePath + "-shm");
    {
        std::ofstream out(storePath, std::ios::binary | std::ios::trunc);
        out << std::string(8192, '\x5a');
    }
    std::vector<std::string> lines;
    // setLogSink returns the sink it replaces, which is put back right after the login so the
    // capture covers only that call.
    auto previous = setLogSink([&](const std::string& line) { lines.push_back(line); });
    auto again = device("bob");
    auto error = login(again);
    setLogSink(previous);

    // The unreadable store does not fail the login: it is renamed with a ".corrupt-1" suffix, the
    // problem is logged and reported, and an empty store takes its place.
    EXPECT_FALSE(error);
    EXPECT_THAT(again->storeProblem(), HasSubstr("im.sqlite.corrupt-1"));
    EXPECT_TRUE(std::filesystem::exists(storePath + ".corrupt-1"));
    bool logged = false;
    for (auto& line : lines) {
        logged = logged || line.find("could not be read") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    EXPECT_TRUE(again->allImConversations().empty());
    // The new store works.
    sendText(alice, "bob", "after");
    settle();
    EXPECT_EQ(again->openImConversation("alice", ImConversationTypeChat)->imUnreadCount(), 1);
}

// The lists the client keeps in its store, edited by hand or written by
// another program: a member of another type (or a number no int holds) reads
// as absent, and the rest of each entry is read.
TEST_F(ImAccountTest, StoredListMembersOfAnotherTypeReadAsAbsent)
{
    auto bob = online("bob");
    {
        ImStore store;
        ASSERT_TRUE(store.open(folderOf("bob") + "/bob/im.sqlite"));
        ASSERT_TRUE(store.setValue("groups", R"([
            {"id":"g1","subject":7,"description":["x"],"owner":{"n":1},"count":"3","maxUsers":1e300,
             "style":"2","push":"no","blocked":1},
            {"id":"g2","subject":"读书会","owner":"bob","count":4294967299,"maxUsers":50,"style":3,"push":false}])"));
        ASSERT_TRUE(store.setValue("buddies", R"([{"name":"carol","state":"2","pending":"yes"},
            {"name":"dave","state":2.5,"pending":true}])"));
    }
    bob.client->loadImLocalStore();

    const auto groups = bob.client->myImGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->groupId(), "g1");
    EXPECT_EQ(groups[0]->groupSubject(), "");
    // maxUsers 1e300 fits no int, so it reads as absent and the setting keeps 200.
    EXPECT_EQ(groups[0]->groupSetting().maxUsersCount, 200);
    // The style given as the string "2" reads as absent, like push "no" and blocked 1 below, which
    // keep their defaults.
    EXPECT_EQ(groups[0]->groupSetting().groupStyle, ImGroupStylePrivateMemberCanInvite);
    EXPECT_TRUE(groups[0]->isPushNotificationEnabled());
    EXPECT_FALSE(groups[0]->isBlocked());
    EXPECT_EQ(groups[0]->fields().occupantsCount, 0);
    EXPECT_EQ(groups[1]->groupSubject(), "读书会");
    // 4294967299 is above the int range, so it reads as absent and the count stays 0.
    EXPECT_EQ(groups[1]->fields().occupantsCount, 0) << "a count no int holds";
    EXPECT_EQ(groups[1]->groupSetting().maxUsersCount, 50);
    EXPECT_EQ(groups[1]->groupSetting().groupStyle, ImGroupStylePublicOpenJoin);
    EXPECT_FALSE(groups[1]->isPushNotificationEnabled());

    const auto buddies = bob.client->imBuddies();
    ASSERT_EQ(buddies.size(), 2u);
    EXPECT_EQ(buddies[0]->username, "carol");
    // A state given as a string ("2") or as a fraction (2.5) reads as absent, while dave's boolean
    // pending flag is still read.
    EXPECT_EQ(buddies[0]->followState, ImFollowStateNotFollowed);
    EXPECT_FALSE(buddies[0]->isPendingApproval);
    EXPECT_EQ(buddies[1]->followState, ImFollowStateNotFollowed);
    EXPECT_TRUE(buddies[1]->isPendingApproval);
}

TEST_F(ImAccountTest, PushOptionsNicknameAndDeviceToken)
{
    auto alice = online("alice");
    EXPECT_EQ(alice->imPushOptions().displayStyle, 0);
    auto options = alice->imPushOptions();
    options.displayStyle = 1;
    // Starting from a present error lets the check below show that the callback ran and reported
    // success.
    ImErrorOpt result = ImError{};
    alice->updateImPushOptions(options, [&](const ImPushOptions&, const ImErrorOpt& e) { result = e; });
    settle();
    EXPECT_FALSE(result);
    alice->setPushNickname("Alice");
    EXPECT_EQ(alice->pushNickname(), "Alice");

    logout(alice);
    ASSERT_FALSE(login(alice));
    // The display style and the nickname survive a logout and a new login.
    EXPECT_EQ(alice->imPushOptions().displayStyle, 1);
    EXPECT_EQ(alice->pushNickname(), "Alice");

    alice.events->clear();
    alice->forwardImDeviceToken("token");
    alice->forwardImDeviceToken("", ImError{ImErrorGeneral, "no token"});
    settle();
    // The token without an error binds, and the call that carries an error reports that error's
    // code.
    EXPECT_THAT(alice.events->events, ElementsAre("deviceBound:ok", "deviceBound:1"));
}

TEST_F(ImAccountTest, CallsWithoutALoginAnswerAnError)
{
    auto nobody = device("nobody");
    // Without a login, each call answers ImErrorNotLoggedIn instead of reaching the service.
    EXPECT_EQ(nobody->sendImBuddyRequest("bob", "hi")->code, ImErrorNotLoggedIn);
    ImErrorOpt error;
    nobody->addImGroupMembers({"bob"}, "g", "", &error);
    EXPECT_EQ(error->code, ImErrorNotLoggedIn);
    auto sent = sendText(nobody, "bob", "hello?");
    settle();
    EXPECT_EQ(sent->deliveryState, ImDeliveryStateFailed);
    // The send fails locally and the recorder gets a sent event with the error code and the failed
    // state.
    EXPECT_TRUE(nobody.events->saw("sent:1002:state3"));
    EXPECT_FALSE(nobody->insertLocalImMessage(sent));
}

TEST_F(ImAccountTest, DemoPartnerAnswersAndAcceptsFriends)
{
    // Runs a partner account "demo" on the same service, with its own folder, that accepts buddy
    // requests and replies to messages.
    auto partner = ImDemoPartner::start(service, "demo", "demo", folderOf("demo"));
    auto alice = online("alice");
    settle();
    EXPECT_FALSE(alice->sendImBuddyRequest("demo", "hi"));
    auto sent = sendText(alice, "demo", "你好");
    settle();
    EXPECT_TRUE(alice.events->saw("buddyAccepted:demo"));
    EXPECT_TRUE(sent->isReadAcked);
    // The reply is delayed, so the fixture's clock is moved on by a second before settling.
    advance(1.0);
    settle();
    ASSERT_EQ(alice.events->messages.size(), 1u);
    EXPECT_EQ(bodyText(alice.events->messages[0]), "收到：你好");
    // The partner is released before the fixture's parties and service.
    partner.reset();
}

TEST_F(ImAccountTest, RobotsComeFromTheService)
{
    // Robots are defined at the service, and a client lists them after logging in.
    service->addRobot("helper", "小助手");
    auto alice = online("alice");
    auto robots = alice->imRobots();
    ASSERT_EQ(robots.size(), 1u);
    EXPECT_EQ(robots[0]->nickname, "小助手");
}

}  // namespace
}  // namespace im_test

namespace im_test {
namespace {

TEST_F(ImAccountTest, TheSharedClientCanBeRenewedBetweenRuns)
{
    ImService::setShared(service);
    // Clearing the shared client makes the next shared() build a new one bound to the shared
    // service set just above.
    ImClient::setShared(nullptr);
    auto& client = ImClient::shared();
    EXPECT_EQ(&client, &ImClient::shared());
    EXPECT_EQ(client.service(), service);
    client.loginImAccount("app-user", "pw");
    settle();
    EXPECT_EQ(client.currentImAccountName(), "app-user");
    // The shared client keeps its store under the sandbox's documents folder, in
    // ImClient/<account>.
    EXPECT_TRUE(std::filesystem::exists(platform::Sandbox::documents() + "/ImClient/app-user/im.sqlite"));

    ImClient::setShared(nullptr);
    ImService::setShared(nullptr);
    // Replacing the shared client and service with null leaves app-user no longer online at the
    // service.
    EXPECT_FALSE(service->isOnline("app-user"));
}

class ImLogoffTest : public ImTest {};

TEST_F(ImLogoffTest, AFailedLogoffKeepsTheSessionOnceThenTheNextOneWorks)
{
    auto alice = online("alice");
    // Only the next logoff fails: the first attempt answers error "1" and keeps the session, and
    // the second succeeds.
    service->failNextLogoff("alice");
    std::vector<std::string> results;
    auto logoff = [&] {
        alice->logoutImAccount(true, [&](const ImErrorOpt& e) { results.push_back(errorText(e)); });
        settle();
    };
    logoff();
    EXPECT_TRUE(alice->isLoggedIn());
    EXPECT_TRUE(service->isOnline("alice"));
    EXPECT_EQ(alice->currentImAccountName(), "alice");

    logoff();
    EXPECT_FALSE(alice->isLoggedIn());
    EXPECT_FALSE(service->isOnline("alice"));
    EXPECT_EQ(results, (std::vector<std::string>{"1", "ok"}));
}

TEST_F(ImLogoffTest, ServiceRecordsEveryPushOptionsUpdateButNotTheNickname)
{
    auto alice = online("alice");
    auto bob = online("bob");
    alice->setPushNickname("Alice");
    for (int style : {1, 0, 0}) {
        auto options = alice->imPushOptions();
        options.displayStyle = style;
        // The styles 1, 0 and 0 are each sent, the repeated 0 included, and all three are recorded
        // in order.
        alice->updateImPushOptions(options);
    }
    settle();
    std::vector<int> styles;
    for (const auto& options : service->pushOptionsUpdates("alice")) {
        styles.push_back(options.displayStyle);
        EXPECT_EQ(options.nickname, "Alice");
    }
    // Exactly three entries are recorded, so setPushNickname added none, though each update
    // carries the nickname it set.
    EXPECT_EQ(styles, (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(service->pushOptionsUpdates("bob").empty());
    EXPECT_TRUE(service->pushOptionsUpdates("nobody").empty());
}

}  // namespace
}  // namespace im_test
