/*
 * Shared parts of a one-field name editor: a grouped, screen-sized table with this controller as
 * source and delegate, a black "保存" item that calls getSaveNickname, a text field whose typing is
 * capped at kNameLimit, and rows that cannot be selected and are filled by fillRow.
 */
#include "profile/editors/NameFieldViewController.h"

#include "foundation/input/TextLimit.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

std::shared_ptr<ui::TableView> NameFieldViewController::makeTable(bool grey)
{
    const ui::Rect screen = ui::Screen::bounds();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()),
                                                 ui::TableViewStyle::Grouped);
    // The page starts below the bar: the table follows the page's size, so its end can be reached.
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto me = sharedController();
    // The aliasing constructor shares the controller's ownership while pointing at each delegate
    // base.
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    // Without grey the table keeps its default background.
    if (grey) {
        table->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    }
    view()->addSubview(table);
    return table;
}

void NameFieldViewController::addSaveButton()
{
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // Held weakly, so a tap after the screen is gone does nothing.
    auto item = ui::BarButtonItem::withTitle("保存", [weak](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<NameFieldViewController>(weak.lock())) {
            self->getSaveNickname();
        }
    });
    item->setTintColor(platform::Color::black());
    navigationItem().setRightBarButtonItem(item);
}

std::shared_ptr<ui::TextField> NameFieldViewController::makeField()
{
    // The field is inset 10 points on each side and is 30 points tall at y 7. On a 375-point-wide
    // screen it is 355 points wide.
    auto field = std::make_shared<ui::TextField>(ui::Rect(10, 7, ui::Screen::bounds().width() - 20, 30));
    field->setFont(platform::Font::systemFont(14));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setDelegate(std::shared_ptr<ui::TextFieldDelegate>(sharedController(), static_cast<ui::TextFieldDelegate*>(this)));
    return field;
}

std::shared_ptr<ui::TableViewCell> NameFieldViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath&)
{
    auto cell = table.dequeueReusableCell("NameCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "NameCell");
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Every returned cell, new or reused, is filled again by fillRow.
    fillRow(*cell);
    return cell;
}

bool NameFieldViewController::textFieldShouldReturn(ui::TextField& field)
{
    // The return key only closes the keyboard; it does not save.
    field.resignFirstResponder();
    return true;
}

bool NameFieldViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                            const std::string& replacement)
{
    // limitTyping decides whether this edit goes in, with kNameLimit as the cap.
    return limitTyping(field, range, replacement, kNameLimit);
}

void NameFieldViewController::popSelf()
{
    // Outside a navigation controller nothing happens and the screen stays.
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}
