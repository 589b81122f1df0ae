#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Geometry.h"

namespace ui {

class View;

// Options of view animations (curves in bits 16-19, transitions in 20-23).
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionLayoutSubviews = 1 << 0,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionRepeat = 1 << 3,
    AnimationOptionAutoreverse = 1 << 4,
    AnimationOptionCurveEaseInOut = 0 << 16,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
    AnimationOptionTransitionNone = 0 << 20,
    AnimationOptionTransitionFlipFromLeft = 1 << 20,
    AnimationOptionTransitionFlipFromRight = 2 << 20,
    AnimationOptionTransitionCurlUp = 3 << 20,
    AnimationOptionTransitionCurlDown = 4 << 20,
    AnimationOptionTransitionCrossDissolve = 5 << 20,
    AnimationOptionTransitionFlipFromTop = 6 << 20,
    AnimationOptionTransitionFlipFromBottom = 7 << 20,
};

enum class AnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

// What a view animation asked for; kept so tests can see it.
struct AnimationRecord {
    std::string kind;  // "basic", "spring", "keyframes", "transition"
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    double dampingRatio = 1;
    double initialVelocity = 0;
    platform::TimeInterval startedAt = 0;
    platform::TimeInterval endsAt = 0;
};

using AnimationCompletion = std::function<void(bool finished)>;

// View animations, headless: the animation block runs at once (so the end
// values are in place for everyone who looks), and the completion runs on the
// main loop once delay + duration have passed on its clock (on the next turn
// for a zero duration). Nothing nests a run loop.
void animate(double duration, std::function<void()> animations, AnimationCompletion completion = {});
void animate(double duration, double delay, unsigned options, std::function<void()> animations,
             AnimationCompletion completion = {});
void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity, unsigned options,
                       std::function<void()> animations, AnimationCompletion completion = {});
// Keyframes: inside `animations`, addKeyframe() blocks run at once in order.
void animateKeyframes(double duration, double delay, unsigned options, std::function<void()> animations,
                      AnimationCompletion completion = {});
void addKeyframe(double relativeStartTime, double relativeDuration, std::function<void()> animations);
void transitionWithView(View* view, double duration, unsigned options, std::function<void()> animations,
                        AnimationCompletion completion = {});
void performWithoutAnimation(const std::function<void()>& work);
bool areAnimationsEnabled();
void setAnimationsEnabled(bool enabled);
// True inside an animation block (a setter may choose to animate).
bool insideAnimationBlock();

// For tests and the driver.
const std::vector<AnimationRecord>& recordedAnimations();
void clearRecordedAnimations();
// The latest end time of the view animations and transitions still running,
// or a negative value when none runs.
platform::TimeInterval latestAnimationEnd();
// Registers work that ends at `endsAt` (screen transitions use this, so
// settling the driver waits for them too). The token keeps it registered.
std::shared_ptr<void> beginInFlight(platform::TimeInterval endsAt);

// A layer animation (basic, keyframe, transition or group), recorded on the
// layer by key. Headless nothing moves; tests read what was added.
struct LayerAnimation {
    std::string kind = "basic";  // "basic", "keyframe", "spring", "transition", "group"
    std::string keyPath;
    double duration = 0.25;
    double beginTime = 0;
    double repeatCount = 0;
    bool autoreverses = false;
    bool removedOnCompletion = true;
    std::string fillMode;
    std::string timingFunction;
    std::string type;  // transitions: "fade", "push", "moveIn", "reveal"
    std::string subtype;
    double fromValue = 0;
    double toValue = 0;
    double byValue = 0;
    std::vector<double> values;
    std::vector<double> keyTimes;
    std::vector<platform::Point> points;
    std::vector<std::shared_ptr<LayerAnimation>> animations;  // groups

    static std::shared_ptr<LayerAnimation> basic(const std::string& keyPath, double from, double to, double duration);
    static std::shared_ptr<LayerAnimation> keyframe(const std::string& keyPath, std::vector<double> values,
                                                    double duration);
    static std::shared_ptr<LayerAnimation> transition(const std::string& type, const std::string& subtype,
                                                      double duration);
};

constexpr double kRepeatForever = 1e30;

}  // namespace ui
