#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "profile/pickers/CareerDataModel.h"

// The two-level occupation menu (categories, each with its occupations);
// a category is a choice too. Opened with nothing set it saves the choice as
// the own occupation ("occId" and "occupation" in the stored record) and
// closes a second after "保存成功". With a callback it tells the callback the
// chosen name first, then saves. With a target it hands the choice to the
// target's backOccupation and closes without saving or calling back; a
// target that has gone away counts as none. "无" (with chooseNothing "1")
// only calls back and closes. The menu is loaded once, when the view loads.
class OccupationViewController : public ui::ViewController,
                                 public routes::OccupationViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static constexpr const char* kMenuPath = "occupation/menu";
    static constexpr const char* kSavePath = "home/info/change/userInfo";
    static constexpr const char* kTitle = "我的职业";
    static constexpr const char* kNothing = "无";
    static constexpr double kRowHeight = 45;
    static constexpr double kCloseDelay = 1.0;

    OccupationViewController() { setHidesBottomBarWhenPushed(true); }
    std::string className() const override { return "OccupationViewController"; }

    // What the opener sets.
    void setObjc(std::weak_ptr<routes::BackOccupationTarget> target) override { objc = std::move(target); }
    void setChooseNothing(const std::string& value) override { chooseNothing = value; }
    void setBlock(std::function<void(const std::string&)> value) override { block = std::move(value); }

    std::vector<CareerDataModelPtr> categoryDataArray;
    std::string occupationId;
    std::string occupation;
    std::weak_ptr<routes::BackOccupationTarget> objc;
    std::string chooseNothing;
    std::function<void(const std::string&)> block;
    std::shared_ptr<ui::TableView> occupationtable;

    // The categories of a menu reply: nothing when it is no dictionary or
    // has no list under "data".
    static std::vector<CareerDataModelPtr> categoriesOf(const platform::Json& reply);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override
    {
        return kRowHeight;
    }
    double heightForHeaderInSection(ui::TableView& tableView, int section) override { return kRowHeight; }
    double heightForFooterInSection(ui::TableView& tableView, int section) override { return 0; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // A category (its section header) or an occupation (a row) chosen.
    void chooseCategory(int section);
    void chooseOccupation(const ui::IndexPath& indexPath);
    // The "无" row.
    void chooseNothingRow();

private:
    void loadMenu();
    void choose(const std::string& showName, const std::string& occId);
    void save();
    void saved();
    void popSelf();

    std::shared_ptr<ui::LoadingOverlay> savingHud_;
    bool closing_ = false;
};
