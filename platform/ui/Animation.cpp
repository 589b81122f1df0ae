/*
 * Runs view animations without drawing anything. run() records each request, runs the animation
 * block at once, registers the end time as work in flight, and posts the completion to the main
 * run loop once delay plus duration have passed. The in-flight list holds weak references to
 * tokens, so an entry counts as running only while the posted completion closure, which owns the
 * token, still exists. latestAnimationEnd() reads that list. performWithoutAnimation() and
 * setAnimationsEnabled() switch the shared enabled flag that run() checks. The LayerAnimation
 * factories only fill in fields.
 */
#include "platform/ui/Animation.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// One shared state for all animation calls, reached only through state().
struct AnimationState {
    std::vector<AnimationRecord> records;
    // Work in flight: end time per token, the token owned by the scheduled completion.
    std::vector<std::pair<std::weak_ptr<void>, platform::TimeInterval>> inFlight;
    bool enabled = true;
    // Nesting count of animation blocks running right now; insideAnimationBlock() is true while it
    // is above zero.
    int depth = 0;
};

AnimationState& state()
{
    // Never freed: what goes at exit may still reach it.
    static auto* s = new AnimationState;
    return *s;
}

void run(const std::string& kind, double duration, double delay, unsigned options, double damping, double velocity,
         const std::function<void()>& animations, AnimationCompletion completion)
{
    auto& s = state();
    // Negative inputs become zero. For example, duration -1 with delay 0.5 records 0 and 0.5, and
    // the completion runs after 0.5.
    duration = std::max(0.0, duration);
    delay = std::max(0.0, delay);
    // With animations off, the block still runs, but the completion is posted with zero delay.
    if (!s.enabled) {
        duration = 0;
        delay = 0;
    }
    AnimationRecord record;
    record.kind = kind;
    record.duration = duration;
    record.delay = delay;
    record.options = options;
    record.dampingRatio = damping;
    record.initialVelocity = velocity;
    record.startedAt = platform::RunLoop::main().now();
    record.endsAt = record.startedAt + delay + duration;
    s.records.push_back(record);
    // Keeps the history bounded: when the 4097th record arrives, the oldest 2048 go and 2049
    // remain.
    if (s.records.size() > 4096) {
        s.records.erase(s.records.begin(), s.records.begin() + 2048);
    }

    if (animations) {
        // Raised around the block so setters called inside it can see they are animating; it is
        // lowered again once the block returns.
        ++s.depth;
        animations();
        --s.depth;
    }
    // The posted closure holds the token. The entry stays in flight until the run loop lets go of
    // that closure, which keeps settling the driver waiting for this animation. The completion is
    // always told `true`.
    auto token = beginInFlight(record.endsAt);
    platform::RunLoop::main().postDelayed(delay + duration, [token, completion = std::move(completion)] {
        (void)token;
        if (completion) {
            completion(true);
        }
    });
}

}  // namespace

std::shared_ptr<void> beginInFlight(platform::TimeInterval endsAt)
{
    // The pointee's value is never read; only the lifetime of the token matters.
    auto token = std::make_shared<int>(0);
    auto& list = state().inFlight;
    // Expired entries are pruned on every registration, so the list does not grow with finished
    // work.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e.first.expired(); }), list.end());
    list.emplace_back(token, endsAt);
    return token;
}

platform::TimeInterval latestAnimationEnd()
{
    // -1 means nothing runs. With live entries ending at 3.0 and 5.0, the result is 5.0.
    platform::TimeInterval latest = -1;
    for (const auto& [token, end] : state().inFlight) {
        if (!token.expired()) {
            latest = std::max(latest, end);
        }
    }
    return latest;
}

void animate(double duration, std::function<void()> animations, AnimationCompletion completion)
{
    run("basic", duration, 0, 0, 1, 0, animations, std::move(completion));
}

void animate(double duration, double delay, unsigned options, std::function<void()> animations,
             AnimationCompletion completion)
{
    run("basic", duration, delay, options, 1, 0, animations, std::move(completion));
}

void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity, unsigned options,
                       std::function<void()> animations, AnimationCompletion completion)
{
    run("spring", duration, delay, options, dampingRatio, initialVelocity, animations, std::move(completion));
}

void animateKeyframes(double duration, double delay, unsigned options, std::function<void()> animations,
                      AnimationCompletion completion)
{
    run("keyframes", duration, delay, options, 1, 0, animations, std::move(completion));
}

// The relative start and duration are not applied; the block runs immediately, in call order
// inside animateKeyframes.
void addKeyframe(double relativeStartTime, double relativeDuration, std::function<void()> animations)
{
    if (animations) {
        animations();
    }
}

void transitionWithView(View* view, double duration, unsigned options, std::function<void()> animations,
                        AnimationCompletion completion)
{
    // Recorded as a "transition" with no delay.
    run("transition", duration, 0, options, 1, 0, animations, std::move(completion));
}

void performWithoutAnimation(const std::function<void()>& work)
{
    auto& s = state();
    // The previous value is restored afterwards, so a call nested inside another, or inside
    // setAnimationsEnabled(false), leaves animations off for the outer code.
    bool was = s.enabled;
    s.enabled = false;
    if (work) {
        work();
    }
    s.enabled = was;
}

bool areAnimationsEnabled()
{
    return state().enabled;
}

void setAnimationsEnabled(bool enabled)
{
    state().enabled = enabled;
}

bool insideAnimationBlock()
{
    return state().depth > 0;
}

const std::vector<AnimationRecord>& recordedAnimations()
{
    return state().records;
}

void clearRecordedAnimations()
{
    state().records.clear();
}

// Each factory sets only the fields of its kind; everything else keeps the struct defaults, such
// as duration 0.25 until overwritten.
std::shared_ptr<LayerAnimation> LayerAnimation::basic(const std::string& keyPath, double from, double to,
                                                      double duration)
{
    auto a = std::make_shared<LayerAnimation>();
    a->kind = "basic";
    a->keyPath = keyPath;
    a->fromValue = from;
    a->toValue = to;
    a->duration = duration;
    return a;
}

std::shared_ptr<LayerAnimation> LayerAnimation::keyframe(const std::string& keyPath, std::vector<double> values,
                                                         double duration)
{
    auto a = std::make_shared<LayerAnimation>();
    a->kind = "keyframe";
    a->keyPath = keyPath;
    a->values = std::move(values);
    a->duration = duration;
    return a;
}

std::shared_ptr<LayerAnimation> LayerAnimation::transition(const std::string& type, const std::string& subtype,
                                                           double duration)
{
    auto a = std::make_shared<LayerAnimation>();
    a->kind = "transition";
    a->type = type;
    a->subtype = subtype;
    a->duration = duration;
    return a;
}

}  // namespace ui
