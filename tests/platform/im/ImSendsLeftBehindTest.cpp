#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/DeviceNetwork.h"
#include "tests/platform/im/ImTestSupport.h"

namespace im_test {
namespace {

// Messages still sending when their run ended or their member logged out:
// alice sends to bob, or to a group of bob's she is in, on a connection that
// stalled (held sends).
class ImSendsLeftBehindTest : public ImTest {
protected:
    void SetUp() override
    {
        ImTest::SetUp();
        alice = device("alice");
        ASSERT_FALSE(login(alice));
        alice->setAutoLoginEnabled(true);
        bob = online("bob");
        group = service->createGroupAs("bob", "walkers", {"alice"}, ImGroupSetting{});
        settle();
        alice.events->clear();
    }
    void TearDown() override
    {
        DeviceNetwork::setAvailable(true);
        ImTest::TearDown();
    }
    // The client goes, as when its process ends.
    void end(Party& party)
    {
        parties.erase(
            std::remove_if(parties.begin(), parties.end(), [&](const Party& p) { return p.client == party.client; }),
            parties.end());
        party.client.reset();
        settle();
    }
    ImErrorOpt loginAs(const Party& p, const std::string& name)
    {
        ImErrorOpt result = ImError{-1, "unanswered"};
        p->loginImAccount(name, "secret-" + name, [&](const ImLoginInfo&, const ImErrorOpt& e) { result = e; });
        settle();
        return result;
    }
    // What `party`'s store holds of its conversation with the message's receiver.
    std::vector<ImMessagePtr> stored(const Party& party, const ImMessagePtr& message)
    {
        return party->openImConversation(message->to, message->messageType)->loadEarlierImMessages(INT64_MAX, 20);
    }
    // The messages with this id bob received.
    size_t received(const std::string& id) const
    {
        return std::count_if(bob.events->messages.begin(), bob.events->messages.end(),
                             [&](const ImMessagePtr& m) { return m->messageId == id; });
    }

    Party alice;
    Party bob;
    std::string group;
};

// A message of each kind, to bob or to the group.
struct SentKind {
    const char* name;
    std::function<ImMessagePtr(ImSendsLeftBehindTest&, const Party&, const std::string& group)> send;
};

void PrintTo(const SentKind& kind, std::ostream* out)
{
    *out << kind.name;
}

ImMessagePtr sendTo(const Party& from, const std::string& to, ImConversationType type, ImMessageBodyPtr body)
{
    auto message = makeImMessage(to, {std::move(body)});
    message->messageType = type;
    return from->sendImMessage(message);
}

const SentKind kSentKinds[] = {
    {"Text",
     [](ImSendsLeftBehindTest&, const Party& from, const std::string&) {
         return sendTo(from, "bob", ImConversationTypeChat, makeImTextBody("周末去湖边吗"));
     }},
    {"Picture",
     [](ImSendsLeftBehindTest&, const Party& from, const std::string&) {
         return sendTo(from, "bob", ImConversationTypeChat,
                       makeImImageBody(ImPicture{{0xFF, 0xD8, 0xFF, 0xD9}, {64, 48}}));
     }},
    {"Voice",
     [](ImSendsLeftBehindTest& test, const Party& from, const std::string&) {
         ImVoiceContent voice;
         voice.displayName = "audio";
         voice.localPath = test.path("v.amr");
         std::ofstream(voice.localPath) << "#!AMR\nvoice";
         voice.duration = 3;
         return sendTo(from, "bob", ImConversationTypeChat, makeImVoiceBody(voice));
     }},
    {"GroupText",
     [](ImSendsLeftBehindTest&, const Party& from, const std::string& group) {
         return sendTo(from, group, ImConversationTypeGroupChat, makeImTextBody("周末去湖边吗"));
     }},
};

// How the next run opens alice's store: a login, the automatic login, the
// automatic login on a device without a network.
enum class Opening { Login, AutomaticLogin, AutomaticLoginOffline };

std::string nameOf(Opening opening)
{
    switch (opening) {
        case Opening::Login:
            return "Login";
        case Opening::AutomaticLogin:
            return "AutomaticLogin";
        case Opening::AutomaticLoginOffline:
            return "AutomaticLoginOffline";
    }
    return "?";
}

void PrintTo(Opening opening, std::ostream* out)
{
    *out << nameOf(opening);
}

class ImSentWhenTheRunEndedTest : public ImSendsLeftBehindTest,
                                  public ::testing::WithParamInterface<std::tuple<SentKind, Opening>> {};

// A message still sending when the run ended is failed in the next run
// however the store opens (the sending it was in is gone, so it would spin
// for ever with no mark to send it again); sent again from it, it reaches
// bob once.
TEST_P(ImSentWhenTheRunEndedTest, ShowsFailedInTheNextRunAndGoesOnceWhenSentAgain)
{
    const auto& [kind, opening] = GetParam();
    alice->holdSends(true);
    const auto sent = kind.send(*this, alice, group);
    settle();
    ASSERT_EQ(sent->deliveryState, ImDeliveryStateDelivering);
    const std::string id = sent->messageId;
    end(alice);
    EXPECT_EQ(received(id), 0u);

    auto next = device("alice");
    if (opening == Opening::Login) {
        ASSERT_FALSE(login(next));
    } else {
        if (opening == Opening::AutomaticLoginOffline) {
            next->useDeviceNetwork(true);
            DeviceNetwork::setAvailable(false);
        }
        next->forwardImAppEvent(ImAppEvent::DidFinishLaunching);
        settle();
        ASSERT_EQ(next->currentImAccountName(), "alice");
    }
    auto kept = stored(next, sent);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->messageId, id);
    EXPECT_EQ(kept[0]->deliveryState, ImDeliveryStateFailed);
    next->loadImLocalStore();
    EXPECT_EQ(stored(next, sent)[0]->deliveryState, ImDeliveryStateFailed);

