#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The older discover menu: user search, random recommendations and the
// older forum grid (each pushed and logged as an analytics event labelled
// with the pushed screen's title), two entries without a destination, and
// the count of unread forum notices on the circles entry, asked for each
// time the screen comes into view.
class PoMarViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "CellIn";
    static constexpr const char* kCountPath = "forumMsgPush/count";
    static constexpr double kBadgeSize = 18;

    std::string className() const override { return "PoMarViewController"; }

    std::weak_ptr<ui::TableView> pomarInformation;
    std::vector<std::string> dataArray;
    std::vector<std::string> dataArrayImage;
    std::vector<std::string> dataArray3;
    std::vector<std::string> dataArrayImage3;
    // The count badge of the circles entry, made on first use.
    const std::shared_ptr<ui::Label>& unapplyCountLabel();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Asks for the count of unread forum notices.
    void loadUnreadCount();
    // Shows a count on the badge (hidden at 0 or below).
    void setUnreadCount(long long count);

    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 3; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void pushLogged(std::shared_ptr<ui::ViewController> screen, const std::string& title, const std::string& event);

    std::shared_ptr<ui::Label> unapplyCountLabel_;
};
