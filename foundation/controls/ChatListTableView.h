#pragma once

#include <functional>
#include <string>

#include "platform/ui/TableView.h"

// A table that reports the start of every touch on it ("Touches began") so
// its screen can close the text input. The platform may hit-test one event
// more than once; each event is reported once.
class ChatListTableView : public ui::TableView {
public:
    using ui::TableView::TableView;
    std::string className() const override { return "ChatListTableView"; }

    void setTouchesBLock(std::function<void(const std::string&)> block) { touchesBLock_ = std::move(block); }
    const std::function<void(const std::string&)>& touchesBLock() const { return touchesBLock_; }

    ui::View* hitTest(ui::Point point, const ui::Event* event = nullptr) override;

private:
    std::function<void(const std::string&)> touchesBLock_;
};
