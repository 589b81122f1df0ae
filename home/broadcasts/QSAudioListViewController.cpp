/*
 * Lists past broadcasts as table rows, filled page by page from the service through a pager, or
 * with a fixed set of built-in broadcasts by loadData. The table reads its rows through
 * audioDataArray, and showRows remembers which models were drawn so that models dropped by a
 * refresh have their audio destroyed. Row cells report plays and downloads back through weakly
 * captured callbacks. The controller keeps the last playing and last downloading model and
 * suspends the previous one when another row starts. Audio is destroyed when the controller is
 * destroyed, when it disappears off its navigation stack, and before loadData builds its rows.
 */
#include "home/broadcasts/QSAudioListViewController.h"

#include <algorithm>

#include "foundation/requests/PageRequests.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/NqNavigationController.h"
#include "home/records/QSAudioDataModel.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace {

// The built-in broadcasts of loadData: one on an outside host, eight on the service's storage.
const char* const kBuiltInBroadcasts[] = {
    "http://media.lunavy-radio.net/past/0.mp3",
    "http://api.lunavy.app/files/broadcast/past1.mp3",
    "http://api.lunavy.app/files/broadcast/past2.mp3",
    "http://api.lunavy.app/files/broadcast/past3.mp3",
    "http://api.lunavy.app/files/broadcast/past4.mp3",
    "http://api.lunavy.app/files/broadcast/past5.mp3",
    "http://api.lunavy.app/files/broadcast/past6.mp3",
    "http://api.lunavy.app/files/broadcast/past7.mp3",
    "http://api.lunavy.app/files/broadcast/past8.mp3",
};

}  // namespace

QSAudioListViewController::~QSAudioListViewController()
{
    stopPlayers();
}

std::shared_ptr<QSAudioListViewController> QSAudioListViewController::self()
{
    // Aliasing constructor: shares ownership with sharedController while pointing at this object,
    // so the controller must already be owned by a shared_ptr.
    return std::shared_ptr<QSAudioListViewController>(sharedController(), this);
}

void QSAudioListViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    setTitle(kTitle);
    auto& table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    std::weak_ptr<QSAudioListViewController> weak = self();
    // The pager runs loadHTTPData when the table asks for more; the returned pair's second member
    // is the footer kept here.
    loadMoreFooter = pager.attachTo(*table, self(), nullptr, &QSAudioListViewController::loadHTTPData).second;
    pager.begin();
}

void QSAudioListViewController::viewDidDisappear(bool animated)
{
    ui::TableViewController::viewDidDisappear(animated);
    // Taken off its navigation stack: nothing is left to stop a broadcast that plays.
    if (!isOnNavigationStack()) {
        stopPlayers();
    }
}

bool QSAudioListViewController::isOnNavigationStack() const
{
    // A screen of the tab containers stands in the stack as its wrapper.
    const ui::ViewController* shown = this;
    // When a wrapper exists, the wrapper is what the stack holds, so it is compared instead of
    // this controller.
    if (auto* wrapper = nq_warpViewController(*this)) {
        shown = wrapper;
    }
    ui::NavigationController* container = nq_navigationController(*this);
    // The nq_ container is tried first, then the plain one; with neither, the screen counts as off
    // the stack, so its players stop on disappearing.
    if (!container) {
        container = navigationController();
    }
    if (!container) {
        return false;
    }
    for (const auto& screen : container->viewControllers()) {
        if (screen.get() == shown) {
            return true;
        }
    }
    return false;
}

void QSAudioListViewController::stopPlayers()
{
    // Null entries are skipped.
    for (const auto& item : audioDataArray()) {
        if (item) {
            item->destroyAudio();
        }
    }
}

void QSAudioListViewController::loadHTTPData()
{
    pager.loadMore();
}

const PageRules<QSAudioModelPtr>& QSAudioListViewController::broadcastPages()
{
    // Built once and shared by every instance. A reply counts only when "code" is 1; a missing
    // envelope yields no rows, null records are skipped, and each row's URL is its id, so a null
    // item gets an empty id.
    static const PageRules<QSAudioModelPtr> rules{
        .isSuccess = [](const platform::Json& reply) { return TvReply::intValue(reply, "code") == 1; },
        .rowsOf =
            [](const platform::Json& reply) {
                std::vector<QSAudioModelPtr> items;
                auto envelope = QSAudioDataModel::modelFromJson(reply);
                for (const auto& record : envelope ? envelope->data : decltype(envelope->data)()) {
                    if (!record) {
                        continue;
                    }
                    auto item = QSAudioModel::init();
                    item->setAudioUrlStr(record->url);
                    item->setBackImg(record->img);
                    item->setIsCurrentPlay(true);
                    items.push_back(item);
                }
                return items;
            },
        .idOf = [](const QSAudioModelPtr& item) { return item ? item->audioUrlStr() : std::string(); },
    };
    return rules;
}

