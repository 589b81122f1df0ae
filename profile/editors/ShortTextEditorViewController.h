#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

// What the introduction and signature editors share: a grouped grey table of
// one 60-point row under a 10-point header holding a multi-line input with the
// counter of characters left at its lower right, "保存" in the navigation bar,
// a typed line break closing the keyboard instead of entering the text, the
// typing limit of 30 whole characters (limitTyping: a character that does
// not fit is refused whole; the counter counts the same characters), and the
// save: a text of only blanks (isBlankText) refused with an alert, over the
// save limit (in the same characters) an alert and nothing sent, an empty
// text sent as the clearing of the key, else the one key sent, written alone into the
// stored record on success, "保存成功" and the screen closing one second
// later; a refusal shows its message in the alert, a network failure the hint
// "网络故障".
class ShortTextEditorViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::TextViewDelegate {
public:
    static constexpr size_t kTypingLimit = 30;
    static constexpr double kRowHeight = 60;
    static constexpr double kHeaderHeight = 10;
    static constexpr double kCloseDelay = 1.0;
    // The input's distance from the row's sides.
    static constexpr double kSideMargin = 10;

    // What the counter shows for `text`: the characters left under the typing limit.
    static std::string counterFor(const std::string& text);

    ShortTextEditorViewController() { setHidesBottomBarWhenPushed(true); }

    void viewDidLoad() override;

    // The input and the counter (made when the row is first filled).
    virtual std::shared_ptr<ui::TextView> input() const = 0;
    virtual std::shared_ptr<ui::Label> counter() const = 0;
    // "保存": checks the save limit, then sends the input's text.
    void save();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override
    {
        return kRowHeight;
    }
    double heightForHeaderInSection(ui::TableView& tableView, int section) override { return kHeaderHeight; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

protected:
    // What one editor saves: the request's path and key (also the stored
    // record's key), the most characters it sends and the alert's message
    // beyond, and the alert's message for a text of blanks.
    struct SaveRule {
        const char* path;
        const char* key;
        size_t saveLimit;
        const char* tooLong;
        const char* blank;
    };
    virtual SaveRule saveRule() const = 0;
    // Fills the one row (the cell is of the title-and-detail style, without highlight).
    virtual void fillRow(ui::TableViewCell& cell) = 0;
    // Adds a view to the row's content; a view that stretches with the row
    // is fitted first to end kSideMargin before the content's right edge as
    // the content is now, so that it still does once the table gives the row
    // its width.
    static void addToRow(ui::TableViewCell& cell, const std::shared_ptr<ui::View>& view);
    // The table made in viewDidLoad, before it is added to the view.
    virtual void tableMade(const std::shared_ptr<ui::TableView>& table) {}

    // The input at (10, 3), full width less 20, 50 high, system font 15,
    // clear, stretching with the row, the screen as its delegate.
    std::shared_ptr<ui::TextView> makeInput(const std::string& text);
    // A counter label of 23 x 32 points, font 15, grey 154, its right edge on
    // the input's and its centre 15 points below the row's centre.
    static std::shared_ptr<ui::Label> makeCounter(const std::string& text);

    std::shared_ptr<ui::TableView> table_;

private:
    void replied(const platform::Json& reply, const std::string& text);
    void saved(const std::string& text);

    std::shared_ptr<ui::AlertView> alert_;
};
