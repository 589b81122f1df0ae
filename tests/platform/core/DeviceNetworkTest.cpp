#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/DeviceNetwork.h"

using platform::DeviceNetwork;

namespace {

class DeviceNetworkTest : public ::testing::Test {
protected:
    // The network back for the tests that follow.
    void TearDown() override { DeviceNetwork::setAvailable(true); }
};

// Each change is told once to every observer still held, in the order they
// began, with the state already switched; a switch to the state it has
// tells no one, and a released token ends its observation.
TEST_F(DeviceNetworkTest, ObserversHearEachChangeOnceInTheOrderTheyBegan)
{
    std::vector<std::string> heard;
    auto first = DeviceNetwork::observe([&](bool available) {
        heard.push_back(std::string("first:") + (available ? "on" : "off") +
                        (DeviceNetwork::available() == available ? "" : ":stale"));
    });
    auto second = DeviceNetwork::observe(
        [&](bool available) { heard.push_back(std::string("second:") + (available ? "on" : "off")); });

    DeviceNetwork::setAvailable(true);
    DeviceNetwork::setAvailable(false);
    DeviceNetwork::setAvailable(false);
    EXPECT_FALSE(DeviceNetwork::available());
    first.reset();
    DeviceNetwork::setAvailable(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"first:off", "second:off", "second:on"}));
}

// An observer may end its own observation while it is told: the others are
// still told of the change it heard, and it hears no more.
TEST_F(DeviceNetworkTest, AnObserverMayEndItsObservationWhileTold)
{
    std::vector<std::string> heard;
    std::shared_ptr<void> self;
    self = DeviceNetwork::observe([&](bool available) {
        heard.push_back(available ? "self:on" : "self:off");
        self.reset();
    });
    auto other = DeviceNetwork::observe([&](bool available) { heard.push_back(available ? "other:on" : "other:off"); });
    DeviceNetwork::setAvailable(false);
    DeviceNetwork::setAvailable(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"self:off", "other:off", "other:on"}));
}

// An observer that ends a later one's observation while it is told: the
// later one, released, is not called for that change, nor after it.
TEST_F(DeviceNetworkTest, AnObserverEndedByAnEarlierOneInTheSameRoundIsNotCalled)
{
    std::vector<std::string> heard;
    std::shared_ptr<void> later;
    auto earlier = DeviceNetwork::observe([&](bool available) {
        heard.push_back(available ? "earlier:on" : "earlier:off");
        later.reset();
    });
    later = DeviceNetwork::observe([&](bool available) { heard.push_back(available ? "later:on" : "later:off"); });
    DeviceNetwork::setAvailable(false);
    DeviceNetwork::setAvailable(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"earlier:off", "earlier:on"}));
}

}  // namespace
