/*
 * Tests the tap, long press, pan, swipe and pinch recognizers on a plain view under a shown root
 * controller. Gestures come from the UI driver or from raw events, and time passes by advancing
 * the run loop's clock. The cases cover a single tap that waits for a double tap to fail, and a
 * delegate gating a pan. They also cover swipe direction masks, a button keeping its tap from a
 * superview's recognizer, and a recognized gesture cancelling its view's touches.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class GestureTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        auto root = std::make_shared<ViewController>();
        show(root);
        target = std::make_shared<View>(Rect(50, 100, 200, 200));
        root->view()->addSubview(target);
    }

    std::shared_ptr<View> target;
};

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail)
{
    std::vector<std::string> fired;
    auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { fired.push_back("single"); });
    auto dbl = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { fired.push_back("double"); });
    dbl->setNumberOfTapsRequired(2);
    // The single tap is held back until the double tap fails, which happens only after
    // maximumTapInterval passes with no second tap.
    single->requireGestureRecognizerToFail(dbl);
    target->addGestureRecognizer(single);
    target->addGestureRecognizer(dbl);

    driver.tap(*target);
    EXPECT_TRUE(fired.empty());
    // Waiting 0.05 s short of the interval still fires nothing; the next 0.1 s crosses it, so the
    // double tap fails and the single tap fires.
    advance(TapGestureRecognizer::maximumTapInterval - 0.05);
    EXPECT_TRUE(fired.empty());
    advance(0.1);
    EXPECT_EQ(fired, (std::vector<std::string>{"single"}));

    fired.clear();
    // Waiting a full second first keeps the earlier tap from counting toward the double tap.
    advance(1);
    driver.doubleTap(*target);
    advance(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"double"}));
}

TEST_F(GestureTest, TwoSlowTapsAreTwoSingleTaps)
{
    int singles = 0, doubles = 0;
    auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++singles; });
    auto dbl = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++doubles; });
    dbl->setNumberOfTapsRequired(2);
    single->requireGestureRecognizerToFail(dbl);
    target->addGestureRecognizer(single);
    target->addGestureRecognizer(dbl);
    driver.tap(*target);
    // Two singles are expected, so each 0.5 s wait must outlast maximumTapInterval and let the
    // double tap fail in between.
    advance(0.5);
    driver.tap(*target);
    advance(0.5);
    EXPECT_EQ(singles, 2);
    EXPECT_EQ(doubles, 0);
}

TEST_F(GestureTest, LongPressFiresWhenItBeginsNotWhenReleased)
{
    std::vector<GestureState> states;
    auto press = std::make_shared<LongPressGestureRecognizer>(
        [&](GestureRecognizer& g) { states.push_back(g.state()); });
    target->addGestureRecognizer(press);

    // Released too early: nothing.
    driver.longPress(*target, 0.3);
    // A 0.3 s press released early never begins, so the action is never called.
    EXPECT_TRUE(states.empty());

    // Held: Began while the finger is still down, Ended on release.
    auto& loop = platform::RunLoop::main();
    Point p = target->convertPointToView({100, 100}, nullptr);
    Event down;
    // The timestamp comes from the run loop's clock, so advance measures how long the finger has
    // been held.
    down.touches.push_back({TouchPhase::Began, p, p, 1, loop.now(), {}, nullptr});
    window->sendEvent(down);
    advance(0.6);
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began}));
    Event up;
    up.touches.push_back({TouchPhase::Ended, p, p, 1, loop.now(), {}, nullptr});
    window->sendEvent(up);
    // Ended arrives straight from the up event, with no clock advance needed.
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));

    // Moving away before the time is up fails it.
    states.clear();
    // The finger moves 40 points within 0.2 s, before the press would fire, so it fails and even a
    // further second of waiting reports nothing.
    driver.pan(*target, {40, 0}, 0.2);
    advance(1);
    EXPECT_TRUE(states.empty());
}

TEST_F(GestureTest, PanReportsTranslationVelocityAndAsksItsDelegate)
{
    struct Gate : GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer& g) override
        {
            ++asked;
            // Translation is read with a null view, and only rightward movement is allowed; asked
            // counts every consultation.
            return allow && static_cast<PanGestureRecognizer&>(g).translationInView(nullptr).x > 0;
        }
        bool allow = true;
        int asked = 0;
    };
    std::vector<GestureState> states;
    Point lastTranslation, lastVelocity;
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
        auto& p = static_cast<PanGestureRecognizer&>(g);
        states.push_back(g.state());
        lastTranslation = p.translationInView(target.get());
        lastVelocity = p.velocityInView(target.get());
    });
    auto gate = std::make_shared<Gate>();
    pan->setDelegate(gate);
    target->addGestureRecognizer(pan);

    driver.pan(*target, {5, 0});  // below the movement threshold
    EXPECT_TRUE(states.empty());

    driver.pan(*target, {-80, 0});  // refused by the delegate: leftwards
    EXPECT_TRUE(states.empty());
    // A non-zero count shows that the leftward pan reached the delegate before being refused.
    EXPECT_GT(gate->asked, 0);

    // 80 by 40 points over 0.4 s in 8 steps moves 10 by 5 points every 0.05 s.
    driver.pan(*target, {80, 40}, 0.4, 8);
    // Began first and Ended last, with at least one state reported in between.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), GestureState::Began);
    EXPECT_EQ(states.back(), GestureState::Ended);
    EXPECT_NEAR(lastTranslation.x, 80, 1e-9);
    EXPECT_NEAR(lastTranslation.y, 40, 1e-9);
    EXPECT_NEAR(lastVelocity.x, 200, 0.01);  // 10 points per 0.05 s
    // The y velocity is 5 points per 0.05 s, which is 100 points per second.
    EXPECT_NEAR(lastVelocity.y, 100, 0.01);

    states.clear();
    // With allow false, even a rightward pan is refused.
    gate->allow = false;
    driver.pan(*target, {80, 0});
    EXPECT_TRUE(states.empty());
}

TEST_F(GestureTest, SwipeRecognisesOnlyItsDirections)
{
    struct Case {
        unsigned direction;
        SwipeDirection stroke;
        bool fires;
    };
    // Directions combine as a bit mask; a stroke fires only when its bit is in the recognizer's
    // mask.
    const Case cases[] = {
        {SwipeRight, SwipeRight, true},
        {SwipeRight, SwipeLeft, false},
        {SwipeLeft | SwipeRight, SwipeLeft, true},
        {SwipeUp, SwipeDown, false},
        {SwipeDown, SwipeDown, true},
    };
    for (const auto& c : cases) {
        int fired = 0;
        auto swipe = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++fired; });
        swipe->setDirection(c.direction);
        target->addGestureRecognizer(swipe);
        driver.swipe(*target, c.stroke);
        EXPECT_EQ(fired, c.fires ? 1 : 0) << c.direction << " " << c.stroke;
        // The lambda captures the per-case fired counter by reference, so each recognizer is
        // removed before that counter goes out of scope and before later strokes could trigger it.
        target->removeGestureRecognizer(swipe.get());
    }
}

TEST_F(GestureTest, PinchScalesWithTheFingers)
{
    double scale = 0;
    auto pinch = std::make_shared<PinchGestureRecognizer>(
        [&](GestureRecognizer& g) { scale = static_cast<PinchGestureRecognizer&>(g).scale(); });
    target->addGestureRecognizer(pinch);
    driver.pinch(*target, 2.0);
    EXPECT_NEAR(scale, 2.0, 1e-9);
    EXPECT_EQ(pinch->state(), GestureState::Ended);
    // The second pinch starts its scale afresh and reports 0.5, not 2 × 0.5.
    driver.pinch(*target, 0.5);
    EXPECT_NEAR(scale, 0.5, 1e-9);
}

TEST_F(GestureTest, ButtonKeepsItsTapFromATapOnItsSuperview)
{
    int viewTaps = 0, buttonTaps = 0;
    target->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++viewTaps; }));
    auto button = Button::create(ButtonType::System, Rect(10, 10, 80, 40));
    button->setTitle("按钮");
    button->addAction(ControlEventTouchUpInside, [&](Control&) { ++buttonTaps; });
    target->addSubview(button);
    auto label = std::make_shared<View>(Rect(10, 100, 80, 40));
    target->addSubview(label);

    // A tap on the button goes to its own control action, while a tap on the plain subview reaches
    // the superview's recognizer.
    driver.tap(*button);
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(viewTaps, 0);
    driver.tap(*label);
    EXPECT_EQ(viewTaps, 1);
}

TEST_F(GestureTest, RecognisedGestureCancelsTheTouchesOfItsView)
{
    struct Recorder : View {
        using View::View;
        void touchesEnded(const std::vector<Touch>&, const Event&) override { ended++; }
        void touchesCancelled(const std::vector<Touch>&, const Event&) override { cancelled++; }
        int ended = 0;
        int cancelled = 0;
    };
    auto recorder = std::make_shared<Recorder>(Rect(0, 0, 200, 200));
    target->addSubview(recorder);
    // With cancelsTouchesInView left at its default, recognizing the tap cancels the view's
    // touches instead of ending them.
    auto tap = std::make_shared<TapGestureRecognizer>();
    recorder->addGestureRecognizer(tap);
    driver.tap(*recorder);
    EXPECT_EQ(recorder->cancelled, 1);
    EXPECT_EQ(recorder->ended, 0);
    tap->setCancelsTouchesInView(false);
    // With cancelling turned off, the same tap lets the view's touches end normally.
    driver.tap(*recorder);
    EXPECT_EQ(recorder->ended, 1);
}

}  // namespace
