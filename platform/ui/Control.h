#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/BarItems.h"
#include "platform/ui/View.h"

namespace ui {

enum ControlEvent : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into actions. Handlers are kept per event mask;
// while they run the control keeps itself alive, so an action may remove the
// control (or free the screen that owns it).
class Control : public View {
public:
    using Handler = std::function<void(Control&)>;

    explicit Control(Rect frame = Rect());

    std::string className() const override { return "Control"; }

    // Adds a handler for the events; answers an id for removeAction.
    int addAction(unsigned events, Handler handler);
    int addTarget(Handler handler, unsigned events) { return addAction(events, std::move(handler)); }
    void removeAction(int id);
    void removeAllActions(unsigned events = ControlEventAllEvents);
    bool hasActions(unsigned events) const;
    // Runs the handlers registered for any of `events`, in the order added.
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // The combination of the three flags.
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    // A disabled control takes no touches.
    View* hitTest(Point point, const Event* event = nullptr) override;
    bool blocksAncestorGesture(const GestureRecognizer& recognizer) const override;

    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

    std::string dumpDetails() const override;

protected:
    // Subclasses react to a completed tap or a drag (switch, slider, segments).
    virtual void tappedInside(Point location) {}
    virtual void trackedTo(Point location) {}
    virtual void stateChanged() { setNeedsLayout(); }

private:
    struct Entry {
        int id;
        unsigned events;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> actions_;
    int nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace ui
