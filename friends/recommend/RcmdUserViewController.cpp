/*
 * Loads the member list for userType once the view has loaded, by posting an empty JSON object to
 * "friend/online" or "friend/twenty", and shows the members as fixed-height UserCell rows. The
 * reply handler first checks that the screen still exists. It then appends each non-null member to
 * DataSourceArray without clearing it, reloads the table and hides the loading indicator. A
 * refused reply shows the service's message and a network failure shows a fixed hint. Selecting a
 * row pushes the album screen, titled with the member's name and given their pomar string.
 */
#include "friends/recommend/RcmdUserViewController.h"

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/recommend/UserCell.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

RcmdUserViewController::RcmdUserViewController() : BaseTableViewController(ui::TableViewStyle::Plain) {}

void RcmdUserViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    // Each load only appends, so the rows are emptied here before the first load.
    DataSourceArray.clear();
    tableView()->registerClass<UserCell>(UserCell::kIdentifier);
    tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    loadDataWithType(userType);
}

std::string RcmdUserViewController::pathOfType(int64_t type)
{
    // Any non-zero type maps to the online list: 2 gives "friend/online", 0 gives "friend/twenty".
    return std::string("friend/") + (type != 0 ? "online" : "twenty");
}

void RcmdUserViewController::loadDataWithType(int64_t type)
{
    showHudInView(*this, *view(), kLoadingText);
    // Both callbacks hold the screen weakly, so a screen that has gone away before the reply is
    // not kept alive, and the reply is dropped.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        pathOfType(type), platform::Json::object(),
        [weak](const platform::Json& reply) {
            auto self = std::static_pointer_cast<RcmdUserViewController>(weak.lock());
            if (!self) {
                return;
            }
            if (TvReply::isSuccess(reply)) {
                auto envelope = FriendArrInfo::fromReply(reply);
                if (envelope && envelope->data) {
                    for (const auto& user : *envelope->data) {
                        if (user) {
                            self->DataSourceArray.push_back(user);
                        }
                    }
                }
                self->tableView()->reloadData();
            } else {
                // A reply without a "message" text shows an empty hint.
                showHint(*self, TvReply::text(reply, "message").value_or(""));
            }
            // The indicator goes away after both success and refusal, once the table has reloaded
            // or the hint is up.
            hideHud(*self);
        },
        [weak](const platform::HttpError&) {
            auto self = std::static_pointer_cast<RcmdUserViewController>(weak.lock());
            if (!self) {
                return;
            }
            hideHud(*self);
            showHint(*self, "网络错误");
        });
}

int RcmdUserViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(DataSourceArray.size());
}

std::shared_ptr<ui::TableViewCell> RcmdUserViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath)
{
    // If the queue hands back a cell of another class, or none, a new UserCell is made instead.
    auto cell = std::dynamic_pointer_cast<UserCell>(tableView.dequeueReusableCell(UserCell::kIdentifier, indexPath));
    if (!cell) {
        cell = std::make_shared<UserCell>();
    }
    const size_t row = size_t(indexPath.row);
    // A row past the end gets a null model, which UserCell shows as an empty name and an empty
    // image address.
    cell->setModel(row < DataSourceArray.size() ? DataSourceArray[row] : nullptr);
    return cell;
}

double RcmdUserViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 65;
}

void RcmdUserViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // The row stays selected: the list does not deselect it.
    const size_t row = size_t(indexPath.row);
    // Rows past the end, or rows holding no member, do nothing.
    if (row >= DataSourceArray.size() || !DataSourceArray[row]) {
        return;
    }
    const auto& record = DataSourceArray[row];
    auto album = routes::open<routes::MinePhotoAlbumVC>();
    // The title is set only when the route yields a screen; the pomar string and the push do not
    // depend on this check.
    if (album.screen()) {
        album.screen()->setTitle(record->userName.value_or(""));
    }
    album->setPomarString(record->pomar.value_or(""));
    album.push(navigationController(), true);
}
