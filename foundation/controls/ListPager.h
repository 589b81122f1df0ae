#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/PullRefreshControl.h"

// The paging loop of a list that loads more at its foot, and the list's rows.
// The pager is made with how to ask for a page (`fetch`: the request of a
// page), when a reply brings one (`isSuccess`), the records it brings
// (`rowsOf`), a record's id (`idOf`) and what the screen does once a page is
// answered (`answered`). It decides which page to ask for, sends the request,
// takes the reply, merges its records into the rows it holds and drives the
// pull-down header and the load-more footer (either may be missing). The
// screen reads `rows()` and draws them when an answer says they changed.
//
// - The first load (`begin`) opens the header, whose action asks for page 1
//   as a pull-down does; a list without a header asks for page 1 at once.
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
// - A request that brings no page (a failure, a refusal, a request the fetch
//   did not send, a reply that never comes because the request was dropped)
//   changes nothing: the rows, the pages shown and the end stay as they were.
// - A restart says the rows shown are not pages of the list asked for
//   (another order, filter or search text), and so do rows that stand in for
//   the list (what a cache kept, fixed rows): until a page 1 of that list
//   arrives and replaces them, loading more asks for page 1.
// - Rows are merged by id: a record shown already is not shown twice.
// - A record that left the service's list (`remove`) shifts the service's
//   pages by one: the next load-more asks again for the page the shift
//   touched, so the record that moved onto it is not skipped. A page on its
//   way while a record was removed may have been read before or after the
//   removal: the next load-more goes back a page more, and a reply never
//   brings a record back that was removed after it was asked for.
// - Requests belong to the pager: their answers reach it weakly, so a screen
//   closed with a request out is freed at once and the late reply does
//   nothing; while the pager takes a reply it keeps its owner (the screen
//   given to `attach`) alive.

// One page asked for.
class PageTicket {
public:
    int64_t page() const { return page_; }
    // Page 1 of a new generation: its records replace the rows.
    bool isReload() const { return reload_; }

private:
    friend class PageLoop;
    int64_t page_ = 1;
    bool reload_ = false;
    bool again_ = false;  // a page shown already, asked for again after a removal
    uint64_t serial_ = 0;
    uint64_t generation_ = 0;  // of the rows a load-more adds to
    int64_t removedBefore_ = 0;
};

// A page's request: sends itself and answers through one of the two
// callbacks. One that never answers (its callbacks dropped) fails the page,
// unless the program is ending: then nothing is told.
using PageReply = std::function<void(const platform::Json& reply)>;
using PageFailure = std::function<void(const platform::HttpError& error)>;
using PageRequest = std::function<void(PageReply reply, PageFailure failure)>;

// What became of a page asked for; the screen hears it once for each page.
struct PageAnswer {
    enum class Kind {
        Shown,    // the page is in the rows (a reload's replaced them)
        Dropped,  // a reply the pager did not take: too late, or an empty page that changes nothing
        Refused,  // a reply that is no success: no page
        Failed,   // no reply: the request failed, was not sent or was dropped unanswered
    };
    Kind kind;
    const PageTicket& ticket;
    const platform::Json* reply = nullptr;       // unless Failed
    const platform::HttpError* error = nullptr;  // Failed on its way (null when no request answered)
    size_t records = 0;                          // the records of the reply's page

    bool shown() const { return kind == Kind::Shown; }
    // A reply of the service came (a page or not).
    bool replied() const { return reply != nullptr; }
};

// When the list ends.
enum class ListEnd {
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

// The paging loop without the rows' type: the pages, the generations, the
// requests and the controls. `ListPager<Row>` adds the rows.
class PageLoop {
public:
    using Ticket = PageTicket;
    using End = ListEnd;

    PageLoop(const PageLoop&) = delete;
    PageLoop& operator=(const PageLoop&) = delete;

