/*
 * Runs the generic people chooser: it builds the table on first use, and viewDidLoad fits the
 * table, the collation and the navigation bar's choose button into the view. loadDataSource fills
 * `dataSource` either straight from loadDataSourceBlock or by filing the delegate's records into
 * collation sections through sortRecords. Ticked rows are kept as index paths in
 * `selectedIndexPaths`; doneAction turns them back into records for the delegate and then pops the
 * chooser. Each optional block, when set, replaces the matching default table behaviour.
 */
#include "friends/picker/EMChooseViewController.h"

#include <algorithm>
#include <cctype>

#include "foundation/controls/BaseTableViewCell.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/Localized.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

const platform::Color kHeaderBackground = platform::Color::rgbf(242 / 255.0, 242 / 255.0, 242 / 255.0);
const platform::Color kHeaderText = platform::Color::rgbf(140 / 255.0, 140 / 255.0, 140 / 255.0);

// Upper-cases the ASCII letters; other characters stay as they are.
std::string upperCased(std::string text)
{
    // std::toupper needs a value representable as unsigned char, hence the cast; a plain negative
    // char would be outside its range.
    for (char& c : text) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

EMChooseViewController::EMChooseViewController()
{
    setEdgesForExtendedLayout(ui::RectEdgeNone);
}

EMChooseViewController::~EMChooseViewController()
{
    // The table holds raw pointers back to this controller, and another owner may keep the table
    // alive, so those pointers are cleared before the controller is destroyed.
    if (tableView_) {
        tableView_->setDataSource(static_cast<ui::TableViewDataSource*>(nullptr));
        tableView_->setDelegate(static_cast<ui::TableViewDelegate*>(nullptr));
    }
}

const std::shared_ptr<ui::TableView>& EMChooseViewController::tableView()
{
    // Built lazily and sized to the view's bounds at the first call; viewDidLoad makes that call
    // after the view exists.
    if (!tableView_) {
        tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
        tableView_->setDataSource(static_cast<ui::TableViewDataSource*>(this));
        tableView_->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    }
    return tableView_;
}

void EMChooseViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Kept so that sortRecords and sectionForString use one collation; before this runs they fall
    // back to the current collation themselves.
    indexCollation = ui::IndexedCollation::currentCollation();
    chooseButton_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, 60, 40));
    chooseButton_->setBackgroundColor(platform::Color::clear());
    chooseButton_->setTitle(Localized("choose"), ui::ControlStateNormal);
    chooseButton_->setTitle(Localized("down"), ui::ControlStateSelected);
    // The button belongs to this controller, so its action captures only a weak reference; a
    // strong one would keep the controller alive through its own button.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    chooseButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& button) {
        if (auto self = std::dynamic_pointer_cast<EMChooseViewController>(weak.lock())) {
            self->chooseAction(button);
        }
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(chooseButton_));
    view()->addSubview(tableView());
    tableView()->setEditing(defaultEditing);
    // Runs last so the block already finds the button and the table in place.
    if (viewDidLoadBlock) {
        viewDidLoadBlock(*this);
    }
}

// ---- Sections -----------------------------------------------------------------------

EMChooseViewController::Sections EMChooseViewController::sortRecords(const std::vector<Record>& records)
{
    auto collation = indexCollation ? indexCollation : ui::IndexedCollation::currentCollation();
    sectionTitles = collation->sectionTitles();
    const size_t count = sectionTitles.size();
    // One extra list beyond the titles: records are only filed where the section is below `count`,
    // so that last list stays empty. With 27 titles there are 28 lists. Without
    // objectComparisonStringBlock, every list stays empty.
    Sections sections(count + 1);
    if (objectComparisonStringBlock) {
        for (const auto& record : records) {
            if (!record) {
                continue;
            }
            // A missing text is filed as an empty string; a section outside the titles drops the
            // record.
            const int section = collation->sectionForObject(upperCased(objectComparisonStringBlock(record).value_or("")));
            if (section >= 0 && size_t(section) < count) {
                sections[size_t(section)].push_back(record);
            }
        }
    }
    if (comparisonObjectSelector) {
        for (auto& list : sections) {
            // A stable sort keeps records that compare equal in the order they came in.
            std::stable_sort(list.begin(), list.end(),
                             [this](const Record& a, const Record& b) { return comparisonObjectSelector(a, b) < 0; });
        }
    }
    return sections;
}

int EMChooseViewController::sectionForString(const std::optional<std::string>& text) const
{
    if (!text || text->empty()) {
        return -1;
    }
    auto collation = indexCollation ? indexCollation : ui::IndexedCollation::currentCollation();
    return collation->sectionForObject(upperCased(*text));
}

EMChooseViewController::Record EMChooseViewController::recordAt(const ui::IndexPath& path) const
{
    // Any path outside the sections or rows yields null instead of throwing.
    if (path.section < 0 || size_t(path.section) >= dataSource.size()) {
        return nullptr;
    }
    const auto& list = dataSource[size_t(path.section)];
    return path.row >= 0 && size_t(path.row) < list.size() ? list[size_t(path.row)] : nullptr;
}

// ---- Loading and finishing ------------------------------------------------------------

