/*
 * Gives sectioned user lists their shared table, search and refresh behaviour. dataSource holds
 * one list per collation title, shown at table section index + 1, because section 0 is left for
 * the subclass's fixed rows. sortDataArray refreshes sectionTitles and returns new lists from
 * pinyin_sections. Header heights, index titles and index jumps all skip empty lists. Searching
 * copies contactsSource into searchSource_ and lets list_parts fill the subclass's search
 * controller. The table, search bar and refresh view are made on first access and use this
 * controller as their delegate.
 */
#include "friends/lists/SectionedUsersViewController.h"

#include <algorithm>

#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "friends/lists/ListSearchParts.h"
#include "friends/lists/PinyinSections.h"
#include "platform/im/ImClient.h"
#include "platform/ui/IndexedCollation.h"
#include "platform/ui/Label.h"

namespace {

const platform::Color kSectionBackground = platform::Color::rgbf(242 / 255.0, 242 / 255.0, 242 / 255.0);

}  // namespace

FriendDataPtr SectionedUsersViewController::userOf(const std::any& item)
{
    // Any result holding something other than a FriendDataPtr gives null.
    const auto* user = std::any_cast<FriendDataPtr>(&item);
    return user ? *user : nullptr;
}

void SectionedUsersViewController::listenToImClient()
{
    // Repeated calls add no second listener.
    if (listening_) {
        return;
    }
    listening_ = true;
    platform::ImClient::shared().addImListener(as<platform::ImChatDelegate>());
}

const std::shared_ptr<ui::TableView>& SectionedUsersViewController::tableView()
{
    if (!tableView_) {
        tableView_ = std::make_shared<ui::TableView>(ui::Rect(), ui::TableViewStyle::Plain);
        // as<T>() makes a pointer that shares ownership with the controller's own shared pointer
        // but points at its T base. This lets these delegates refer to this same object.
        tableView_->setDataSource(as<ui::TableViewDataSource>());
        tableView_->setDelegate(as<ui::TableViewDelegate>());
    }
    return tableView_;
}

const std::shared_ptr<EMSearchBar>& SectionedUsersViewController::searchBar()
{
    if (!searchBar_) {
        searchBar_ = list_parts::makeSearchBar(as<ui::SearchBarDelegate>());
    }
    return searchBar_;
}

const std::shared_ptr<ui::ElasticRefreshView>& SectionedUsersViewController::slimeView()
{
    if (!slimeView_) {
        slimeView_ = list_parts::makeSlimeView(as<ui::ElasticRefreshViewDelegate>());
    }
    return slimeView_;
}

std::vector<std::vector<FriendDataPtr>> SectionedUsersViewController::sortDataArray(
    const std::vector<FriendDataPtr>& users)
{
    // The collation is asked fresh on each call, so titles follow the current one.
    auto collation = ui::IndexedCollation::currentCollation();
    // The table is reloaded while sectionTitles is empty, before the new titles are stored and the
    // new lists are built.
    sectionTitles.clear();
    if (tableView_) {
        tableView_->reloadData();
    }
    sectionTitles = collation->sectionTitles();
    return pinyin_sections::sections(users, *collation);
}

int SectionedUsersViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // One more section than there are lists, because the fixed rows take section 0 and list i is
    // drawn as section i + 1. For example, 27 lists give 28 sections.
    return int(dataSource.size()) + 1;
}

double SectionedUsersViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

double SectionedUsersViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // For section 0, section - 1 wraps to the largest size_t, which is past every list. So the
    // fixed section gets no header, and neither does an empty list.
    const size_t list = size_t(section - 1);
    return section >= 1 && list < dataSource.size() && !dataSource[list].empty() ? kHeaderHeight : 0;
}

