/*
 * Exercises the block animation calls and per-layer animation storage against the UiTest fixture's
 * clock. Each test starts an animation, then uses settle() to run pending turns and advance() to
 * move the clock, checking when completion handlers fire and what recordedAnimations() captured.
 * The last test stores, replaces and removes LayerAnimation objects by key on a view's layer.
 */
#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class AnimationTest : public ui_test::UiTest {};

TEST_F(AnimationTest, EndValuesApplyAtOnceAndCompletionWaitsForTheClock)
{
    auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<bool> done;
    animate(0.3, 0.2, AnimationOptionCurveEaseOut, [&] {
        view->setAlpha(0);
        view->setFrame(Rect(100, 0, 10, 10));
    }, [&](bool finished) { done.push_back(finished); });
    // The model values are set inside the block, so they read back at once, before any time
    // passes.
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->x(), 100);
    // settle alone runs pending turns but does not bring the completion.
    settle();
    EXPECT_TRUE(done.empty());
    // Duration 0.3 plus delay 0.2 puts the end at 0.5: after 0.49 nothing has fired, and after a
    // further 0.02 (0.51 in all) the completion fires once, with true.
    advance(0.49);
    EXPECT_TRUE(done.empty());
    advance(0.02);
    EXPECT_EQ(done, (std::vector<bool>{true}));

    const auto& record = recordedAnimations().back();
    EXPECT_EQ(record.kind, "basic");
    EXPECT_EQ(record.duration, 0.3);
    EXPECT_EQ(record.delay, 0.2);
    EXPECT_EQ(record.options, unsigned(AnimationOptionCurveEaseOut));
}

TEST_F(AnimationTest, ZeroDurationCompletesOnTheNextTurnNotInside)
{
    bool done = false;
    // With zero duration the completion is not called from inside animate, only on the next turn.
    animate(0, [] {}, [&](bool) { done = true; });
    EXPECT_FALSE(done);
    settle();
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, CompletionsChainAndTheDriverSettlesThroughThem)
{
    auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<std::string> steps;
    animateWithSpring(0.5, 0, 0.7, 0.3, 0, [&] { view->setAlpha(0.5); }, [&](bool) {
        steps.push_back("spring");
        // Started from the spring's completion, so it exists only once the spring finishes;
        // driver.settle has to carry on through this second animation too.
        animateKeyframes(0.4, 0, 0, [&] {
            // Keyframe start and length are fractions of the 0.4 duration: the two halves set 0.8
            // and then 1, leaving alpha at 1.
            addKeyframe(0, 0.5, [&] { view->setAlpha(0.8); });
            addKeyframe(0.5, 0.5, [&] { view->setAlpha(1); });
        }, [&](bool) { steps.push_back("keyframes"); });
    });
    driver.settle();
    EXPECT_EQ(steps, (std::vector<std::string>{"spring", "keyframes"}));
    EXPECT_EQ(view->alpha(), 1);
    // The keyframe animation is recorded last, so the spring is second from the end.
    EXPECT_EQ(recordedAnimations()[recordedAnimations().size() - 2].kind, "spring");
    EXPECT_EQ(recordedAnimations()[recordedAnimations().size() - 2].dampingRatio, 0.7);
}

TEST_F(AnimationTest, WithoutAnimationEverythingCompletesOnTheNextTurn)
{
    bool done = false;
    // Inside performWithoutAnimation even a 5-second duration completes after settle, with no
    // clock advance.
    performWithoutAnimation([&] { animate(5, [] {}, [&](bool) { done = true; }); });
    settle();
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, LayerAnimationsAreKeptByKey)
{
    auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto spin = LayerAnimation::basic("transform.rotation.z", 0, 6.28, 10);
    spin->repeatCount = kRepeatForever;
    view->layer().addAnimation(spin, "rotate");
    view->layer().addAnimation(LayerAnimation::keyframe("transform.scale", {1, 1.2, 1}, 0.3), "pop");
    // Reusing "pop" replaces that animation, while the key keeps its first place in animationKeys.
    view->layer().addAnimation(LayerAnimation::basic("opacity", 1, 0, 1), "pop");  // same key replaces
    EXPECT_EQ(view->layer().animationKeys(), (std::vector<std::string>{"rotate", "pop"}));
    EXPECT_EQ(view->layer().animationForKey("pop")->keyPath, "opacity");
    EXPECT_EQ(view->layer().animationForKey("rotate")->repeatCount, kRepeatForever);
    view->layer().removeAnimationForKey("rotate");
    EXPECT_EQ(view->layer().animationForKey("rotate"), nullptr);
    EXPECT_EQ(view->layer().animationKeys(), (std::vector<std::string>{"pop"}));
}

}  // namespace
