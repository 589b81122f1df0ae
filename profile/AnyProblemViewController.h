#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/input/KeyboardFit.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

// The feedback form of one category: the feedback text (with its grey
// placeholder behind it), a contact field and "提交" right under them, clear
// of the keyboard and its bar. A text of blanks is no feedback. Once the
// service took the feedback, the screen goes back to the root of the stack a
// second later.
class AnyProblemViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::TextViewDelegate,
                                 public ui::TextFieldDelegate,
                                 public ui::AlertViewDelegate {
public:
    static constexpr const char* kSubmitPath = "feedback/add";
    static constexpr const char* kPlaceholder = "请简要描叙你的问题和意见";
    // The space between the contact row and "提交".
    static constexpr double kSubmitGap = 20;

    AnyProblemViewController();

    std::string className() const override { return "AnyProblemViewController"; }

    std::string ComplainNumber;
    void setComplainNumber(const std::string& number) { ComplainNumber = number; }

    std::shared_ptr<ui::TableView> commentsView;
    std::shared_ptr<ui::TextView> commentsview;  // the placeholder
    std::shared_ptr<ui::Label> typenumber;
    std::shared_ptr<ui::Label> username;
    std::shared_ptr<ui::TextView> comments;      // the feedback text
    std::shared_ptr<ui::TextField> iphonenumber;
    std::shared_ptr<ui::Button> submitButton;

    void viewDidLoad() override;
    void AllController();
    void CreateSubmit();
    void SubmitComments();
    void BackToMine();

    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::string titleForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override { return 30; }
    double heightForFooterInSection(ui::TableView& tableView, int section) override { return 1e-11; }

    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    void makeInputs();
    // While the keyboard is up the table ends at its bar and scrolls "提交" whole above it.
    KeyboardFit keyboardFit_;
    std::shared_ptr<ui::AlertView> alert_;
};
