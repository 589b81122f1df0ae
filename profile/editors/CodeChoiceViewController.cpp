/*
 * Runs the shared choice list: viewDidLoad checks the row matching the opener's text, a tap moves
 * the checkmark and calls the subclass hooks in a fixed order, and save posts the row's code. A
 * success stores the code and hands over to announceAndClose; a refusal or a failure goes to the
 * refused or failed hook.
 */
#include "profile/editors/CodeChoiceViewController.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/editors/StoredUserInfo.h"

void CodeChoiceViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const auto& texts = rowTexts();
    // If several rows match, the last one wins. With no match, or no current text, no row starts
    // checked.
    if (const auto& current = currentText()) {
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == *current) {
                checkedRow_ = int(i);
            }
        }
    }
    const ui::Rect screen = ui::Screen::bounds();
    table_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()),
                                             ui::TableViewStyle::Grouped);
    // The page starts below the bar: the table follows the page's size, so its end can be reached.
    table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto me = sharedController();
    // The aliasing constructor shares the controller's ownership while pointing at its data-source
    // base, so the table's pointer keeps the whole controller alive.
    table_->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table_->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table_->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    view()->addSubview(table_);
}

int CodeChoiceViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(rowTexts().size());
}

std::shared_ptr<ui::TableViewCell> CodeChoiceViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCell("ChoiceCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "ChoiceCell");
    }
    // at() throws for a row outside rowTexts, so the row count must come from the same list.
    cell->textLabel()->setText(rowTexts().at(size_t(indexPath.row)));
    cell->setAccessoryType(checkedRow_ == indexPath.row ? ui::TableViewCellAccessoryType::Checkmark
                                                        : ui::TableViewCellAccessoryType::None);
    return cell;
}

void CodeChoiceViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Whatever the opener and the reply do, the screen stays for this tap.
    auto keep = sharedController();
    if (deselectsTappedRow()) {
        table.deselectRowAtIndexPath(indexPath, true);
    }
    checkedRow_ = indexPath.row;
    // Only cells on screen are updated here. Off-screen rows get their mark from checkedRow_ when
    // cellForRowAtIndexPath makes them.
    for (int row = 0; row < int(rowTexts().size()); ++row) {
        if (auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))) {
            cell->setAccessoryType(row == indexPath.row ? ui::TableViewCellAccessoryType::Checkmark
                                                        : ui::TableViewCellAccessoryType::None);
        }
    }
    // The order is fixed: note the code, tell the opener, then send. The opener sees the new text
    // even if the save later fails.
    noteChoice(codeOfRow(indexPath.row));
    tellOpener(rowTexts().at(size_t(indexPath.row)));
    save(indexPath.row);
}

void CodeChoiceViewController::save(int row)
{
    // Row 0 sends 1 and row 1 sends 2.
    const int64_t code = codeOfRow(row);
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        savePath(), platform::Json{{codeKey(), code}},
        [weak, row, code](const platform::Json& reply) {
            auto self = std::static_pointer_cast<CodeChoiceViewController>(weak.lock());
            if (!self) {
                return;
            }
            // On a refusal nothing is stored and the screen stays open.
            if (!self->isSaved(reply)) {
                self->refused(reply);
                return;
            }
            // The code is stored as text, so row 1 is stored as "2".
            stored_user_info::setKeys(platform::Json{{self->codeKey(), std::to_string(code)}});
            self->announceAndClose(row, code);
        },
        [weak](const platform::HttpError& error) {
            // A failure reaches the hook only while the screen still exists.
            if (auto self = std::static_pointer_cast<CodeChoiceViewController>(weak.lock())) {
                self->failed(error);
            }
        });
}

void CodeChoiceViewController::refused(const platform::Json& reply)
{
    const auto message = TvReply::text(reply, "message");
    // A missing or empty "message" shows no hint at all.
    if (message && !message->empty()) {
        showHint(*this, *message);
    }
}

void CodeChoiceViewController::popSelf()
{
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}
