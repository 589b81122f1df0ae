/*
 * Shows one member's followed users. viewDidLoad builds the table and starts loadData, which posts
 * the id held in pomar_ and appends each usable record of the reply to dataSourceArr, then reloads
 * the table. The table reads its rows from dataSourceArr, and a tap opens the chosen user's
 * profile by that user's pomar id. Both request callbacks hold only a weak reference, so a closed
 * screen ignores a late reply.
 */
#include "friends/following/QvUserAttentionListVC.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "friends/following/QvUserAttentionCell.h"
#include "platform/core/Json.h"

void QvUserAttentionListVC::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle("Ta的关注");
    auto& root = view();
    tableView = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    auto me = sharedController();
    // The aliasing shared_ptr shares ownership with the controller while pointing at its
    // data-source base, so the table holds no separate owner of this object.
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->setTableFooterView(std::make_shared<ui::View>());
    tableView->registerClass<QvUserAttentionCell>("QvUserAttentionCell");
    // Pinned to the four edges.
    tableView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(tableView);
    loadData();
}

void QvUserAttentionListVC::loadData()
{
    // The HUD has no text; it stays up until one of the two callbacks hides it.
    showHudInView(*this, *view(), "");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // The body is a one-element array holding {"pomar": id}; an empty pomar_ is still sent.
    TvHttpTool::requestNSArrayPOSTWithURL(
        kListPath, platform::Json::array({platform::Json{{"pomar", pomar_}}}),
        [weak](const platform::Json& reply) {
            auto self = std::static_pointer_cast<QvUserAttentionListVC>(weak.lock());
            if (!self) {
                return;
            }
            // Whatever "success" says: the records "data" carries.
            // Each record on its own: one bad element does not cost the others.
            if (reply.is_object() && reply.contains("data") && reply["data"].is_array()) {
                // A reply that is not an object, or that has no "data" array, adds no rows but
                // still hides the HUD and reloads the table.
                for (const auto& element : reply["data"]) {
                    if (auto user = element.is_object() ? FriendData::fromDictionary(element) : nullptr) {
                        // Appends to what the list already holds; loadData does not empty it
                        // first.
                        self->dataSourceArr.push_back(user);
                    }
                }
            }
            hideHud(*self);
            self->tableView->reloadData();
        },
        [weak](const platform::HttpError& error) {
            auto self = std::static_pointer_cast<QvUserAttentionListVC>(weak.lock());
            if (!self) {
                return;
            }
            // On failure the list and the table are left untouched.
            showHint(*self, error.description);
            hideHud(*self);
        });
}

int QvUserAttentionListVC::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataSourceArr.size());
}

std::shared_ptr<ui::TableViewCell> QvUserAttentionListVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath)
{
    auto cell =
        std::dynamic_pointer_cast<QvUserAttentionCell>(tableView.dequeueReusableCell("QvUserAttentionCell", indexPath));
    if (!cell) {
        cell = std::make_shared<QvUserAttentionCell>();
    }
    // An index outside the array leaves the dequeued cell showing whatever it showed before.
    if (indexPath.row >= 0 && size_t(indexPath.row) < dataSourceArr.size()) {
        cell->setData(dataSourceArr[size_t(indexPath.row)]);
    }
    return cell;
}

double QvUserAttentionListVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return QvUserAttentionCell::kRowHeight;
}

void QvUserAttentionListVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.row < 0 || size_t(indexPath.row) >= dataSourceArr.size()) {
        return;
    }
    auto profile = routes::open<routes::OtherPeopleViewController>();
    // A record with no pomar opens the profile with an empty id.
    profile->setPomarId(dataSourceArr[size_t(indexPath.row)]->pomar.value_or(""));
    profile.push(navigationController(), true);
}
