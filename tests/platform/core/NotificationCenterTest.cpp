/*
 * Drives a NotificationCenter through posting, observer matching and removal. Observers are
 * registered with an owner pointer and a name, where an empty name matches every post. They run in
 * the order they were added and get the name, a typed object and an optional info JSON. Observers
 * can be removed by owner or by the token addObserver returns. Removal and addition are allowed
 * during delivery, and an observe token ends its observation when destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"

using platform::Json;
using platform::Notification;
using platform::NotificationCenter;

namespace {

TEST(NotificationCenterTest, DeliversNameObjectAndUserInfoToMatchingObservers)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    int owner = 0;
    center.addObserver(&owner, "loginStateChange", [&](const Notification& n) {
        seen.push_back(n.name + (n.objectAs<bool>() ? ":YES" : ":NO"));
    });
    // The empty name makes this observer hear both posts; it was added second, so it runs after
    // the named one.
    center.addObserver(&owner, "", [&](const Notification& n) { seen.push_back("any:" + n.name); });
    center.post("loginStateChange", true);
    auto info = std::make_shared<Json>(Json{{"code", "abc"}});
    center.addObserver(nullptr, "WXLoginSuccess", [&](const Notification& n) {
        seen.push_back(n.info().value("code", std::string()));
        // The posted object is a std::string, so asking for an int falls back to the given 7.
        EXPECT_EQ(n.objectAs<int>(7), 7);  // wrong type gives the fallback
    });
    center.post("WXLoginSuccess", std::string("x"), info);
    EXPECT_EQ(seen, (std::vector<std::string>{"loginStateChange:YES", "any:loginStateChange", "any:WXLoginSuccess",
                                               "abc"}));

    // Removing by owner drops both observers added with &owner; the one with a null owner stays.
    center.removeObserver(&owner);
    seen.clear();
    center.post("loginStateChange", false);
    EXPECT_TRUE(seen.empty());
    // With no info pointer, info() still yields an empty JSON object.
    Notification bare{"x", {}, nullptr};
    EXPECT_TRUE(bare.info().is_object());
}

TEST(NotificationCenterTest, ObserversRemovedOrAddedDuringDeliveryAreHonouredSafely)
{
    NotificationCenter center;
    std::vector<int> calls;
    uint64_t second = 0;
    center.addObserver(nullptr, "n", [&](const Notification&) {
        calls.push_back(1);
        // The observer removed here comes later in the list, so it is skipped on this post.
        center.removeObserver(second);  // removed before its turn: not called
        // Added during delivery, it does not run on this post; it runs on the next one, which adds
        // yet another.
        center.addObserver(nullptr, "n", [&](const Notification&) { calls.push_back(9); });
    });
    second = center.addObserver(nullptr, "n", [&](const Notification&) { calls.push_back(2); });
    uint64_t self = 0;
    self = center.addObserver(nullptr, "n", [&](const Notification&) {
        calls.push_back(3);
        // The third observer removes itself, so it runs once and is gone on the second post.
        center.removeObserver(self);  // removing itself while running
    });
    center.post("n");
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    calls.clear();
    center.post("n");
    // The first observer adds another each time; the one added last post now runs.
    EXPECT_EQ(calls, (std::vector<int>{1, 9}));
}

TEST(NotificationCenterTest, TokensEndTheirObservationWhenDestroyed)
{
    NotificationCenter center;
    int count = 0;
    {
        auto token = center.observe(nullptr, "n", [&](const Notification&) { ++count; });
        center.post("n");
        // Moving the token carries the observation over; the moved-from token ending does not end
        // it.
        auto moved = std::move(token);
        center.post("n");
        EXPECT_EQ(center.observerCount("n"), 1u);
    }
    center.post("n");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(center.observerCount("n"), 0u);
}

}  // namespace
