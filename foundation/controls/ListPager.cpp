#include "foundation/controls/ListPager.h"

#include <algorithm>

#include "platform/core/Json.h"
#include "platform/ui/Application.h"

// What the requests out hold of the pager: they reach it only while it lives.
struct PageLoop::Link {
    PageLoop* loop = nullptr;
    std::weak_ptr<void> owner;
    bool owned = false;
};

// One request out: its answer, given once; destroyed unanswered, it fails its
// page. Once the program is ending no page is told anything: what a request
// still out drops then goes unanswered.
class PageLoop::Pending {
public:
    Pending(std::weak_ptr<Link> link, PageTicket ticket) : link_(std::move(link)), ticket_(ticket) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { answer(nullptr, nullptr); }

    void answer(const platform::Json* reply, const platform::HttpError* error)
    {
        if (std::exchange(answered_, true) || ui::Application::shared().isEnding()) {
            return;
        }
        auto link = link_.lock();
        if (!link || !link->loop) {
            return;
        }
        // The owner lives until the answer has been taken.
        const std::shared_ptr<void> owner = link->owner.lock();
        if (link->owned && !owner) {
            return;
        }
        if (reply) {
            link->loop->take(ticket_, *reply);
        } else {
            link->loop->takeFailure(ticket_, error);
        }
    }

private:
    std::weak_ptr<Link> link_;
    PageTicket ticket_;
    bool answered_ = false;
};

namespace page_rules {

bool hasList(const platform::Json& reply)
{
    auto data = reply.is_object() ? reply.find("data") : reply.end();
    return data != reply.end() && data->is_array();
}

}  // namespace page_rules

PageLoop::PageLoop(int64_t pageSize, End end)
    : pageSize_(std::max<int64_t>(1, pageSize)), end_(end), link_(std::make_shared<Link>())
{
    link_->loop = this;
}

PageLoop::~PageLoop()
{
    unlink();
}

void PageLoop::unlink()
{
    link_->loop = nullptr;
}

void PageLoop::attach(std::weak_ptr<void> owner, const std::shared_ptr<ui::PullRefreshControl>& header,
                      const std::shared_ptr<ui::LoadMoreControl>& footer)
{
    link_->owner = std::move(owner);
    link_->owned = true;
    header_ = header;
    footer_ = footer;
}

void PageLoop::begin()
{
    if (auto header = header_.lock()) {
        header->startRefreshing();
    } else {
        reload();
    }
}

void PageLoop::send(const PageTicket& ticket)
{
    auto pending = std::make_shared<Pending>(link_, ticket);
    PageRequest request = requestOf(ticket);
    if (!request) {
        return;  // nothing sent: the page fails as `pending` goes
    }
    request([pending](const platform::Json& reply) { pending->answer(&reply, nullptr); },
            [pending](const platform::HttpError& error) { pending->answer(nullptr, &error); });
}

void PageLoop::takeFailure(const PageTicket& ticket, const platform::HttpError* error)
{
    failed(ticket);
    tell({PageAnswer::Kind::Failed, ticket, nullptr, error, 0});
}

PageTicket PageLoop::newReload()
{
    PageTicket ticket;
    ticket.page_ = 1;
    ticket.reload_ = true;
    ticket.serial_ = ++serial_;
    latestReload_ = ticket.serial_;
    reloadOut_ = true;
    return ticket;
}

void PageLoop::reload()
{
    send(newReload());
}

void PageLoop::owePageOne()
{
    restartOwed_ = true;
    ++generation_;  // no load-more on its way adds to these rows
    ids_.clear();
    removedAt_.clear();
    removed_ = 0;
    pagesShown_ = 0;
}

void PageLoop::restart()
{
    listFrom_ = serial_ + 1;  // a reload asked for before is of the list before
    owePageOne();
    reload();
}

bool PageLoop::loadMore()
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
    PageTicket ticket;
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
    send(ticket);
    return true;
}

int64_t PageLoop::nextPage() const
{
    if (restartOwed_) {
        return 1;  // the rows shown are not of the list asked for
    }
    // The first record not shown yet sits at this place of the service's list.
    const int64_t next = std::max<int64_t>(0, pagesShown_ * pageSize_ - removed_);
    return next / pageSize_ + 1;
}

PageLoop::Use PageLoop::accept(const PageTicket& ticket, size_t count)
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

void PageLoop::failed(const PageTicket& ticket)
{
    if (ticket.reload_ && ticket.serial_ == latestReload_ && reloadOut_) {
        reloadOut_ = false;
        closeHeader();
    }
    if (moreOut_ && moreOut_->first == ticket.serial_) {
        closeFooter(std::nullopt);
    }
}

void PageLoop::removed(const std::string& id)
{
    if (ids_.erase(id) > 0) {
        ++removed_;
        removedAt_[id] = serial_;
    }
}

bool PageLoop::removedSince(const PageTicket& ticket, const std::string& id) const
{
    auto removal = removedAt_.find(id);
    return removal != removedAt_.end() && removal->second >= ticket.serial_;
}

void PageLoop::closeHeader()
{
    if (auto header = header_.lock()) {
        header->stopRefreshing();
    }
}

void PageLoop::closeFooter(std::optional<bool> lastPage)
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
