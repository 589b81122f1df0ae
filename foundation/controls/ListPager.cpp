#include "foundation/controls/ListPager.h"

#include <algorithm>

void ListPager::attach(const std::shared_ptr<ui::PullRefreshControl>& header,
                       const std::shared_ptr<ui::LoadMoreControl>& footer)
{
    header_ = header;
    footer_ = footer;
}

ListPager::Request ListPager::reload(bool anotherList)
{
    Request request;
    request.page = 1;
    request.reload = true;
    request.serial = ++serial_;
    latestReload_ = request.serial;
    reloadOut_ = true;
    anotherList_ = anotherList || restartOwed_;
    return request;
}

std::optional<ListPager::Request> ListPager::loadMore()
{
    if (moreOutFor_ && *moreOutFor_ == generation_) {
        return std::nullopt;
    }
    if (restartOwed_) {
        Request request = reload(true);
        request.more = true;
        latestMore_ = request.serial;
        moreOutFor_ = generation_;
        return request;
    }
    Request request;
    request.more = true;
    request.page = nextPage();
    request.again = request.page <= pagesShown_;
    request.serial = ++serial_;
    request.generation = generation_;
    request.removedBefore = removed_;
    latestMore_ = request.serial;
    moreOutFor_ = generation_;
    return request;
}

int64_t ListPager::nextPage() const
{
    if (restartOwed_) {
        return 1;  // the rows shown are not of the list asked for
    }
    // The first record not shown yet sits at this place of the service's list.
    const int64_t next = std::max<int64_t>(0, pagesShown_ * pageSize_ - removed_);
    return next / std::max<int64_t>(1, pageSize_) + 1;
}

ListPager::Use ListPager::pageArrived(const Request& request, size_t count, bool lastPage)
{
    if (request.reload) {
        if (request.serial != latestReload_) {
            if (request.more) {
                stopFooter(request, std::nullopt);
            }
            return Use::Drop;
        }
        stopHeader(request);
        if (request.more) {
            stopFooter(request, std::nullopt);
        }
        restartOwed_ = false;
        ++generation_;
        ids_.clear();
        removed_ = 0;
        // Records removed before this page 1 was asked for are not on it;
        // one removed while it was on its way may have moved another onto it:
        // the next load-more asks for page 1 again.
        std::erase_if(removedAt_, [&](const auto& removal) { return removal.second < request.serial; });
        pagesShown_ = count > 0 && removedAt_.empty() ? 1 : 0;
        if (auto footer = footer_.lock()) {
            footer->pageDidLoad(lastPage);
        }
        return Use::Replace;
    }
    const bool current = request.generation == generation_;
    if (!current) {
        stopFooter(request, std::nullopt);
        return Use::Drop;
    }
    if (count > 0) {
        if (removed_ > request.removedBefore) {
            // Removed while the page was on its way: the service may have read
            // it before or after. The next load-more asks again from the page
            // before it, shifted by every removal.
            pagesShown_ = request.page - 1;
        } else {
            pagesShown_ = request.page;
            removed_ = 0;
        }
    }
    stopFooter(request, lastPage);
    return Use::Append;
}

void ListPager::pageFailed(const Request& request)
{
    if (request.reload) {
        if (request.serial == latestReload_) {
            stopHeader(request);
            restartOwed_ = anotherList_;
        }
        if (request.more) {
            stopFooter(request, std::nullopt);
        }
        return;
    }
    stopFooter(request, std::nullopt);
}

void ListPager::removed(const std::string& id)
{
    if (ids_.erase(id) > 0) {
        ++removed_;
        removedAt_[id] = serial_;
    }
}

bool ListPager::removedSince(const Request& request, const std::string& id) const
{
    auto removal = removedAt_.find(id);
    return removal != removedAt_.end() && removal->second >= request.serial;
}

void ListPager::clear()
{
    ++generation_;
    ids_.clear();
    removedAt_.clear();
    removed_ = 0;
    pagesShown_ = 0;
}

void ListPager::stopHeader(const Request& request)
{
    reloadOut_ = false;
    if (request.more) {
        return;  // the footer started it
    }
    if (auto header = header_.lock()) {
        header->stopRefreshing();
    }
}

void ListPager::stopFooter(const Request& request, std::optional<bool> lastPage)
{
    if (request.serial != latestMore_) {
        return;  // a newer load-more is on its way
    }
    moreOutFor_.reset();
    if (auto footer = footer_.lock()) {
        if (lastPage) {
            footer->pageDidLoad(*lastPage);
        } else {
            footer->stopRefreshing();
        }
    }
}
