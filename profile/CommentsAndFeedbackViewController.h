/*
 * Declares the feedback category screen, which serves as its own table data source and delegate.
 * The table and the two parallel string vectors are public and stay empty until viewDidLoad runs
 * AllController and then getDataSource. typeOfRow turns a zero-based row into the one-based
 * category type that is handed to the form.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The feedback categories: five rows, each opening the feedback form for
// its category (titled with the category's name).
class CommentsAndFeedbackViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    // Shown in every section header, centred in a small grey multi-line label.
    static constexpr const char* kHeaderText =
        "你对Lunavy的反馈将有专人跟进，或关注“Lunavy”微信公众号进行反馈";

    CommentsAndFeedbackViewController();

    std::string className() const override { return "CommentsAndFeedbackViewController"; }

    // Null until AllController runs.
    std::shared_ptr<ui::TableView> comments;
    // Paired by index with commentsadtaArray2. The row count is the smaller of the two sizes.
    std::vector<std::string> commentsdataArray;   // titles
    std::vector<std::string> commentsadtaArray2;  // subtitles

    // The type sent for the category of row `row` ("1" to "5").
    static std::string typeOfRow(size_t row) { return std::to_string(row + 1); }

    void viewDidLoad() override;
    void AllController();
    void getDataSource();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    // Pushes the form for valid rows and deselects every tapped row.
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
