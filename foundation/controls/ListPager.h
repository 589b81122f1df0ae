#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"

// The paging loop of a list that loads more at its foot. The pager is made
// with how to fetch a page and when a page ends the list; it decides which
// page to ask for, sends it through the fetch, merges what the reply brings
// into the rows and drives the pull-down header and the load-more footer
// (either may be missing). A screen answers each fetch with the reply's
// records (`arrived`) or with nothing (`failed`), and draws the rows when
// they changed.
//
// - A reload (pull-down) asks for page 1 of a new generation of the list. Its
//   page replaces the rows when it arrives, an empty one too (the list shows
//   empty) unless an empty page changes nothing. The page 1 of an older
//   reload shows until a newer one arrives; one that arrives after a newer
//   one is dropped. The header closes when the latest reload has its answer,
//   whoever started it.
// - Loading more asks for the page after the pages shown, for the rows of the
//   generation shown. One load-more is on its way at a time, and none while a
//   reload is: its page 1 decides what comes after it. A load-more's reply is
//   dropped once a reload's page 1 has replaced the rows it was asked for.
// - A request that brings no page (a failure, a refusal) changes nothing:
//   the rows, the pages shown and the end stay as they were.
// - A restart says the rows shown are not pages of the list asked for
//   (another order, filter or search text; rows a cache kept; fixed rows):
//   until a page 1 of that list arrives and replaces them, loading more asks
//   for page 1.
// - Rows are merged by id: a record shown already is not shown twice.
// - A record of the list removed by the member (her own comment or post)
//   shifts the service's pages by one: the next load-more asks again for the
//   page the shift touched, so the record that moved onto it is not skipped.
//   A page on its way while the member removed a record may have been read
//   before or after the removal: the next load-more goes back a page more,
//   and a reply never brings a record back that was removed after it was
//   asked for.
class ListPager {
public:
    // One page asked for: the fetch sends `page()` and hands the ticket back
    // with the reply.
    class Ticket {
    public:
        int64_t page() const { return page_; }
        // Page 1 of a new generation: its records replace the rows.
        bool isReload() const { return reload_; }

    private:
        friend class ListPager;
        Ticket() = default;
        int64_t page_ = 1;
        bool reload_ = false;
        bool again_ = false;  // a page shown already, asked for again after a removal
        uint64_t serial_ = 0;
        uint64_t generation_ = 0;  // of the rows a load-more adds to
        int64_t removedBefore_ = 0;
    };
    using Fetch = std::function<void(const Ticket&)>;
    // When the list ends.
    enum class End {
        // With a page shorter than a whole one: the footer shows the end.
        ShortPage,
        // Never: records may come at the end at any time. An empty page adds
        // nothing and loading more asks for that page again; the footer shows
        // no end.
        Never,
        // As Never, and an empty page is no answer at all: a reload's page 1
        // that comes empty leaves the rows too.
        NeverEmptyChangesNothing,
    };

    enum class Ask { Now, OnNextLoad };

    ListPager(int64_t pageSize, End end, Fetch fetch);
    ListPager(const ListPager&) = delete;
    ListPager& operator=(const ListPager&) = delete;

    void attach(const std::shared_ptr<ui::PullRefreshControl>& header,
                const std::shared_ptr<ui::LoadMoreControl>& footer);

    // Asks for page 1 of the list shown (a pull-down, a post published).
    void reload();
    // The rows shown are not pages of the list asked for: page 1 replaces
    // them. `Now` asks for it at once, for another list than the one shown
    // (another order, filter or search text), whose pages on their way are
    // dropped. `OnNextLoad` leaves it to the next load-more, for rows that
    // stand in for the list (what a cache kept, fixed rows); a reload on its
    // way still replaces them.
    void restart(Ask ask = Ask::Now);
    // Asks for the page after the pages shown (the page a removal shifted,
    // again; page 1 after a restart); nothing while a load-more of the rows
    // shown or a reload is on its way. False when nothing was sent.
    bool loadMore();

    // The reply of `ticket` brought `page`: adds its records to `rows` (or,
    // for a reload, puts them in place of the rows), each record once by
    // `idOf` (a record without an id, "" from `idOf`, is left out). New
    // records go at the end; on a page asked for again after a removal, a new
    // record goes after the one before it on the page (it moved up from the
    // page after). False when the reply was dropped and the rows stay.
    template <class T, class IdOf>
    bool arrived(const Ticket& ticket, std::vector<T>& rows, std::vector<T> page, IdOf idOf)
    {
        const Use use = accept(ticket, page.size());
        if (use == Use::Drop) {
            return false;
        }
        if (use == Use::Replace) {
            rows.clear();
        }
        size_t at = rows.size();
        for (auto& record : page) {
            std::string id = idOf(record);
            if (id.empty() || removedSince(ticket, id)) {
                continue;
            }
            if (ids_.count(id) > 0) {
                if (!ticket.again_) {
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
    // The reply of `ticket` brought no page.
    void failed(const Ticket& ticket);
    // A record shown left the service's list (the member removed it).
    void removed(const std::string& id);

    int64_t pageSize() const { return pageSize_; }
    // Pages of the rows shown (0 before the first arrives).
    int64_t pagesShown() const { return pagesShown_; }
    // The page loading more asks for.
    int64_t nextPage() const;

private:
    enum class Use { Drop, Replace, Append };

    Ticket newReload();
    Use accept(const Ticket& ticket, size_t count);
    // Whether the member removed the record after `ticket` was sent.
    bool removedSince(const Ticket& ticket, const std::string& id) const;
    bool isLast(size_t count) const { return end_ == End::ShortPage && int64_t(count) < pageSize_; }
    void closeHeader();
    // Ends the footer's loading: with a page (the end when it was the last) or without.
    void closeFooter(std::optional<bool> lastPage);

    int64_t pageSize_;
    End end_;
    Fetch fetch_;
    int64_t pagesShown_ = 0;
    int64_t removed_ = 0;  // records removed since the last page arrived
    uint64_t serial_ = 0;
    uint64_t generation_ = 0;
    uint64_t latestReload_ = 0;
    uint64_t shownReload_ = 0;  // the reload whose page 1 the rows start with
    uint64_t listFrom_ = 0;  // the first request of the list asked for
    bool reloadOut_ = false;
    bool restartOwed_ = false;  // the rows shown are not pages of the list asked for
    // The load-more on its way (its serial) and the generation it adds to.
    std::optional<std::pair<uint64_t, uint64_t>> moreOut_;
    std::unordered_set<std::string> ids_;
    std::unordered_map<std::string, uint64_t> removedAt_;  // a removed record's id: the requests sent before it
    std::weak_ptr<ui::PullRefreshControl> header_;
    std::weak_ptr<ui::LoadMoreControl> footer_;
};
