#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// What the two one-tap choice editors of the profile share (gender and
// relationship stage): a grouped list of two 45-point rows under a 10-point
// header with a checkmark on the current value. A tap moves the checkmark,
// tells the opener the tapped text before anything is sent, and saves the
// row's code (row 0 code 1, row 1 code 2), also when it is the current value.
// A saved code is written alone into the stored record as text, announced
// and the screen closes.
class CodeChoiceViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 45;
    static constexpr double kHeaderHeight = 10;

    // The code of a row: 1 for the first, 2 for the second.
    static int64_t codeOfRow(int row) { return row + 1; }

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override
    {
        return kRowHeight;
    }
    double heightForHeaderInSection(ui::TableView& tableView, int section) override { return kHeaderHeight; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // What differs between the editors.
    virtual const std::vector<std::string>& rowTexts() const = 0;
    // The opener's current text (the row with this text starts checked).
    virtual const std::optional<std::string>& currentText() const = 0;
    virtual bool deselectsTappedRow() const = 0;
    virtual void tellOpener(const std::string& text) = 0;
    virtual void noteChoice(int64_t code) = 0;
    virtual const char* savePath() const = 0;
    virtual const char* codeKey() const = 0;
    virtual bool isSaved(const platform::Json& reply) const = 0;
    // After the stored record took the code: the notification and the closing.
    virtual void announceAndClose(int row, int64_t code) = 0;
    // An unsuccessful reply: its "message" as a hint, when it gives one.
    virtual void refused(const platform::Json& reply);
    virtual void failed(const platform::HttpError& error) = 0;

    void popSelf();
    std::shared_ptr<ui::TableView> table_;

private:
    void save(int row);
    std::optional<int> checkedRow_;
};
