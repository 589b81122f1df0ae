#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/controls/ListPager.h"
#include "home/broadcasts/QSAudioTabViewCell.h"
#include "home/records/QSAudioModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/TableViewController.h"

// The past broadcasts ("往期"): one 230-point row per broadcast, loaded ten at
// a time from "broadcast/files" with a load-more footer. Within the list one
// broadcast downloads and one plays at a time. A page that failed or came
// back unsuccessful is asked for again by the next load-more; when the list
// goes away its broadcasts stop playing (their downloads go on).
class QSAudioListViewController : public ui::TableViewController {
public:
    static constexpr const char* kTitle = "往期";
    static constexpr int kPageSize = 10;

    ~QSAudioListViewController() override;
    std::string className() const override { return "QSAudioListViewController"; }

    // The rows, in the order received, as the pager holds them.
    const std::vector<QSAudioModelPtr>& audioDataArray() const { return pager.rows(); }
    // The pages shown: the first load asks for page 1, each load-more for the
    // next one. A short page ends the list. A broadcast is its file: one
    // listed already is not listed again.
    ListPager<QSAudioModelPtr> pager{kPageSize, ListEnd::ShortPage, broadcastPages(), *this};
    QSAudioModelPtr lastAudioModel;
    QSAudioModelPtr lastDownLoadModel;
    std::shared_ptr<ui::LoadMoreControl> loadMoreFooter;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    // Requests the page after the pages shown.
    void loadHTTPData();
    // Nine built-in broadcasts in place of the rows, until a page 1 replaces
    // them (nothing calls it).
    void loadData();
    // How a reply of the broadcasts is read: one with "code" 1 brings them.
    static const PageRules<QSAudioModelPtr>& broadcastPages();
    // The pager's: a page's request, and what became of it.
    PageRequest requestPage(const PageTicket& page);
    void pageAnswered(const PageAnswer& answer);

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The row callbacks: the item of the cell's row started playing / downloading.
    void rowStartedPlaying(const QSAudioTabViewCellPtr& cell);
    void rowStartedDownloading(const QSAudioTabViewCellPtr& cell);

private:
    std::shared_ptr<QSAudioListViewController> self();
    QSAudioModelPtr itemOfCell(const QSAudioTabViewCellPtr& cell);
    void stopPlayers();
    bool isOnNavigationStack() const;

    // Redraws the rows; the broadcasts that left them stop.
    void showRows();

    std::vector<QSAudioModelPtr> drawn_;  // the rows as last drawn
};