PageRequest QSAudioListViewController::requestPage(const PageTicket& page)
{
    // Any earlier HUD is hidden first, so only the new one shows while the page loads.
    hideHud(*this);
    showHudInView(*this, *view(), "");
    // Page number and page size go as two separate objects in one array, the size as a string.
    return page_requests::listPost(
        "broadcast/files", platform::Json::array({{{"page", page.page()}}, {{"pageSize", std::to_string(kPageSize)}}}));
}

void QSAudioListViewController::pageAnswered(const PageAnswer& answer)
{
    // Without a page the next load-more asks for this page again.
    hideHud(*this);
    if (answer.replied()) {
        platform::debugLog("my=%s",
                           answer.reply->dump(-1, ' ', false, platform::Json::error_handler_t::replace).c_str());
    }
    // A refusal shows the service's message only when it is non-empty; other failures show
    // nothing.
    if (answer.kind == PageAnswer::Kind::Refused) {
        const auto message = TvReply::text(*answer.reply, "message");
        if (message && !message->empty()) {
            showHint(*this, *message);
        }
    } else if (answer.shown()) {
        showRows();
    }
}

void QSAudioListViewController::showRows()
{
    // A page 1 replaces the rows: their broadcasts stop.
    for (const auto& item : drawn_) {
        // For example, drawn A,B and new rows B,C: only A is destroyed, and B keeps playing.
        if (item && std::find(audioDataArray().begin(), audioDataArray().end(), item) == audioDataArray().end()) {
            item->destroyAudio();
        }
    }
    // Copied, so the next call can compare the old rows with the new ones.
    drawn_ = audioDataArray();
    tableView()->reloadData();
}

void QSAudioListViewController::loadData()
{
    // The built-in models replace every current one, so all audio stops first.
    stopPlayers();
    std::vector<QSAudioModelPtr> builtIn;
    for (const char* url : kBuiltInBroadcasts) {
        auto item = QSAudioModel::init();
        item->setAudioUrlStr(url);
        item->setIsCurrentPlay(true);
        builtIn.push_back(item);
    }
    // They stand in for the list: the next page 1 replaces them.
    pager.standIn(std::move(builtIn));
    showRows();
}

int QSAudioListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(audioDataArray().size());
}

double QSAudioListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return QSAudioTabViewCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> QSAudioListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath)
{
    // A reused cell is taken when one exists; otherwise a new cell is made with the same
    // identifier.
    auto cell = std::dynamic_pointer_cast<QSAudioTabViewCell>(tableView.dequeueReusableCell(QSAudioTabViewCell::kIdentifier));
    if (!cell) {
        cell = std::make_shared<QSAudioTabViewCell>(ui::TableViewCellStyle::Default, QSAudioTabViewCell::kIdentifier);
    }
    std::weak_ptr<QSAudioListViewController> weak = self();
    // Callbacks are set on every pass, replacing those left from the cell's reuse; weak captures
    // keep the cells from holding the controller.
    cell->setPlayBlock([weak](const QSAudioTabViewCellPtr& row) {
        if (auto list = weak.lock()) {
            list->rowStartedPlaying(row);
        }
    });
    cell->setDownLoadBlock([weak](const QSAudioTabViewCellPtr& row) {
        if (auto list = weak.lock()) {
            list->rowStartedDownloading(row);
        }
    });
    const size_t row = size_t(indexPath.row);
    // A row past the end gets a null model.
    cell->updateCellWithQSAudioModel(row < audioDataArray().size() ? audioDataArray()[row] : nullptr);
    return cell;
}

QSAudioModelPtr QSAudioListViewController::itemOfCell(const QSAudioTabViewCellPtr& cell)
{
    if (!cell) {
        return nullptr;
    }
    auto indexPath = tableView()->indexPathForCell(cell.get());
    // A cell that is no longer in the table, or whose row is out of range, maps to no model.
    if (!indexPath || indexPath->row < 0 || size_t(indexPath->row) >= audioDataArray().size()) {
        return nullptr;
    }
    return audioDataArray()[size_t(indexPath->row)];
}

void QSAudioListViewController::rowStartedPlaying(const QSAudioTabViewCellPtr& cell)
{
    auto item = itemOfCell(cell);
    // Unknown cells and repeated plays of the same model change nothing; otherwise the previous
    // model is suspended.
    if (!item || item == lastAudioModel) {
        return;
    }
    if (lastAudioModel) {
        lastAudioModel->suspend();
    }
    lastAudioModel = item;
}

void QSAudioListViewController::rowStartedDownloading(const QSAudioTabViewCellPtr& cell)
{
    // Keeps the controller alive while the reload runs; the table reloads even when the model did
    // not change, so every cell redraws its download state.
    auto keep = self();
    auto item = itemOfCell(cell);
    if (item && item != lastDownLoadModel) {
        if (lastDownLoadModel) {
            lastDownLoadModel->suspendDownLoad();
        }
        lastDownLoadModel = item;
    }
    tableView()->reloadData();
}
