#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"

// The pages of a list that loads more at its foot: which pages the rows
// shown hold, which page to ask for next, and which replies still belong to
// the rows. Every load-more list asks it before a request and hands it each
// reply.
//
// - A reload (pull-down, a new filter or search, a post published) starts a
//   new generation of the list. Its page 1 replaces the rows when it
//   arrives; a reply of an older reload is dropped.
// - Loading more asks for the page after the pages shown, for the rows of
//   the generation shown. Its reply is dropped once a reload's page 1 has
//   replaced those rows, so a page is never added to rows of another
//   generation. One load-more of a generation is on its way at a time.
// - A request that brings no page (a failure, a refusal) changes nothing:
//   the rows, the pages shown and the end stay as they were.
// - Rows are merged by id: a record shown already is not shown twice.
// - A record of the list removed by the member (her own comment or post)
//   shifts the service's pages by one: the next load-more asks again for the
//   page the shift touched, so the record that moved onto it is not skipped.
//   A page on its way while the member removed a record may have been read
//   before or after the removal: the next load-more goes back a page more,
//   and a reply never brings a record back that was removed after it was
//   asked for.
//
// A reload for another list (another order or filter) that fails leaves the
// rows too, but the next load-more starts that list at its page 1.
//
// An empty page adds nothing and leaves the pages shown as they were. The
// pager drives the list's pull-down header and load-more footer (either may
// be missing): the header closes when the latest reload has its answer, the
// footer ends loading with the page that arrived (its end when the page was
// the last) or without one.
class ListPager {
public:
    // One request of the list.
    struct Request {
        int64_t page = 1;
        bool reload = false;
        bool more = false;  // started by the footer
        bool again = false;  // a page shown already, asked for again after a removal
        uint64_t serial = 0;
        uint64_t generation = 0;  // of the rows a load-more adds to
        int64_t removedBefore = 0;
    };
    enum class Use { Drop, Replace, Append };

    explicit ListPager(int64_t pageSize = 20) : pageSize_(pageSize) {}

    void attach(const std::shared_ptr<ui::PullRefreshControl>& header, const std::shared_ptr<ui::LoadMoreControl>& footer);

    // Page 1 of a new generation of the list. `anotherList` when the reload
    // asks for another list (another order or filter) than the rows shown:
    // should it fail, loading more starts that list at its page 1 instead of
    // adding its later pages to rows of the list before.
    Request reload(bool anotherList = false);
    // The page after the pages shown (the page a removal shifted, again);
    // none while a load-more of the rows shown is on its way.
    std::optional<Request> loadMore();

    // The reply of `request` brought a page of `count` records (`lastPage`
    // when the list ends with it): whether it replaces the rows, adds to
    // them or is dropped. The controls end their loading.
    Use pageArrived(const Request& request, size_t count, bool lastPage);
    // The request brought no page.
    void pageFailed(const Request& request);

    // Adds (or, for a reload, puts in place of the rows) the records of a
    // page that arrived, each record once by `idOf` (a record without an id,
    // "" from `idOf`, is left out); false when the reply was dropped. New
    // records go at the end; on a page asked for again after a removal, a
    // new record goes after the one before it on the page (it moved up
    // from the page after).
    template <class T, class IdOf>
    bool merge(const Request& request, std::vector<T>& rows, std::vector<T> page, bool lastPage, IdOf idOf)
    {
        const Use use = pageArrived(request, page.size(), lastPage);
        if (use == Use::Drop) {
            return false;
        }
        if (use == Use::Replace) {
            rows.clear();
        }
        size_t at = rows.size();
        for (auto& record : page) {
            std::string id = idOf(record);
            if (id.empty() || removedSince(request, id)) {
                continue;
            }
            if (ids_.count(id) > 0) {
                if (!request.again) {
                    continue;
                }
                auto shown = std::find_if(rows.begin(), rows.end(), [&](const T& row) { return idOf(row) == id; });
                if (shown != rows.end()) {
                    at = size_t(shown - rows.begin()) + 1;
                }
                continue;
            }
            ids_.insert(std::move(id));
            rows.insert(rows.begin() + int64_t(at), std::move(record));
            ++at;
        }
        return true;
    }
    // A record shown left the service's list (the member removed it).
    void removed(const std::string& id);
    // Forgets the rows (a list that starts empty again).
    void clear();
    // The rows shown are not pages of the list (a stand-in, such as what a
    // cache kept): the next load-more asks for page 1 again, which replaces them.
    void restartOnNextLoad() { restartOwed_ = true; }

    int64_t pageSize() const { return pageSize_; }
    // Pages of the rows shown (0 before the first arrives).
    int64_t pagesShown() const { return pagesShown_; }
    // The page loading more asks for.
    int64_t nextPage() const;
    bool isReloading() const { return reloadOut_; }

private:
    // Whether the member removed the record after `request` was sent.
    bool removedSince(const Request& request, const std::string& id) const;
    void stopHeader(const Request& request);
    void stopFooter(const Request& request, std::optional<bool> lastPage);

    int64_t pageSize_;
    int64_t pagesShown_ = 0;
    int64_t removed_ = 0;  // records removed since the last page arrived
    uint64_t serial_ = 0;
    uint64_t generation_ = 0;
    uint64_t latestReload_ = 0;
    bool reloadOut_ = false;
    bool anotherList_ = false;  // the latest reload asks for another list
    bool restartOwed_ = false;  // it failed: the rows are not of the list asked for
    uint64_t latestMore_ = 0;
    std::optional<uint64_t> moreOutFor_;  // the generation a load-more on its way adds to
    std::unordered_set<std::string> ids_;
    std::unordered_map<std::string, uint64_t> removedAt_;  // a removed record's id: the requests sent before it
    std::weak_ptr<ui::PullRefreshControl> header_;
    std::weak_ptr<ui::LoadMoreControl> footer_;
};
