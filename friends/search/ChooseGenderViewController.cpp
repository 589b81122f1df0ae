/*
 * Lists the three gender rows of dataArray in a grouped table and checks the one equal to
 * chooseGender. A tap rewrites the tapped cell's text and reads it back as the choice. The choice
 * goes first to the weak target's backSex, then to block, and then the chooser pops off the
 * navigation stack. The controller holds itself for the whole tap, so all three steps still run if
 * one of them drops the last other reference to it.
 */
#include "friends/search/ChooseGenderViewController.h"

#include "friends/search/SearchFriendsViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

ChooseGenderViewController::ChooseGenderViewController()
{
    // The chooser covers the bottom bar while it is pushed.
    setHidesBottomBarWhenPushed(true);
}

void ChooseGenderViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto& root = view();
    root->setBackgroundColor(platform::Color::white());
    gendertable = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Grouped);
    auto me = sharedController();
    // The data source and delegate pointers alias the controller's own shared pointer, so they
    // share its ownership rather than pointing at it raw.
    gendertable->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    gendertable->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    root->addSubview(gendertable);
}

int ChooseGenderViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataArray.size());
}

std::shared_ptr<ui::TableViewCell> ChooseGenderViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                     const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kCellIdentifier);
    }
    const size_t row = size_t(indexPath.row);
    const std::string text = row < dataArray.size() ? dataArray[row] : std::string();
    cell->textLabel()->setText(text);
    // Only the row whose text equals chooseGender gets the checkmark; an absent chooseGender
    // checks none.
    cell->setAccessoryType(chooseGender && *chooseGender == text ? ui::TableViewCellAccessoryType::Checkmark
                                                                 : ui::TableViewCellAccessoryType::None);
    return cell;
}

double ChooseGenderViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

double ChooseGenderViewController::heightForHeaderInSection(ui::TableView&, int)
{
    return kHeaderHeight;
}

void ChooseGenderViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = tableView.cellForRowAtIndexPath(indexPath);
    if (!cell) {
        return;
    }
    // The target or the callback may let the chooser go; it stays for this tap.
    auto keep = sharedController();
    switch (indexPath.row) {
    case 0:
        // Row 0 shows "无" but is emptied before its text is read, so choosing it hands back an
        // empty string.
        cell->textLabel()->setText("");
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        break;
    case 1:
        cell->textLabel()->setText("男");
        cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
        break;
    case 2:
        cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
        cell->textLabel()->setText("女");
        break;
    default:
        break;
    }
    // The choice is read back from the cell, so a row past 2 hands back whatever text that cell
    // already shows.
    const std::string chosen = cell->textLabel()->text();
    if (auto target = objc.lock()) {
        target->backSex(chosen);
    }
    if (block) {
        block(chosen);
    }
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

void ChooseGenderViewController::didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath)) {
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
}
