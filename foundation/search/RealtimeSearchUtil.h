#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DispatchQueue.h"

// Filters a list for items whose text contains the typed text (ignoring
// case, and the white space around the typed text), one search at a time on the serial queue "cn.realtimeSearch.queue",
// and reports the matches to the latest result block, on that queue. A search
// that finishes after a newer request was made drops its matches, so a list
// never shows the results of an older query.
class RealtimeSearchUtil {
public:
    using Items = std::vector<std::any>;
    // The text of an item; nullopt when the item has none (it never matches).
    using Selector = std::function<std::optional<std::string>(const std::any& item)>;
    // The matches, or the whole list for an empty text (null when the list is gone).
    using ResultBlock = std::function<void(std::shared_ptr<const Items> results)>;

    static RealtimeSearchUtil& currentUtil();
    RealtimeSearchUtil();

    // With a list, a text and a block: stores them (the list weakly) and
    // starts a search. With only a block: calls it at once with the list.
    void realtimeSearchWithSource(const std::shared_ptr<const Items>& source, const std::optional<std::string>& text,
                                  Selector selector, ResultBlock resultBlock);
    // Marks the current search cancelled (a search already queued still runs).
    void realtimeSearchStop();
    // Whether the item text holds the search text, ignoring case.
    static bool realtimeSearchString(const std::optional<std::string>& searchText,
                                     const std::optional<std::string>& itemText);

    bool asWholeSearch() const { return true; }
    const std::shared_ptr<platform::DispatchQueue>& searchQueue() const { return queue_; }

private:
    void searchBegin(const std::string& text, uint64_t generation);

    std::mutex mutex_;
    std::weak_ptr<const Items> source_;
    Selector selector_;
    ResultBlock resultBlock_;
    std::atomic<uint64_t> generation_{0};
    std::atomic<bool> cancelled_{false};
    std::shared_ptr<platform::DispatchQueue> queue_;
};
