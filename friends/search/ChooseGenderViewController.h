#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class SearchFriendsViewController;

// The gender chooser of the user search: "无", "男", "女", the current one
// checked. A tap hands the row's text back to the target (backSex) and to
// the callback, then the chooser closes; "无" hands back "".
class ChooseGenderViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "CellIn";
    static constexpr double kRowHeight = 45;
    static constexpr double kHeaderHeight = 10;

    ChooseGenderViewController();
    std::string className() const override { return "ChooseGenderViewController"; }

    std::shared_ptr<ui::TableView> gendertable;
    std::optional<std::string> chooseGender;
    std::function<void(const std::string&)> block;
    // The form that receives backSex (the form keeps the chooser).
    std::weak_ptr<SearchFriendsViewController> objc;
    const std::vector<std::string> dataArray{"无", "男", "女"};

    void setObjc(std::weak_ptr<SearchFriendsViewController> target) { objc = std::move(target); }
    void setChooseGender(const std::optional<std::string>& gender) { chooseGender = gender; }
    void setBlock(std::function<void(const std::string&)> callback) { block = std::move(callback); }

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
