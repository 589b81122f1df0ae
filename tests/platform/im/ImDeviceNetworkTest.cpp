#include <gmock/gmock.h>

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

}  // namespace
}  // namespace im_test