std::shared_ptr<ui::View> SectionedUsersViewController::viewForHeaderInSection(ui::TableView& tableView, int section)
{
    // Uses the height rule as the test, so a section without a header also gets no view.
    if (heightForHeaderInSection(tableView, section) == 0) {
        return nullptr;
    }
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, tableView.width(), kHeaderHeight));
    header->setBackgroundColor(kSectionBackground);
    auto label = std::make_shared<ui::Label>(ui::Rect(15, 0, 100, kHeaderHeight));
    label->setBackgroundColor(platform::Color::clear());
    label->setTextColor(platform::Color::rgbf(140 / 255.0, 140 / 255.0, 140 / 255.0));
    const size_t title = size_t(section - 1);
    // A title index beyond sectionTitles leaves the label empty.
    label->setText(title < sectionTitles.size() ? sectionTitles[title] : std::string());
    header->addSubview(label);
    return header;
}

std::vector<std::string> SectionedUsersViewController::sectionIndexTitlesForTableView(ui::TableView&)
{
    std::vector<std::string> titles;
    // Only titles of non-empty lists go into the index, so the index can be shorter than
    // sectionTitles.
    for (size_t i = 0; i < dataSource.size() && i < sectionTitles.size(); ++i) {
        if (!dataSource[i].empty()) {
            titles.push_back(sectionTitles[i]);
        }
    }
    return titles;
}

int SectionedUsersViewController::sectionForSectionIndexTitle(ui::TableView&, const std::string& title, int index)
{
    for (size_t i = 0; i < dataSource.size() && i < sectionTitles.size(); ++i) {
        if (!dataSource[i].empty() && sectionTitles[i] == title) {
            // The matching title maps back to its table section, list + 1. A title that is not
            // found falls back to the index the table passed in.
            return int(i) + 1;
        }
    }
    return index;
}

bool SectionedUsersViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Rows of the fixed first section cannot be edited. User rows get the Delete style.
    return indexPath.section > 0;
}

ui::TableViewCellEditingStyle SectionedUsersViewController::editingStyleForRowAtIndexPath(ui::TableView&,
                                                                                          const ui::IndexPath&)
{
    return ui::TableViewCellEditingStyle::Delete;
}

void SectionedUsersViewController::scrollViewDidScroll(ui::ScrollView&)
{
    // The refresh view only hears of scrolling once it has been made.
    if (slimeView_) {
        slimeView_->scrollViewDidScroll();
    }
}

void SectionedUsersViewController::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    if (slimeView_) {
        slimeView_->scrollViewDidEndDragging();
    }
}

bool SectionedUsersViewController::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    return true;
}

void SectionedUsersViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text)
{
    // Each keystroke searches a fresh copy of contactsSource. The member keeps that copy alive,
    // because the search holds it only weakly.
    searchSource_ = std::make_shared<RealtimeSearchUtil::Items>(contactsSource.begin(), contactsSource.end());
    list_parts::search(
        searchSource_, text,
        [](const std::any& item) -> std::optional<std::string> {
            FriendDataPtr user = userOf(item);
            return user ? user->userName : std::nullopt;
        },
        searchController());
}

void SectionedUsersViewController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.resignFirstResponder();
}

void SectionedUsersViewController::searchBarCancelButtonClicked(ui::SearchBar& bar)
{
    list_parts::cancel(bar);
}

void SectionedUsersViewController::removeFromSections(const FriendDataPtr& user)
{
    // Looks through the lists and stops at the first one holding the user. If the user is in none,
    // nothing changes and the table is not touched.
    for (size_t list = 0; list < dataSource.size(); ++list) {
        auto& users = dataSource[list];
        auto it = std::find(users.begin(), users.end(), user);
        if (it == users.end()) {
            continue;
        }
        auto& table = tableView();
        // The row path uses list + 1 to account for the fixed first section.
        const ui::IndexPath path = ui::IndexPath::forRow(int(it - users.begin()), int(list) + 1);
        // The list and contactsSource change inside the update block, so the row count after the
        // fading delete agrees with the data. Every copy of the user leaves contactsSource.
        table->beginUpdates();
        users.erase(it);
        contactsSource.erase(std::remove(contactsSource.begin(), contactsSource.end(), user), contactsSource.end());
        table->deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
        table->endUpdates();
        return;
    }
}
