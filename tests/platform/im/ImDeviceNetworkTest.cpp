#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/DeviceNetwork.h"
#include "tests/platform/im/ImTestSupport.h"

namespace im_test {
namespace {

using ::testing::ElementsAre;

// The error of a completion's arguments: the last one.
template <class... A>
ImErrorOpt lastOf(const A&... args)
{
    return std::get<sizeof...(A) - 1>(std::tie(args...));
}

// The device's own client ("me") beside another phone's ("bob"), both
// logged in on one service; the device's network switched as the reachability
// monitor switches it.
class ImDeviceNetworkTest : public ImTest {
protected:
    void SetUp() override
    {
        ImTest::SetUp();
        me = online("me");
        me->useDeviceNetwork(true);
        bob = online("bob");
    }
    void TearDown() override
    {
        DeviceNetwork::setAvailable(true);
        ImTest::TearDown();
    }
    void network(bool available)
    {
        DeviceNetwork::setAvailable(available);
        settle();
    }
    // Starts an operation with a completion and answers the error it was given.
    template <class Start>
    ImErrorOpt answered(Start start)
    {
        bool done = false;
        ImErrorOpt error;
        start([&](const auto&... args) {
            error = lastOf(args...);
            done = true;
        });
        settle();
        EXPECT_TRUE(done);
        return error;
    }
    static ImGroupSetting style(ImGroupStyle style) { return ImGroupSetting{200, style}; }