    DeviceNetwork::setAvailable(true);
    settle();
    EXPECT_EQ(received(id), 0u) << "nothing goes without the member's tap";
    next->resendImMessage(kept[0]);
    settle();
    EXPECT_EQ(kept[0]->deliveryState, ImDeliveryStateDelivered);
    EXPECT_EQ(received(id), 1u);
    ASSERT_EQ(stored(next, sent).size(), 1u);
    EXPECT_EQ(stored(next, sent)[0]->deliveryState, ImDeliveryStateDelivered);
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndOpenings, ImSentWhenTheRunEndedTest,
    ::testing::Combine(::testing::ValuesIn(kSentKinds),
                       ::testing::Values(Opening::Login, Opening::AutomaticLogin, Opening::AutomaticLoginOffline)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + nameOf(std::get<1>(info.param)); });

// Sends that end after their member logged out (released while she is
// out, or while another account is logged in on the client) fail as not
// logged in: her next login shows them failed, never sending, and each
// goes once when sent again.
TEST_F(ImSendsLeftBehindTest, SendsThatEndAfterTheLogoutShowFailedAtTheNextLogin)
{
    for (const bool anotherAccountMeanwhile : {false, true}) {
        SCOPED_TRACE(anotherAccountMeanwhile ? "another account meanwhile" : "logged out");
        alice->holdSends(true);
        const auto text = kSentKinds[0].send(*this, alice, group);
        const auto picture = kSentKinds[1].send(*this, alice, group);
        const auto toTheGroup = kSentKinds[3].send(*this, alice, group);
        settle();
        logout(alice);
        if (anotherAccountMeanwhile) {
            ASSERT_FALSE(loginAs(alice, "carol"));
        }
        alice.events->clear();
        alice->holdSends(false);
        settle();
        const std::string notLoggedIn = "sent:" + std::to_string(ImErrorNotLoggedIn) + ":state3";
        EXPECT_THAT(alice.events->only("sent"), ::testing::ElementsAre(notLoggedIn, notLoggedIn, notLoggedIn));
        if (anotherAccountMeanwhile) {
            logout(alice);
        }

        ASSERT_FALSE(login(alice));
        for (const auto& sent : {text, picture, toTheGroup}) {
            EXPECT_EQ(received(sent->messageId), 0u);
            auto kept = stored(alice, sent);
            auto it = std::find_if(kept.begin(), kept.end(),
                                   [&](const ImMessagePtr& m) { return m->messageId == sent->messageId; });
            ASSERT_NE(it, kept.end());
            EXPECT_EQ((*it)->deliveryState, ImDeliveryStateFailed);
            alice->resendImMessage(*it);
            settle();
            EXPECT_EQ((*it)->deliveryState, ImDeliveryStateDelivered);
            EXPECT_EQ(received(sent->messageId), 1u);
        }
    }
}

// A message a send of this client still carries stays sending when the
// store is reloaded, when its conversation is read again, and when its
// member logs out and in again while it waits: released, it goes once,
// its bubble (the object the chat loaded) and the store say delivered.
TEST_F(ImSendsLeftBehindTest, AMessageStillBeingSentIsNotFailedByOpeningTheStore)
{
    alice->holdSends(true);
    const auto sent = kSentKinds[1].send(*this, alice, group);
    settle();
    alice->loadImLocalStore();
    ASSERT_EQ(stored(alice, sent).size(), 1u);
    EXPECT_EQ(stored(alice, sent)[0]->deliveryState, ImDeliveryStateDelivering);

    logout(alice);
    ASSERT_FALSE(login(alice));
    alice->loadImLocalStore();
    auto shown = stored(alice, sent);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->deliveryState, ImDeliveryStateDelivering);
    EXPECT_EQ(shown[0], sent) << "the message the send carries";

    alice->holdSends(false);
    settle();
    EXPECT_EQ(shown[0]->deliveryState, ImDeliveryStateDelivered);
    EXPECT_EQ(received(sent->messageId), 1u);
    end(alice);
    auto next = device("alice");
    ASSERT_FALSE(login(next));
    ASSERT_EQ(stored(next, sent).size(), 1u);
    EXPECT_EQ(stored(next, sent)[0]->deliveryState, ImDeliveryStateDelivered);
    EXPECT_EQ(received(sent->messageId), 1u);
}

}  // namespace
}  // namespace im_test
