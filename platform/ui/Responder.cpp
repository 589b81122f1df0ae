/*
 * Keeps the process-wide first responder in one static pointer, and gives responders default
 * handlers that pass touches and router events to nextResponder until the chain ends.
 * becomeFirstResponder asks the current holder to resign first, so at most one responder holds the
 * role. A destroyed responder clears the pointer if it was the holder.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/View.h"

namespace ui {

namespace {
// The pointer does not own; the destructor clears it, so it never outlives its responder.
Responder* g_firstResponder = nullptr;
}

Point Touch::locationInView(const View* view) const
{
    // A null view leaves window coordinates as they are; otherwise the point is converted from
    // window space into the view.
    return view ? view->convertPointFromView(locationInWindow, nullptr) : locationInWindow;
}

Point Touch::previousLocationInView(const View* view) const
{
    return view ? view->convertPointFromView(previousLocationInWindow, nullptr) : previousLocationInWindow;
}

Responder::~Responder()
{
    if (g_firstResponder == this) {
        g_firstResponder = nullptr;
    }
}

void Responder::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    if (Responder* next = nextResponder()) {
        next->touchesBegan(touches, event);
    }
}

void Responder::touchesMoved(const std::vector<Touch>& touches, const Event& event)
{
    if (Responder* next = nextResponder()) {
        next->touchesMoved(touches, event);
    }
}

void Responder::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    if (Responder* next = nextResponder()) {
        next->touchesEnded(touches, event);
    }
}

void Responder::touchesCancelled(const std::vector<Touch>& touches, const Event& event)
{
    if (Responder* next = nextResponder()) {
        next->touchesCancelled(touches, event);
    }
}

void Responder::routerEvent(const std::string& name, const platform::Json& userInfo)
{
    if (Responder* next = nextResponder()) {
        next->routerEvent(name, userInfo);
    }
}

void Responder::routerEventWithName(const std::string& name, const RouterUserInfo& userInfo)
{
    if (Responder* next = nextResponder()) {
        next->routerEventWithName(name, userInfo);
    }
}

bool Responder::becomeFirstResponder()
{
    // Asking again while already first succeeds without running the hook a second time.
    if (g_firstResponder == this) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    // If the current holder refuses to resign, this call fails and the holder keeps the role.
    if (Responder* current = g_firstResponder) {
        if (!current->resignFirstResponder()) {
            return false;
        }
    }
    // The pointer is set before the hook, so the hook already sees isFirstResponder as true;
    // resigning likewise clears it before its hook.
    g_firstResponder = this;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder()
{
    if (g_firstResponder != this) {
        return true;
    }
    if (!canResignFirstResponder()) {
        return false;
    }
    g_firstResponder = nullptr;
    didResignFirstResponder();
    return true;
}

bool Responder::isFirstResponder() const
{
    return g_firstResponder == this;
}

Responder* Responder::currentFirstResponder()
{
    return g_firstResponder;
}

std::shared_ptr<Responder> Responder::currentFirstResponderShared()
{
    // Gives null when no responder is first or when it is not held by a shared pointer.
    return g_firstResponder ? g_firstResponder->weak_from_this().lock() : nullptr;
}

void Responder::forceResign()
{
    // Skips canResignFirstResponder, but the old holder still gets its resign hook.
    if (Responder* current = g_firstResponder) {
        g_firstResponder = nullptr;
        current->didResignFirstResponder();
    }
}

}  // namespace ui
