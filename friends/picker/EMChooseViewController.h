#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexedCollation.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// A chooser of people in alphabetical sections with an index along the
// edge, tick marks in editing mode and a delegate that receives the chosen
// records and decides whether the chooser closes. The navigation bar's
// button switches the ticking on and, switched off again, finishes.
class EMChooseViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    using Record = FriendDataPtr;
    using Sections = std::vector<std::vector<Record>>;
    // The text a record is filed by; the order of two records (below zero: `a` first).
    using StringBlock = std::function<std::optional<std::string>(const Record&)>;
    using CompareBlock = std::function<int(const Record& a, const Record& b)>;

    EMChooseViewController();
    ~EMChooseViewController() override;
    std::string className() const override { return "EMChooseViewController"; }

    std::shared_ptr<EMChooseViewDelegate> delegate() const { return delegate_.lock(); }
    virtual void setDelegate(std::weak_ptr<EMChooseViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<ui::TableView>& tableView();
    // One list per section title of the collation, and one more that stays empty.
    Sections dataSource;
    std::vector<std::string> sectionTitles;
    std::shared_ptr<const ui::IndexedCollation> indexCollation;
    // The rows this chooser ticked itself (subclasses may keep their own list).
    std::vector<ui::IndexPath> selectedIndexPaths;
    bool mulChoice = false;
    bool defaultEditing = false;
    bool showAllIndex = false;
    StringBlock objectComparisonStringBlock;
    CompareBlock comparisonObjectSelector;
    std::function<void(EMChooseViewController&)> viewDidLoadBlock;
    std::function<Sections(EMChooseViewController&)> loadDataSourceBlock;
    std::function<std::shared_ptr<ui::TableViewCell>(ui::TableView&, const ui::IndexPath&)> cellForRowAtIndexPathBlock;
    std::function<double(ui::TableView&, const ui::IndexPath&)> heightForRowAtIndexPathCompletion;
    std::function<void(ui::TableView&, const ui::IndexPath&)> didSelectRowAtIndexPathCompletion;

    // The navigation bar's "choose" / "down" button.
    const std::shared_ptr<ui::Button>& chooseButton() const { return chooseButton_; }

    // The section lists of `records`: every record in the list named by the
    // collation for its text (upper-cased), each list in the comparison's
    // order; also refills sectionTitles.
    Sections sortRecords(const std::vector<Record>& records);
    // The collation's section of the upper-cased text; -1 for a missing or empty text.
    int sectionForString(const std::optional<std::string>& text) const;
    // The record shown at `path`, or null.
    Record recordAt(const ui::IndexPath& path) const;

    virtual void loadDataSource();
    virtual void doneAction(ui::Control* sender);
    void chooseAction(ui::Control& button);

    void viewDidLoad() override;

    // Table
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    static constexpr double kHeaderHeight = 22;

protected:
    // Pops the chooser from its navigation stack, animated.
    void popSelf();

private:
    std::weak_ptr<EMChooseViewDelegate> delegate_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Button> chooseButton_;
};
