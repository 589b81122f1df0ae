#pragma once

#include "platform/im/ImClient.h"
#include "tests/platform/im/ImTestSupport.h"

namespace chat_test {

using namespace platform;
using im_test::Party;

// Two clients, alice and bob, on one in-process service. The chat code reaches
// the process-wide client: as() makes one party's client that one.
class ChatImTest : public im_test::ImTest {
protected:
    void SetUp() override
    {
        ImTest::SetUp();
        alice = online("alice");
        bob = online("bob");
        as(alice);
    }
    void TearDown() override
    {
        ImClient::setShared(nullptr);
        ImTest::TearDown();
    }
    void as(const Party& party) { ImClient::setShared(party.client); }

    // The message bob got last.
    ImMessagePtr lastReceived(const Party& party)
    {
        return party.events->messages.empty() ? nullptr : party.events->messages.back();
    }

    Party alice;
    Party bob;
};

}  // namespace chat_test