void EMChooseViewController::loadDataSource()
{
    // The block's sections replace `dataSource` entirely, with no HUD and no delegate call.
    if (loadDataSourceBlock) {
        dataSource = loadDataSourceBlock(*this);
        tableView()->reloadData();
        return;
    }
    auto chooser = delegate();
    if (!chooser) {
        return;
    }
    auto records = chooser->viewControllerLoadDataSource(*this);
    // No delegate, or null records, leaves `dataSource` and the table as they were.
    if (!records) {
        return;
    }
    showHudInView(*this, *view(), Localized("loadData"));
    auto sections = sortRecords(*records);
    // The sorted sections are appended after any lists `dataSource` already holds.
    dataSource.insert(dataSource.end(), sections.begin(), sections.end());
    hideHud(*this);
    tableView()->reloadData();
}

void EMChooseViewController::doneAction(ui::Control*)
{
    if (auto chooser = delegate()) {
        std::vector<Record> chosen;
        // Paths are resolved against the current `dataSource`; any that no longer point at a
        // record are skipped. The order of the records follows the order of the ticks.
        for (const auto& path : selectedIndexPaths) {
            if (auto record = recordAt(path)) {
                chosen.push_back(record);
            }
        }
        chooser->viewController(*this, chosen);
    }
    // Pops even when no delegate is set.
    popSelf();
}

void EMChooseViewController::chooseAction(ui::Control& button)
{
    // Holds a strong reference so the controller outlives the pop that doneAction may trigger
    // during this call.
    auto keep = sharedController();
    button.setSelected(!button.isSelected());
    // First tap: the button becomes selected and editing starts. Second tap: editing ends and the
    // choice is finished.
    if (button.isSelected()) {
        tableView()->setEditing(true, true);
    } else {
        tableView()->setEditing(false, true);
        doneAction(nullptr);
    }
}

void EMChooseViewController::popSelf()
{
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

// ---- Table ------------------------------------------------------------------------------

int EMChooseViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // The count includes the trailing empty list.
    return int(dataSource.size());
}

int EMChooseViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    return section >= 0 && size_t(section) < dataSource.size() ? int(dataSource[size_t(section)].size()) : 0;
}

std::shared_ptr<ui::TableViewCell> EMChooseViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath)
{
    // The block builds the whole cell; the default avatar and name below are skipped.
    if (cellForRowAtIndexPathBlock) {
        return cellForRowAtIndexPathBlock(tableView, indexPath);
    }
    // A reused cell that is not a BaseTableViewCell fails the cast, so a new one is made.
    auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell("ContactListCell"));
    if (!cell) {
        cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "ContactListCell");
    }
    auto record = recordAt(indexPath);
    // A null record shows the placeholder avatar and an empty name.
    image_view_remote::TvSetImageWithUrl(cell->imageViewShared(), record ? record->userImg.value_or("") : "",
                                         platform::Image::named("AvatarPlaceHolder"));
    cell->textLabel()->setText(record ? record->userName.value_or("") : "");
    return cell;
}

double EMChooseViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    return heightForRowAtIndexPathCompletion ? heightForRowAtIndexPathCompletion(tableView, indexPath) : 50;
}

double EMChooseViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    if (section < 0 || size_t(section) >= dataSource.size()) {
        return 0;
    }
    // Empty sections get no header unless showAllIndex is set.
    return showAllIndex || !dataSource[size_t(section)].empty() ? kHeaderHeight : 0;
}

std::shared_ptr<ui::View> EMChooseViewController::viewForHeaderInSection(ui::TableView& tableView, int section)
{
    // A header of zero height gets no view at all.
    if (heightForHeaderInSection(tableView, section) == 0) {
        return nullptr;
    }
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, tableView.width(), kHeaderHeight));
    header->setBackgroundColor(kHeaderBackground);
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 0, 100, kHeaderHeight));
    label->setBackgroundColor(platform::Color::clear());
    label->setTextColor(kHeaderText);
    // The trailing list has no title, so if its header is shown the label is empty.
    label->setText(size_t(section) < sectionTitles.size() ? sectionTitles[size_t(section)] : std::string());
    header->addSubview(label);
    return header;
}

std::vector<std::string> EMChooseViewController::sectionIndexTitlesForTableView(ui::TableView&)
{
    std::vector<std::string> titles;
    // Only titled sections can be indexed, so the extra list never appears; empty sections are
    // left out unless showAllIndex is set.
    for (size_t i = 0; i < dataSource.size() && i < sectionTitles.size(); ++i) {
        if (showAllIndex || !dataSource[i].empty()) {
            titles.push_back(sectionTitles[i]);
        }
    }
    return titles;
}

int EMChooseViewController::sectionForSectionIndexTitle(ui::TableView&, const std::string& title, int index)
{
    // The index may skip empty sections, so a title's position in the index can differ from its
    // section. The title is looked up again, and `index` is only the fallback.
    for (size_t i = 0; i < dataSource.size() && i < sectionTitles.size(); ++i) {
        if ((showAllIndex || !dataSource[i].empty()) && sectionTitles[i] == title) {
            return int(i);
        }
    }
    return index;
}

void EMChooseViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // The completion replaces the default tracking, so `selectedIndexPaths` stays untouched when
    // it is set.
    if (didSelectRowAtIndexPathCompletion) {
        didSelectRowAtIndexPathCompletion(tableView, indexPath);
        return;
    }
    // A path is recorded once, however often it is selected.
    if (std::find(selectedIndexPaths.begin(), selectedIndexPaths.end(), indexPath) == selectedIndexPaths.end()) {
        selectedIndexPaths.push_back(indexPath);
    }
}

void EMChooseViewController::didDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Erase-remove drops every copy of the path; a path that was never ticked changes nothing.
    selectedIndexPaths.erase(std::remove(selectedIndexPaths.begin(), selectedIndexPaths.end(), indexPath),
                             selectedIndexPaths.end());
}
