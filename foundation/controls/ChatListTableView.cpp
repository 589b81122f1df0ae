/*
 * Reports an event that has a beginning touch through the touches block, then hit-tests as the
 * base table does; a record of the last event, shared by every table, keeps a repeated hit-test of
 * that event from reporting again.
 */
#include "foundation/controls/ChatListTableView.h"

namespace {

// The last event seen, shared by every instance (as the platform shares events).
struct RememberedEvent {
    const ui::Event* event = nullptr;
    platform::TimeInterval timestamp = -1;
};

RememberedEvent& remembered()
{
    static RememberedEvent memory;
    return memory;
}

}  // namespace

ui::View* ChatListTableView::hitTest(ui::Point point, const ui::Event* event)
{
    auto& memory = remembered();
    // A match clears the record, so a third hit-test of the same event would report once more.
    if (event && memory.event == event && memory.timestamp == event->timestamp) {
        memory = RememberedEvent{};
        return TableView::hitTest(point, event);
    }
    memory = RememberedEvent{event, event ? event->timestamp : -1};
    if (event && !event->touches.empty() && touchesBLock_) {
        bool began = false;
        for (const auto& touch : event->touches) {
            began = began || touch.phase == ui::TouchPhase::Began;
        }
        if (began) {
            auto block = touchesBLock_;
            block("Touches began");
        }
    }
    return TableView::hitTest(point, event);
}