    // `owner` is kept alive while a reply is taken (the screen); the
    // controls are driven by the pager.
    void attach(std::weak_ptr<void> owner, const std::shared_ptr<ui::PullRefreshControl>& header,
                const std::shared_ptr<ui::LoadMoreControl>& footer);
    // Adds to `list` a pull-down header that runs `onPull` and a load-more
    // footer that runs `onMore` on `screen` (either left out when its action
    // is empty), and attaches them with `screen` as the owner. The controls
    // reach the screen weakly: once it is gone they do nothing.
    template <class Screen>
    std::pair<std::shared_ptr<ui::PullRefreshControl>, std::shared_ptr<ui::LoadMoreControl>> attachTo(
        ui::ScrollView& list, const std::shared_ptr<Screen>& screen,
        std::type_identity_t<std::function<void(Screen&)>> onPull,
        std::type_identity_t<std::function<void(Screen&)>> onMore)
    {
        const std::weak_ptr<Screen> weak = screen;
        const auto onScreen = [&weak](std::function<void(Screen&)> action) {
            return [weak, action = std::move(action)] {
                if (auto target = weak.lock()) {
                    action(*target);
                }
            };
        };
        auto header = onPull ? ui::PullRefreshControl::attachTo(list, onScreen(std::move(onPull))) : nullptr;
        auto footer = onMore ? ui::LoadMoreControl::attachTo(list, onScreen(std::move(onMore))) : nullptr;
        attach(screen, header, footer);
        return {header, footer};
    }

    // The first load: the header opens and asks as a pull-down does; without
    // a header, page 1 is asked for at once.
    void begin();
    // Asks for page 1 of the list shown, which replaces the rows when it arrives.
    void reload();
    // Asks at once for page 1 of another list than the one shown (another
    // order, filter or search text), whose pages on their way are dropped;
    // the rows shown stay until it arrives.
    void restart();
    // Asks for the page after the pages shown (the page a removal shifted,
    // again; page 1 after a restart); nothing while a load-more of the rows
    // shown or a reload is on its way. False when nothing was sent.
    bool loadMore();

    int64_t pageSize() const { return pageSize_; }
    // Pages of the rows shown (0 before the first arrives).
    int64_t pagesShown() const { return pagesShown_; }
    // The page loading more asks for.
    int64_t nextPage() const;

protected:
    enum class Use { Drop, Replace, Append };

    PageLoop(int64_t pageSize, End end);
    virtual ~PageLoop();

    // The request of `ticket` (none: the page fails).
    virtual PageRequest requestOf(const PageTicket& ticket) = 0;
    // A reply to `ticket` came.
    virtual void take(const PageTicket& ticket, const platform::Json& reply) = 0;
    // No reply to `ticket` will come.
    void takeFailure(const PageTicket& ticket, const platform::HttpError* error);
    virtual void tell(const PageAnswer& answer) = 0;
    // Answers that come later reach nothing.
    void unlink();

    // What the reply of `ticket` with `count` records does to the rows.
    Use accept(const PageTicket& ticket, size_t count);
    void failed(const PageTicket& ticket);
    // Whether a record of this id is in the rows shown (`list` puts it there).
    bool listed(const std::string& id) const { return ids_.count(id) > 0; }
    void list(std::string id) { ids_.insert(std::move(id)); }
    // A record shown left the service's list.
    void removed(const std::string& id);
    // Whether the member removed the record after `ticket` was sent.
    bool removedSince(const PageTicket& ticket, const std::string& id) const;
    static bool askedAgain(const PageTicket& ticket) { return ticket.again_; }
    // The rows shown are not pages of the list asked for.
    void owePageOne();

private:
    struct Link;
    class Pending;

    PageTicket newReload();
    void send(const PageTicket& ticket);
    bool isLast(size_t count) const { return end_ == End::ShortPage && int64_t(count) < pageSize_; }
    void closeHeader();
    // Ends the footer's loading: with a page (the end when it was the last) or without.
    void closeFooter(std::optional<bool> lastPage);

    int64_t pageSize_;
    End end_;
    std::shared_ptr<Link> link_;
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

// How the replies of a list are read.
template <class Row>
struct PageRules {
    // Whether a reply brings a page (none: every reply does).
    std::function<bool(const platform::Json& reply)> isSuccess;
    // The records of a reply that brings a page.
    std::function<std::vector<Row>(const platform::Json& reply)> rowsOf;
    // A record's id ("" for none: such a record is left out).
    std::function<std::string(const Row& row)> idOf;
};

namespace page_rules {

// Whether a reply is a dictionary whose "data" is a list.
bool hasList(const platform::Json& reply);

// The records under "data" of a reply as `Envelope` reads it (none when it does not).
template <class Envelope>
auto dataOf(const platform::Json& reply)
{
    auto envelope = Envelope::fromJson(reply);
    return envelope ? envelope->data : decltype(envelope->data)();
}

// Whether `Envelope` reads the reply as a success, with a list under "data".
template <class Envelope>
bool isSuccessfulList(const platform::Json& reply)
{
    auto envelope = Envelope::fromJson(reply);
    return envelope && envelope->success && hasList(reply);
}

}  // namespace page_rules

// A paged list of `Row`s.
template <class Row>
class ListPager : public PageLoop {
public:
    struct Source {
        int64_t pageSize = 20;
        ListEnd end = ListEnd::ShortPage;
        std::function<PageRequest(const PageTicket& page)> fetch;
        PageRules<Row> rules;
        std::function<void(const PageAnswer& answer)> answered;
    };

