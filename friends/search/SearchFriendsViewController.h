#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

class ChooseGenderViewController;

// "查找好友": the user-search form. A free text (member number, name or
// signature) and three conditions (gender, occupation, labels) chosen on
// screens of their own; "查找" opens the results with them. The free text is
// always sent, also together with conditions.
//
// The form is the target of its pickers: the gender chooser answers through
// backSex, the occupation picker through backOccupation (its "无" row through
// the callback the form gives it) and the label picker through backLabel.
// The conditions stay while the form is open.
class SearchFriendsViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public routes::SearchFriendsViewController,
                                    public routes::BackOccupationTarget,
                                    public routes::BackLabelTarget,
                                    public ui::TextFieldDelegate {
public:
    static constexpr const char* kCellIdentifier = "Cell_Id";
    static constexpr const char* kPlaceholder = "Pomar号/用户名/签名";
    static constexpr const char* kConditionsFooter = "     试试按条件查找";
    static constexpr const char* kResultsTitle = "查找结果";

    std::string className() const override { return "SearchFriendsViewController"; }

    // The free-text field and the condition titles, made on first use.
    const std::shared_ptr<ui::TextField>& searchName();
    const std::vector<std::string>& tileArr();
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::Button> searchBtn;

    std::optional<std::string> name;
    std::optional<std::string> sex;
    std::optional<std::string> label;
    std::optional<std::string> labelIds;
    std::optional<std::string> occupation;
    std::optional<std::string> occupationId;
    std::shared_ptr<ChooseGenderViewController> chooseGenderViewController;
    routes::Opening<routes::OccupationViewController> occupationViewController;

    void viewDidLoad() override;

    // The pickers' answers; each reloads its own row.
    void backName(const std::string& text);
    void backSex(const std::string& text);
    void backOccupation(const platform::Json& choice) override;
    void backLabel(const platform::Json& choice) override;
    void searchBtnClick(ui::Control* sender);
    // The return key puts the keyboard away, so that it uncovers the search button.
    bool textFieldShouldReturn(ui::TextField& field) override;

    // The parameters a search sends now (before the results add the page).
    platform::Json searchDictionary() const;
    // The detail text of condition row `row` (empty when it shows none).
    std::string conditionDetail(int row) const;

    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::string titleForFooterInSection(ui::TableView& tableView, int section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<SearchFriendsViewController> self();
    void reloadRow(int section, int row);
    void openGenderChooser();
    void openOccupationPicker();
    void openLabelPicker();

    std::shared_ptr<ui::TextField> searchName_;
    std::vector<std::string> tileArr_;
};
