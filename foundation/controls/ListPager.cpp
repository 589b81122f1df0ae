#include "foundation/controls/ListPager.h"

#include <algorithm>

ListPager::ListPager(int64_t pageSize, End end, Fetch fetch)
    : pageSize_(std::max<int64_t>(1, pageSize)), end_(end), fetch_(std::move(fetch))
{
}

void ListPager::attach(const std::shared_ptr<ui::PullRefreshControl>& header,
                       const std::shared_ptr<ui::LoadMoreControl>& footer)
{
    header_ = header;
    footer_ = footer;
}

ListPager::Ticket ListPager::newReload()
{
    Ticket ticket;
    ticket.page_ = 1;
    ticket.reload_ = true;
    ticket.serial_ = ++serial_;
    latestReload_ = ticket.serial_;
    reloadOut_ = true;
    return ticket;
}

void ListPager::reload()
{
    const Ticket ticket = newReload();
    if (fetch_) {
        fetch_(ticket);
    }
}

void ListPager::restart(Ask ask)
{
    restartOwed_ = true;
    if (ask == Ask::Now) {
        listFrom_ = serial_ + 1;  // a reload asked for before is of the list before
    }
    ++generation_;  // no load-more on its way adds to these rows
    ids_.clear();
    removedAt_.clear();
    removed_ = 0;
    pagesShown_ = 0;
    if (ask == Ask::Now) {
        reload();
    }
}

bool ListPager::loadMore()
{
    if (moreOut_ && moreOut_->second == generation_) {
        return false;  // the footer loads with the one on its way
    }
    if (reloadOut_) {
        // Its page 1 decides what comes after it.
        if (auto footer = footer_.lock()) {
            footer->stopRefreshing();
        }
        return false;
    }
    Ticket ticket;
    if (restartOwed_) {
        ticket = newReload();
    } else {
        ticket.page_ = nextPage();
        ticket.again_ = ticket.page_ <= pagesShown_;
        ticket.serial_ = ++serial_;
        ticket.generation_ = generation_;
        ticket.removedBefore_ = removed_;
    }
    moreOut_ = std::make_pair(ticket.serial_, generation_);
    if (fetch_) {
        fetch_(ticket);
    }
    return true;
}

int64_t ListPager::nextPage() const
{
    if (restartOwed_) {
        return 1;  // the rows shown are not of the list asked for
    }
    // The first record not shown yet sits at this place of the service's list.
    const int64_t next = std::max<int64_t>(0, pagesShown_ * pageSize_ - removed_);
    return next / pageSize_ + 1;
}

ListPager::Use ListPager::accept(const Ticket& ticket, size_t count)
{
    if (count == 0 && end_ == End::NeverEmptyChangesNothing) {
        failed(ticket);  // no answer: asked for again
        return Use::Drop;
    }
    const bool footerStarted = moreOut_ && moreOut_->first == ticket.serial_;
    if (ticket.reload_) {
        if (ticket.serial_ == latestReload_) {
            reloadOut_ = false;
            closeHeader();
        }
        if (ticket.serial_ <= shownReload_ || ticket.serial_ < listFrom_) {
            // A newer page 1 is shown, or this one is of the list before.
            if (footerStarted) {
                closeFooter(std::nullopt);
            }
            return Use::Drop;
        }
        shownReload_ = ticket.serial_;
        restartOwed_ = false;
        ++generation_;
        ids_.clear();
        removed_ = 0;
        // Records removed before this page 1 was asked for are not on it;
        // one removed while it was on its way may have moved another onto it:
        // the next load-more asks for page 1 again.
        std::erase_if(removedAt_, [&](const auto& removal) { return removal.second < ticket.serial_; });
        pagesShown_ = count > 0 && removedAt_.empty() ? 1 : 0;
        if (footerStarted) {
            moreOut_.reset();
        }
        if (auto footer = footer_.lock()) {
            footer->pageDidLoad(isLast(count));
        }
        return Use::Replace;
    }
    if (ticket.generation_ != generation_) {
        if (footerStarted) {
            closeFooter(std::nullopt);
        }
        return Use::Drop;
    }
    if (count > 0) {
        if (removed_ > ticket.removedBefore_) {
            // Removed while the page was on its way: the service may have read
            // it before or after. The next load-more asks again from the page
            // before it, shifted by every removal.
            pagesShown_ = ticket.page_ - 1;
        } else {
            pagesShown_ = ticket.page_;
            removed_ = 0;
        }
    }
    if (footerStarted) {
        closeFooter(isLast(count));
    }
    return Use::Append;
}

void ListPager::failed(const Ticket& ticket)
{
    if (ticket.reload_ && ticket.serial_ == latestReload_ && reloadOut_) {
        reloadOut_ = false;
        closeHeader();
    }
    if (moreOut_ && moreOut_->first == ticket.serial_) {
        closeFooter(std::nullopt);
    }
}

void ListPager::removed(const std::string& id)
{
    if (ids_.erase(id) > 0) {
        ++removed_;
        removedAt_[id] = serial_;
    }
}

bool ListPager::removedSince(const Ticket& ticket, const std::string& id) const
{
    auto removal = removedAt_.find(id);
    return removal != removedAt_.end() && removal->second >= ticket.serial_;
}

void ListPager::closeHeader()
{
    if (auto header = header_.lock()) {
        header->stopRefreshing();
    }
}

void ListPager::closeFooter(std::optional<bool> lastPage)
{
    moreOut_.reset();
    if (auto footer = footer_.lock()) {
        if (lastPage) {
            footer->pageDidLoad(*lastPage);
        } else {
            footer->stopRefreshing();
        }
    }
}