    Party me;
    Party bob;
};

// Every call that needs the service fails at once while the device has no
// network, with the phone's words for it, and changes nothing on the service
// (it records no write) nor tells anyone; back online, nothing of it is sent
// after all, and the groups and friends are as they were.
TEST_F(ImDeviceNetworkTest, EveryCallThatNeedsTheServiceFailsWhileTheDeviceIsOffline)
{
    const std::string bobsGroup =
        service->createGroupAs("bob", "walkers", {"me"}, style(ImGroupStylePrivateMemberCanInvite));
    const std::string myGroup =
        service->createGroupAs("me", "readers", {"bob"}, style(ImGroupStylePrivateMemberCanInvite));
    const std::string openGroup = service->createGroupAs("bob", "open", {}, style(ImGroupStylePublicOpenJoin));
    const std::string askedGroup =
        service->createGroupAs("bob", "asked", {}, style(ImGroupStylePublicJoinNeedApproval));
    ASSERT_FALSE(service->createChatRoom("lobby", "the lobby"));
    service->sendBuddyRequestAs("bob", "me", "hello");
    bob->sendImMessage(makeImMessage("me", {makeImFileBody(writeFile("notes.txt", "notes"), "notes.txt")}));
    settle();
    ASSERT_EQ(me.events->messages.size(), 1u);
    const ImMessagePtr received = me.events->messages[0];

    network(false);
    me.events->clear();
    bob.events->clear();
    const std::size_t writes = service->recordedWrites();
    auto message = [](const std::string& to, ImConversationType type) {
        auto made = makeImMessage(to, {makeImTextBody("while offline")});
        made->messageType = type;
        return made;
    };
    const struct {
        const char* call;
        std::function<ImErrorOpt()> run;
    } calls[] = {
        {"a one-to-one message",
         [&] { return answered([&](auto done) { me->sendImMessage(message("bob", ImConversationTypeChat), done); }); }},
        {"a group message",
         [&] {
             return answered(
                 [&](auto done) { me->sendImMessage(message(bobsGroup, ImConversationTypeGroupChat), done); });
         }},
        {"a download", [&] { return answered([&](auto done) { me->fetchImAttachment(received, done); }); }},
        {"a friend request", [&] { return me->sendImBuddyRequest("carol", "hi"); }},
        {"accepting a friend request", [&] { return me->acceptImBuddyRequest("bob"); }},
        {"refusing a friend request", [&] { return me->rejectImBuddyRequest("bob", "no"); }},
        {"the friends", [&] { return answered([&](auto done) { me->refreshImBuddies(done); }); }},
        {"the blacklist", [&] { return answered([&](auto done) { me->fetchImBlockedList(done); }); }},
        {"blocking", [&] { return answered([&](auto done) { me->blockImBuddy("bob", 0, done); }); }},
        {"my groups", [&] { return answered([&](auto done) { me->refreshMyImGroups(done); }); }},
        {"a group's details",
         [&] { return answered([&](auto done) { me->fetchImGroupInfo(bobsGroup, true, done); }); }},
        {"creating a group",
         [&] {
             return answered([&](auto done) {
                 me->createImGroup("new", "", {"bob"}, "join us", style(ImGroupStylePrivateMemberCanInvite), done);
             });
         }},
        {"renaming a group",
         [&] { return answered([&](auto done) { me->changeImGroupSubject("renamed", myGroup, done); }); }},
        {"inviting to a group",
         [&] {
             ImErrorOpt error;
             me->addImGroupMembers({"carol"}, myGroup, "join us", &error);
             return error;
         }},
        {"a group's push setting",
         [&] { return answered([&](auto done) { me->muteImGroupPush(bobsGroup, true, done); }); }},
        {"a group's bans", [&] { return answered([&](auto done) { me->fetchImGroupBans(myGroup, done); }); }},
        {"leaving a group", [&] { return answered([&](auto done) { me->leaveImGroup(bobsGroup, done); }); }},
        {"dissolving a group", [&] { return answered([&](auto done) { me->destroyImGroup(myGroup, done); }); }},
        {"the public groups", [&] { return answered([&](auto done) { me->fetchPublicImGroups("", 20, done); }); }},
        {"a public group by id",
         [&] { return answered([&](auto done) { me->searchPublicImGroup(openGroup, done); }); }},
        {"joining a public group",
         [&] { return answered([&](auto done) { me->joinPublicImGroup(openGroup, done); }); }},
        {"applying to a group",
         [&] { return answered([&](auto done) { me->applyToJoinImGroup(askedGroup, "asked", "me please", done); }); }},
        {"a chat room", [&] { return answered([&](auto done) { me->joinImChatRoom("lobby", done); }); }},
        {"the push options",
         [&] { return answered([&](auto done) {
                   me->updateImPushOptions(ImPushOptions{"me", 1}, done);
               }); }},
        {"logging off", [&] { return answered([&](auto done) { me->logoutImAccount(false, done); }); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        const ImErrorOpt error = c.run();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, ImErrorNotConnected);
        EXPECT_EQ(error->description, DeviceNetwork::offlineDescription());
        EXPECT_EQ(service->recordedWrites(), writes) << "the service changed";
        EXPECT_TRUE(bob.events->events.empty());
    }
    EXPECT_TRUE(me->isLoggedIn());
    EXPECT_EQ(static_cast<ImFileBody&>(*received->firstBody()).attachmentDownloadStatus, ImAttachmentFailed);
    EXPECT_EQ(me.events->only("attachment"), std::vector<std::string>{"attachment:1003"});

    network(true);
    EXPECT_TRUE(bob.events->messages.empty()) << "a failed message went after all";
    EXPECT_EQ(service->offlineMessageCount("bob"), 0u);
    EXPECT_EQ(service->offlineMessageCount("carol"), 0u);
    EXPECT_EQ(answered([&](auto done) { me->refreshMyImGroups(done); }), std::nullopt);
    EXPECT_EQ(me->myImGroups().size(), 2u);
    EXPECT_TRUE(me->fetchImBlockedNames().empty());
}

// Going offline cuts the device's client off (its listeners hear it, the
// other phone hears nothing): what others send meanwhile, one-to-one, in a
// group or as a friend request, waits on the service, and arrives through the
// offline-message callbacks once the connection is back, after it is told.
TEST_F(ImDeviceNetworkTest, WhatOthersSendWhileTheDeviceIsOfflineArrivesWhenItIsBack)
{
    const std::string group =
        service->createGroupAs("bob", "walkers", {"me"}, style(ImGroupStylePrivateMemberCanInvite));
    settle();
    me.events->clear();
    bob.events->clear();

    network(false);
    EXPECT_EQ(me->connectionState(), ImConnectionDisconnected);
    EXPECT_THAT(me.events->events, ElementsAre("connection:1"));
    EXPECT_FALSE(service->isOnline("me"));
    EXPECT_EQ(bob->connectionState(), ImConnectionConnected);
    EXPECT_TRUE(service->isOnline("bob"));

    auto direct = sendText(bob, "me", "while you were away");
    auto toGroup = sendText(bob, group, "to the walkers", ImConversationTypeGroupChat);
    EXPECT_FALSE(bob->sendImBuddyRequest("me", "be friends"));
    settle();
    EXPECT_EQ(direct->deliveryState, ImDeliveryStateDelivered) << "the service took it";
    EXPECT_EQ(toGroup->deliveryState, ImDeliveryStateDelivered);
    EXPECT_THAT(me.events->events, ElementsAre("connection:1"));
    EXPECT_EQ(service->offlineMessageCount("me"), 2u);

    network(true);
    EXPECT_EQ(me->connectionState(), ImConnectionConnected);
    EXPECT_TRUE(service->isOnline("me"));
    EXPECT_THAT(me.events->only("connection"), ElementsAre("connection:1", "connection:0"));
    EXPECT_THAT(me.events->only("offline"), ElementsAre("offlineStarting", "offlineReceived:2", "offlineDone:2"));
    EXPECT_EQ(me.events->events.at(1), "connection:0") << "told of the connection before what waited";
    EXPECT_TRUE(me.events->saw("buddyRequest:bob:be friends"));
    ASSERT_EQ(me.events->messages.size(), 2u);
    EXPECT_EQ(bodyText(me.events->messages[0]), "while you were away");
    EXPECT_EQ(bodyText(me.events->messages[1]), "to the walkers");
    EXPECT_EQ(service->offlineMessageCount("me"), 0u);
    EXPECT_TRUE(bob.events->only("connection").empty());
}

// A message that failed offline goes again, once, when resent online: the
// other side receives it once, and acknowledges it once; a read receipt
// that could not leave offline leaves nothing acknowledged, and goes once
// when the message shows again online.
TEST_F(ImDeviceNetworkTest, AMessageThatFailedOfflineGoesOnceWhenResentOnline)
{
    auto hello = sendText(bob, "me", "hello");
    settle();
    ASSERT_EQ(me.events->messages.size(), 1u);
    const ImMessagePtr received = me.events->messages[0];

    network(false);
    auto lost = sendText(me, "bob", "sent offline");
    settle();
    EXPECT_EQ(lost->deliveryState, ImDeliveryStateFailed);
    EXPECT_THAT(me.events->only("sent"), ElementsAre("sent:1003:state3"));
    EXPECT_THAT(me.events->only("delivery"), ElementsAre("delivery:1003:bob"));
    EXPECT_FALSE(me->sendImReadReceipt(received));
    EXPECT_FALSE(received->isReadAcked);
    me->resendImMessage(lost);
    settle();
    EXPECT_EQ(lost->deliveryState, ImDeliveryStateFailed) << "resent while still offline";

    network(true);
    EXPECT_TRUE(bob.events->messages.empty());
    EXPECT_TRUE(bob.events->only("receipt").empty());
    me->resendImMessage(lost);
    EXPECT_TRUE(me->sendImReadReceipt(received));
    settle();
    EXPECT_EQ(lost->deliveryState, ImDeliveryStateDelivered);
    ASSERT_EQ(bob.events->messages.size(), 1u);
    EXPECT_EQ(bob.events->messages[0]->messageId, lost->messageId);
    EXPECT_EQ(bodyText(bob.events->messages[0]), "sent offline");
    EXPECT_THAT(bob.events->only("receipt"), ElementsAre("receipt:" + hello->messageId));

    network(false);
    network(true);
    EXPECT_EQ(bob.events->messages.size(), 1u) << "nothing went twice";
}

// Which clients follow the device's network: the process-wide one; one that
// begins to follow it while it is away is cut off at once, and one that
// stops (another phone) has its connection back. A login offline fails and
// makes no account.
TEST_F(ImDeviceNetworkTest, TheProcessWideClientIsTheDevicesAndALoginOfflineFails)
{
    ImClient::setShared(bob.client);
    EXPECT_TRUE(bob->usesDeviceNetwork());
    ImClient::setShared(me.client);
    EXPECT_TRUE(me->usesDeviceNetwork());
    EXPECT_FALSE(bob->usesDeviceNetwork());
    ImClient::setShared(nullptr);
    EXPECT_FALSE(me->usesDeviceNetwork());
    me->useDeviceNetwork(true);

    network(false);
    bob.events->clear();
    bob->useDeviceNetwork(true);
    settle();
    EXPECT_EQ(bob->connectionState(), ImConnectionDisconnected);
    EXPECT_FALSE(service->isOnline("bob"));
    bob->useDeviceNetwork(false);
    settle();
    EXPECT_EQ(bob->connectionState(), ImConnectionConnected);
    EXPECT_THAT(bob.events->only("connection"), ElementsAre("connection:1", "connection:0"));

    auto dora = device("dora");
    dora->useDeviceNetwork(true);
    const ImErrorOpt refused = login(dora);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, ImErrorNotConnected);
    EXPECT_FALSE(dora->isLoggedIn());
    EXPECT_FALSE(service->hasAccount("dora"));
    network(true);
    EXPECT_FALSE(login(dora));
}

// alice's phone as the next launch finds it: her client logged in before
// on this device folder, with the automatic login on, then ended (as the
// process that ran it); a new client there follows the device's network.
class ImStartedOfflineTest : public ImDeviceNetworkTest {
protected:
    void loggedInBefore()
    {
        auto first = device("alice");
        ASSERT_FALSE(login(first));
        first->setAutoLoginEnabled(true);
        end(first);
    }
    Party relaunch()
    {
        Party next = device("alice");
        next->useDeviceNetwork(true);
        next->forwardImAppEvent(ImAppEvent::DidFinishLaunching);
        settle();
        return next;
    }
    // The client goes, as when its process ends.
    void end(Party& party)
    {
        parties.erase(std::remove_if(parties.begin(), parties.end(),
                                     [&](const Party& p) { return p.client == party.client; }),
                      parties.end());
        party.client.reset();
        settle();
    }
};

// Launched without a network, the automatic login opens the account on the
// device at once: the "starting" callback without an error, then the
// connection told as cut off; the conversations with their unread counts
// and the groups are there, what she sends fails and is kept with its
// failed state (in the next run too), and what others send waits. When the
// network comes the client logs in by itself: the automatic login's finish
// without an error, the connection told, what waited arrives once; the
// failed message goes once from a resend.
TEST_F(ImStartedOfflineTest, TheAutomaticLoginWithoutANetworkOpensTheAccountAndConnectsWhenItComes)
{
    loggedInBefore();
    const std::string group =
        service->createGroupAs("bob", "walkers", {"alice"}, style(ImGroupStylePrivateMemberCanInvite));
    sendText(bob, "alice", "one");
    sendText(bob, "alice", "two");
    settle();

    network(false);
    Party alice = relaunch();
    EXPECT_THAT(alice.events->events, ElementsAre("autoLoginStarting:alice:ok", "connection:1"));
    EXPECT_EQ(alice->currentImAccountName(), "alice");
    EXPECT_EQ(alice->connectionState(), ImConnectionDisconnected);
    EXPECT_FALSE(service->isOnline("alice"));
    // The messages that came in the earlier run's absence are not here yet; the ones it kept are.
    EXPECT_EQ(service->offlineMessageCount("alice"), 2u);

    auto lost = sendText(alice, "bob", "from the plane");
    sendText(bob, "alice", "three");
    settle();
    EXPECT_EQ(lost->deliveryState, ImDeliveryStateFailed);
    ASSERT_EQ(alice.events->only("sent").size(), 1u);
    EXPECT_EQ(alice.events->only("sent").front(), "sent:" + std::to_string(ImErrorNotConnected) + ":state3");
    EXPECT_TRUE(bob.events->messages.empty());
    EXPECT_EQ(service->offlineMessageCount("alice"), 3u);

    // The next run, still offline: the message is kept, failed.
    end(alice);
    alice = relaunch();
    auto kept = alice->openImConversation("bob", ImConversationTypeChat)->loadEarlierImMessages(INT64_MAX, 10);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->messageId, lost->messageId);
    EXPECT_EQ(kept[0]->deliveryState, ImDeliveryStateFailed);
    alice.events->clear();

