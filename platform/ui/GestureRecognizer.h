#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/Responder.h"

namespace ui {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Optional questions a gesture asks its delegate; every answer defaults to
// the platform's.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& recognizer,
                                                                GestureRecognizer& other)
    {
        return false;
    }
};

// Turns touches on a view into one action. Discrete gestures (tap, swipe)
// fire once when recognised; continuous ones (long press, pan, pinch) fire on
// begin, on each change and on end.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer();

    void addTarget(Action action);
    void removeAllTargets() { actions_.clear(); }

    View* view() const { return view_; }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }

    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

    // This gesture recognises only once `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The centroid of the current touches in `view`'s coordinates (null: window).
    Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return touches_.size(); }

    virtual std::string className() const { return "GestureRecognizer"; }

    // Touch delivery from the window.
    virtual void touchesBegan(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesMoved(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesEnded(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesCancelled(const std::vector<Touch>& touches, const Event& event);

    // Back to Possible, dropping any tracking.
    virtual void reset();

    bool isFinished() const
    {
        return state_ == GestureState::Ended || state_ == GestureState::Cancelled || state_ == GestureState::Failed;
    }
    // Waiting for a required gesture to fail before recognising.
    bool isAwaitingFailure() const { return awaitingFailure_; }

protected:
    // Moves the state; actions run for Began, Changed, Ended and Cancelled.
    // Beginning (or recognising) asks the delegate and the view first, and
    // waits for required gestures to fail.
    void setState(GestureState state);
    void fail() { setState(GestureState::Failed); }
    void recordTouches(const std::vector<Touch>& touches);
    const std::vector<Touch>& currentTouches() const { return touches_; }

private:
    friend class View;
    friend class Window;

    bool shouldBegin();
    bool requiredFailuresPending() const;
    void dependencyFailed();
    void dependencyRecognized();
    void fireActions();

    View* view_ = nullptr;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool awaitingFailure_ = false;
    GestureState pendingState_ = GestureState::Possible;
    std::vector<Action> actions_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
    std::vector<Touch> touches_;
};

// One or more taps of one or more fingers. Taps of a multi-tap gesture must
// follow each other within `maximumTapInterval` seconds.
class TapGestureRecognizer : public GestureRecognizer {
public:
    explicit TapGestureRecognizer(Action action = {}) : GestureRecognizer(std::move(action)) {}

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = std::max(1, taps); }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = std::max(1, touches); }

    static constexpr double maximumTapInterval = 0.35;
    static constexpr double allowableMovement = 10;

    std::string className() const override { return "TapGestureRecognizer"; }
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void reset() override;

private:
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    Point start_;
    platform::TimerPtr timeout_;
};

// Fires (Began) once a finger has stayed down for `minimumPressDuration`
// seconds without moving further than `allowableMovement`.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    explicit LongPressGestureRecognizer(Action action = {}) : GestureRecognizer(std::move(action)) {}

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }

    std::string className() const override { return "LongPressGestureRecognizer"; }
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
    void reset() override;

private:
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    Point start_;
    platform::TimerPtr timer_;
};

// Begins once a finger has moved `minimumMovement` points; reports the
// translation since the start, the location and the velocity.
class PanGestureRecognizer : public GestureRecognizer {
public:
    explicit PanGestureRecognizer(Action action = {}) : GestureRecognizer(std::move(action)) {}

    static constexpr double minimumMovement = 10;

    // Translation in `view`'s coordinate space (null: window).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second, in `view`'s coordinate space.
    Point velocityInView(const View* view) const;

    std::string className() const override { return "PanGestureRecognizer"; }
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;
    void reset() override;

private:
    Point start_;       // window coordinates
    Point current_;
    Point velocity_;    // window coordinates, per second
    platform::TimeInterval lastTime_ = 0;
    Point lastPoint_;
};

enum SwipeDirection : unsigned {
    SwipeRight = 1 << 0,
    SwipeLeft = 1 << 1,
    SwipeUp = 1 << 2,
    SwipeDown = 1 << 3,
};

// Recognises a quick stroke of at least `minimumDistance` points in one of
// the allowed directions.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    explicit SwipeGestureRecognizer(Action action = {}) : GestureRecognizer(std::move(action)) {}

    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    static constexpr double minimumDistance = 50;

    std::string className() const override { return "SwipeGestureRecognizer"; }
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

private:
    bool matches(Point delta) const;
    unsigned direction_ = SwipeRight;
    Point start_;
};

// Two fingers: scale relative to the distance between them at the start.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    explicit PinchGestureRecognizer(Action action = {}) : GestureRecognizer(std::move(action)) {}

    double scale() const { return scale_; }
    void setScale(double scale);
    double velocity() const { return velocity_; }

    std::string className() const override { return "PinchGestureRecognizer"; }
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void reset() override;

private:
    double distance() const;
    double startDistance_ = 0;
    double scale_ = 1;
    double scaleBase_ = 1;
    double velocity_ = 0;
    platform::TimeInterval lastTime_ = 0;
};

}  // namespace ui
