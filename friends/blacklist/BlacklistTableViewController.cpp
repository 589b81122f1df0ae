/*
 * Fetches the blacklist once when the view loads, appends the names to dataSourceArr, and shows
 * one BlackListCell per name. Each cell looks up its member's profile asynchronously. Its button
 * calls unblock, which removes the row by name once the service confirms. Callbacks hold the
 * screen and cells weakly, so answers that arrive after either is gone are dropped.
 */
#include "friends/blacklist/BlacklistTableViewController.h"

#include <algorithm>

#include "foundation/account/TvClaimTools.h"
#include "foundation/account/TvTools.h"
#include "friends/blacklist/BlackListCell.h"
#include "platform/im/ImClient.h"

void BlacklistTableViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    auto& table = tableView();
    // An empty footer view keeps the table from drawing empty separator rows below the last name.
    table->setTableFooterView(std::make_shared<ui::View>());
    table->registerClass<BlackListCell>("BlackListCell");
    // Held weakly so a pending fetch does not keep a closed screen alive.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    platform::ImClient::shared().fetchImBlockedList(
        [weak](const std::vector<std::string>& names, const platform::ImErrorOpt& error) {
            auto self = std::static_pointer_cast<BlacklistTableViewController>(weak.lock());
            if (!self || error) {
                return;  // not reported: the list stays empty
            }
            // Names are appended rather than replacing the list; viewDidLoad is the only place
            // that fetches.
            self->dataSourceArr.insert(self->dataSourceArr.end(), names.begin(), names.end());
            self->tableView()->reloadData();
        });
}

int BlacklistTableViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataSourceArr.size());
}

double BlacklistTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return BlackListCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> BlacklistTableViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                      const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<BlackListCell>(tableView.dequeueReusableCell("BlackListCell", indexPath));
    if (!cell) {
        cell = std::make_shared<BlackListCell>();
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const std::string name =
        indexPath.row >= 0 && size_t(indexPath.row) < dataSourceArr.size() ? dataSourceArr[size_t(indexPath.row)] : "";
    // Clearing only on a name change means a cell shown again for the same member keeps its avatar
    // while the lookup repeats.
    if (cell->shownName != name) {
        // A reused cell shows nothing of the member it showed before.
        cell->shownName = name;
        cell->setData(nullptr);
    }
    std::weak_ptr<ui::View> weakCell = cell;
    // A profile lookup starts each time the row is displayed, even when the cell already shows
    // that member.
    TvTools::getOneUserInfomationByHxKey(
        name,
        [weakCell, name](const FriendDataPtr& record, const std::optional<std::string>&) {
            auto shown = std::static_pointer_cast<BlackListCell>(weakCell.lock());
            // An answer for a row the cell no longer shows is dropped.
            if (shown && shown->shownName == name) {
                shown->setData(record);
            }
        },
        nullptr);
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // The block captures the name, not the row, because rows can shift before the button is
    // pressed.
    cell->setRefreshListBlock([weak, name](BlackListCell&) {
        if (auto self = std::static_pointer_cast<BlacklistTableViewController>(weak.lock())) {
            self->unblock(name);
        }
    });
    return cell;
}

void BlacklistTableViewController::unblock(const std::string& name)
{
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvClaimTools::unBlockSbWithhxKey(
        name,
        [weak, name](bool done) {
            auto self = std::static_pointer_cast<BlacklistTableViewController>(weak.lock());
            if (!self || !done) {
                return;
            }
            // The row of that name now, whatever happened to the rows meanwhile.
            auto& names = self->dataSourceArr;
            auto it = std::find(names.begin(), names.end(), name);
            if (it == names.end()) {
                return;
            }
            // The row index is taken before erasing, so the deleted table row is the one the name
            // occupied.
            const int row = int(it - names.begin());
            names.erase(it);
            // The name is erased first, so the row count the table asks for afterwards already
            // matches dataSourceArr.
            self->tableView()->deleteRowsAtIndexPaths({ui::IndexPath::forRow(row, 0)},
                                                      ui::TableViewRowAnimation::Fade);
        },
        nullptr);
}