    network(true);
    EXPECT_THAT(alice.events->only("autoLogin"), ElementsAre("autoLoginFinished:ok"));
    EXPECT_THAT(alice.events->only("connection"), ElementsAre("connection:0"));
    EXPECT_THAT(alice.events->only("offline"), ElementsAre("offlineStarting", "offlineReceived:3", "offlineDone:3"));
    EXPECT_TRUE(service->isOnline("alice"));
    EXPECT_EQ(alice->connectionState(), ImConnectionConnected);
    EXPECT_EQ(alice->openImConversation("bob", ImConversationTypeChat)->imUnreadCount(), 3);
    EXPECT_TRUE(bob.events->messages.empty()) << "the failed message went by itself";
    EXPECT_EQ(answered([&](auto done) { alice->refreshMyImGroups(done); }), std::nullopt);
    ASSERT_EQ(alice->myImGroups().size(), 1u);
    EXPECT_EQ(alice->myImGroups().front()->groupId(), group);

    alice->resendImMessage(kept[0]);
    settle();
    EXPECT_EQ(kept[0]->deliveryState, ImDeliveryStateDelivered);
    ASSERT_EQ(bob.events->messages.size(), 1u);
    EXPECT_EQ(bodyText(bob.events->messages[0]), "from the plane");
    network(false);
    network(true);
    EXPECT_EQ(bob.events->messages.size(), 1u) << "nothing went twice";
}

// What an earlier run kept shows from the store while the automatic login
// waits for a network: the conversation with its unread count and the groups.
TEST_F(ImStartedOfflineTest, WhatTheEarlierRunKeptIsThereWhileTheLoginWaits)
{
    auto first = device("alice");
    ASSERT_FALSE(login(first));
    first->setAutoLoginEnabled(true);
    const std::string group =
        service->createGroupAs("bob", "walkers", {"alice"}, style(ImGroupStylePrivateMemberCanInvite));
    sendText(bob, "alice", "one");
    sendText(bob, "alice", "two");
    settle();
    ASSERT_EQ(answered([&](auto done) { first->refreshMyImGroups(done); }), std::nullopt);
    end(first);

    network(false);
    Party alice = relaunch();
    alice->loadImLocalStore();
    ASSERT_EQ(alice->allImConversations().size(), 1u);
    EXPECT_EQ(alice->imUnreadCount(), 2);
    EXPECT_EQ(alice->openImConversation("bob", ImConversationTypeChat)->imUnreadCount(), 2);
    ASSERT_EQ(alice->myImGroups().size(), 1u);
    EXPECT_EQ(alice->myImGroups().front()->groupSubject(), "walkers");
    EXPECT_EQ(alice->myImGroups().front()->groupId(), group);
}

// A refusal by the service still ends the automatic login, whether the
// network was there at the launch or came later: the finish with the
// error, the account closed. The password changed on another phone
// meanwhile (the account removed and made again).
TEST_F(ImStartedOfflineTest, AServiceRefusalEndsTheAutomaticLoginAlsoAfterItWaited)
{
    for (const bool offlineAtLaunch : {false, true}) {
        SCOPED_TRACE(offlineAtLaunch ? "offline at the launch" : "online at the launch");
        service->removeAccount("alice");
        loggedInBefore();
        service->removeAccount("alice");
        ASSERT_FALSE(service->registerAccount("alice", "changed"));

        network(!offlineAtLaunch);
        Party alice = relaunch();
        network(true);
        const std::string refused = "autoLoginFinished:" + std::to_string(ImErrorInvalidPassword);
        EXPECT_THAT(alice.events->only("autoLogin"), ElementsAre("autoLoginStarting:alice:ok", refused));
        EXPECT_FALSE(alice->isLoggedIn());
        EXPECT_EQ(alice->currentImAccountName(), "");
        EXPECT_FALSE(service->isOnline("alice"));
        end(alice);
    }
}

// Every error of the chat a member can read is in her words, the client's
// own as the service's.
TEST_F(ImStartedOfflineTest, TheChatsErrorsAreInTheMembersWords)
{
    auto carol = device("carol");
    const struct {
        const char* call;
        std::function<ImErrorOpt()> run;
        std::string description;
    } calls[] = {
        {"blocking, logged out", [&] { return answered([&](auto done) { carol->blockImBuddy("bob", 0, done); }); },
         "尚未登录"},
        {"a wrong password", [&] { return login(device("bob"), "wrong"); }, "用户名或密码错误"},
        {"befriending oneself", [&] { return me->sendImBuddyRequest("me", "hi"); }, "不能添加自己为好友"},
        {"leaving a group one is not in",
         [&] { return answered([&](auto done) { me->leaveImGroup("nowhere", done); }); }, "你不是该群的成员"},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        const ImErrorOpt error = c.run();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description, c.description);
    }
}

}  // namespace
}  // namespace im_test