    explicit ListPager(Source source) : PageLoop(source.pageSize, source.end), source_(std::move(source)) {}
    // The pager of a screen that sends a page's request with
    // `screen.requestPage(page)` and hears what became of it in
    // `screen.pageAnswered(answer)`. The screen holds the pager.
    template <class Screen>
    ListPager(int64_t pageSize, ListEnd end, PageRules<Row> rules, Screen& screen)
        : ListPager(Source{
              .pageSize = pageSize,
              .end = end,
              .fetch = [&screen](const PageTicket& page) { return screen.requestPage(page); },
              .rules = std::move(rules),
              .answered = [&screen](const PageAnswer& answer) { screen.pageAnswered(answer); },
          })
    {
    }
    ~ListPager() override { unlink(); }

    const std::vector<Row>& rows() const { return rows_; }

    // Where the record `id` is in the rows.
    std::optional<size_t> indexOf(const std::string& id) const
    {
        if (id.empty()) {
            return std::nullopt;
        }
        auto shown =
            std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return source_.rules.idOf(row) == id; });
        return shown == rows_.end() ? std::nullopt : std::optional<size_t>(size_t(shown - rows_.begin()));
    }
    // The record `id` left the service's list: it leaves the rows, and the
    // pages after it move up. Where it was, or nothing when it is not shown.
    std::optional<size_t> remove(const std::string& id)
    {
        const auto index = indexOf(id);
        if (index) {
            removed(id);
            rows_.erase(rows_.begin() + int64_t(*index));
        }
        return index;
    }
    // The record at `index` in another form (changed where it opened, or as
    // a cache kept it): it keeps its place, and is listed by its id still.
    void replaceAt(size_t index, Row row)
    {
        if (index < rows_.size()) {
            rows_[index] = std::move(row);
        }
    }
    // Rows that stand in for the list (what a cache kept, fixed rows): they
    // show until a page 1 replaces them, which loading more asks for; a
    // reload on its way replaces them too.
    void standIn(std::vector<Row> rows)
    {
        owePageOne();
        rows_ = std::move(rows);
    }

private:
    PageRequest requestOf(const PageTicket& ticket) override
    {
        return source_.fetch ? source_.fetch(ticket) : PageRequest();
    }

    void take(const PageTicket& ticket, const platform::Json& reply) override
    {
        if (source_.rules.isSuccess && !source_.rules.isSuccess(reply)) {
            failed(ticket);
            tell({PageAnswer::Kind::Refused, ticket, &reply, nullptr, 0});
            return;
        }
        std::vector<Row> page = source_.rules.rowsOf ? source_.rules.rowsOf(reply) : std::vector<Row>();
        const size_t records = page.size();
        const bool shown = merge(ticket, std::move(page));
        tell({shown ? PageAnswer::Kind::Shown : PageAnswer::Kind::Dropped, ticket, &reply, nullptr, records});
    }

    void tell(const PageAnswer& answer) override
    {
        if (source_.answered) {
            source_.answered(answer);
        }
    }

    // Adds the records of `page` to the rows (for a reload, in their place),
    // each once by id. New records go at the end; on a page asked for again
    // after a removal, a new record goes after the one before it on the page
    // (it moved up from the page after). False when the page was dropped.
    bool merge(const PageTicket& ticket, std::vector<Row> page)
    {
        const Use use = accept(ticket, page.size());
        if (use == Use::Drop) {
            return false;
        }
        if (use == Use::Replace) {
            rows_.clear();
        }
        size_t at = rows_.size();
        for (auto& record : page) {
            std::string id = source_.rules.idOf(record);
            if (id.empty() || removedSince(ticket, id)) {
                continue;
            }
            if (listed(id)) {
                if (askedAgain(ticket)) {
                    if (auto shown = indexOf(id)) {
                        at = *shown + 1;
                    }
                }
                continue;
            }
            list(std::move(id));
            rows_.insert(rows_.begin() + int64_t(at), std::move(record));
            ++at;
        }
        return true;
    }

    Source source_;
    std::vector<Row> rows_;
};
