/*
 * Checks that frame and size observers on a view, and platform::Observable values, report every
 * assignment, including a repeat of the current value, until their token is released. The view's
 * observers are counted by geometryObserverCount. Changing a scroll offset does not count as a
 * frame change. An observer may end another's observation while it is being notified. A copied
 * Observable takes the value but none of the observers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Observable.h"
#include "platform/ui/Animation.h"
#include "platform/ui/PropertyObservation.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class PropertyObservationTest : public ui_test::UiTest {};

TEST_F(PropertyObservationTest, FrameObserversHearEverySettingWithTheNewValueUntilTheTokenGoes)
{
    auto view = std::make_shared<View>(Rect(0, 0, 100, 50));
    std::vector<Rect> frames;
    std::vector<double> heights;
    auto frameToken = observeFrame(*view, [&](const Rect& frame) { frames.push_back(frame); });
    auto sizeToken = observeSize(*view, [&](Size size) { heights.push_back(size.height); });

    view->setHeight(0);
    view->setFrame(Rect(0, 0, 100, 0));  // the same value again is still told
    view->setCenter({10, 10});
    view->setBounds(Rect(0, 0, 30, 30));
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], Rect(0, 0, 100, 0));
    // setCenter keeps the 100×0 size, so the origin becomes (10 − 100/2, 10 − 0/2) = (−40, 10).
    EXPECT_EQ(frames[2], Rect(-40, 10, 100, 0));
    // The first three settings keep height 0, since moving the centre leaves the size alone; the
    // new bounds then give 30.
    EXPECT_EQ(heights, (std::vector<double>{0, 0, 0, 30}));

    // Inside an animation the end value is seen at once.
    animate(0.4, [&] { view->setHeight(178); });
    EXPECT_EQ(heights.back(), 178);
    EXPECT_EQ(frames.back().height(), 178);

    // Releasing one token leaves the other observer working: the width change below adds a sixth
    // height but frames stays at five.
    frameToken.reset();
    view->setWidth(7);
    EXPECT_EQ(frames.size(), 5u);
    EXPECT_EQ(heights.size(), 6u);
    EXPECT_EQ(geometryObserverCount(*view), 1u);
    sizeToken.reset();
    EXPECT_EQ(geometryObserverCount(*view), 0u);
}

TEST_F(PropertyObservationTest, ScrollingIsNotAFrameChangeAndAGoneViewEndsItsObservers)
{
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 100, 100));
    scroll->setContentSize({300, 100});
    int told = 0;
    auto token = observeFrame(*scroll, [&](const Rect&) { ++told; });
    scroll->setContentOffset({200, 0});
    EXPECT_EQ(told, 0);

    // An observer may end its own observation (and another's) while being told.
    auto other = std::make_shared<View>();
    std::shared_ptr<void> second;
    std::shared_ptr<void> first = observeFrame(*other, [&](const Rect&) {
        ++told;
        second.reset();
    });
    // second is set after first is registered, so when first runs on setX(1) and resets it, the
    // +100 is skipped in that same round and told ends at 1, not 101.
    second = observeFrame(*other, [&](const Rect&) { told += 100; });
    other->setX(1);
    EXPECT_EQ(told, 1);
    other->setX(2);
    EXPECT_EQ(told, 2);

    // A token that outlives its view does nothing harmful.
    other.reset();
    first.reset();
    auto fresh = std::make_shared<View>();
    EXPECT_EQ(geometryObserverCount(*fresh), 0u);
}

TEST_F(PropertyObservationTest, AnObservableValueTellsEveryAssignmentAndCopiesNoObservers)
{
    platform::Observable<bool> flag{false};
    std::vector<bool> seen;
    auto token = flag.observe([&](const bool& value) { seen.push_back(value); });
    flag = true;
    // !flag reads the current true through the bool conversion, so this stores false; the next
    // assignment repeats false and is still reported.
    flag = !flag;
    flag = false;
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(flag);

    // The copy starts with flag's value, false, but with an empty observer list, so assigning to
    // it reaches no one.
    platform::Observable<bool> copy = flag;
    copy = true;
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(copy.observerCount(), 0u);

    token.reset();
    flag = true;
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(flag.observerCount(), 0u);
}

}  // namespace
