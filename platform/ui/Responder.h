#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Geometry.h"
#include "platform/core/JsonFwd.h"

namespace ui {

using platform::AffineTransform;
using platform::EdgeInsets;
using platform::Point;
using platform::Rect;
using platform::Size;

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. Locations are kept in window coordinates.
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    Point locationInWindow;
    Point previousLocationInWindow;
    int tapCount = 1;
    platform::TimeInterval timestamp = 0;
    std::weak_ptr<View> view;
    Window* window = nullptr;

    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
};

struct Event {
    platform::TimeInterval timestamp = 0;
    std::vector<Touch> touches;
};

// Something that takes part in event handling: views, screens, the
// application. The default handlers pass touches on to the next responder.
// The user information of a router event: values of any kind under text keys
// (a model, a link, the reporting cell itself).
using RouterUserInfo = std::map<std::string, std::any>;

class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder();

    virtual Responder* nextResponder() const { return nullptr; }

    virtual void touchesBegan(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesMoved(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesEnded(const std::vector<Touch>& touches, const Event& event);
    virtual void touchesCancelled(const std::vector<Touch>& touches, const Event& event);

    // Chat cells report taps upward under an event name.
    virtual void routerEvent(const std::string& name, const platform::Json& userInfo);
    // A tap reported upward by name: every responder hands it to its next
    // responder unchanged until one overrides this and handles it, or the
    // chain ends.
    virtual void routerEventWithName(const std::string& name, const RouterUserInfo& userInfo);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // The single first responder of the process (the keyboard has one owner).
    static Responder* currentFirstResponder();
    static std::shared_ptr<Responder> currentFirstResponderShared();

    // This responder as a shared pointer of a derived or sibling type (null when
    // it is not held by a shared pointer or is not a T); for handing `this` to
    // setters that keep a weak reference.
    template <class T>
    std::shared_ptr<T> sharedAs()
    {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }

protected:
    // Drops the first responder without asking it.
    static void forceResign();
    // Hooks for text inputs: the keyboard shows and hides around these.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace ui
