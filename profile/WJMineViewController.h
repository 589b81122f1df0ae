#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "profile/WJMineHeaderView.h"
#include "profile/WJMyPostTableViewCell.h"

// The Me tab's root screen: the header with the member's avatar, name and
// follow count, then three rows: "基本资料" with up to four facts of the
// stored record, the strip of the member's two newest topics and "意见反馈".
// Every appearance reads the stored record anew and asks for the topics.
class WJMineViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kTopicsPath = "forum/myForum";
    static constexpr int64_t kTopicsPageSize = 2;

    std::string className() const override { return "WJMineViewController"; }

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<WJMineHeaderView> headerView;
    FriendDataPtr loginUserData;
    std::vector<std::string> dataMineAr;
    ForumTopicListPtr mineDataArr = std::make_shared<ForumTopicList>();
    std::optional<std::string> pomarId;
    int64_t pageIndex = 0;

    // The facts of the "基本资料" row, in order: age, constellation,
    // relationship stage, occupation, each only where the record has a usable value.
    static std::vector<std::string> factsOf(const FriendData* record);
    // Row 1's height by the number of topics.
    static double postRowHeight(size_t topics) { return WJMyPostTableViewCell::rowHeight(topics); }

    void loadLoginUserData();
    void loadMineData();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void topicsArrived(const platform::Json& reply);
};
