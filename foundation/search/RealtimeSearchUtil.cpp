/*
 * Filters a list of items against typed text off the calling thread, through one shared instance
 * where the last request wins. Each request stores its source, selector and result block under a
 * mutex, bumps a generation counter, and queues work on a serial queue. The queued work reads the
 * latest stored values and drops its matches if a newer request arrived meanwhile.
 */
#include "foundation/search/RealtimeSearchUtil.h"

#include <algorithm>
#include <thread>

#include "foundation/text/BlankText.h"
#include "foundation/text/TextCase.h"

RealtimeSearchUtil& RealtimeSearchUtil::currentUtil()
{
    static RealtimeSearchUtil util;
    return util;
}

RealtimeSearchUtil::RealtimeSearchUtil() : queue_(platform::DispatchQueue::createSerial("cn.realtimeSearch.queue")) {}

bool RealtimeSearchUtil::realtimeSearchString(const std::optional<std::string>& searchText,
                                              const std::optional<std::string>& itemText)
{
    // A missing search or item text never matches. Blank search text matches every item, even an
    // empty one; a search of " ab " matches "cab".
    if (!searchText || !itemText) {
        return false;
    }
    const std::string wanted = trimmedText(*searchText);
    if (wanted.empty()) {
        return true;
    }
    if (itemText->empty()) {
        return false;
    }
    return lowered(*itemText).find(lowered(wanted)) != std::string::npos;
}

void RealtimeSearchUtil::realtimeSearchWithSource(const std::shared_ptr<const Items>& source,
                                                  const std::optional<std::string>& text, Selector selector,
                                                  ResultBlock resultBlock)
{
    // If the source, text or block is missing, the block gets the source back at once on the
    // calling thread, possibly null; with no block, nothing happens.
    if (source && text && resultBlock) {
        uint64_t generation;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            source_ = source;
            selector_ = std::move(selector);
            resultBlock_ = std::move(resultBlock);
            // Bumped under the lock together with the stored values, so each queued search can
            // tell whether it is still the newest.
            generation = ++generation_;
        }
        cancelled_ = false;
        // A short-lived thread hands the search to the serial queue. Spaces
        // typed around the text are not looked for.
        std::thread([this, t = trimmedText(*text), generation] { searchBegin(t, generation); }).detach();
    } else if (resultBlock) {
        resultBlock(source);
    }
}

void RealtimeSearchUtil::realtimeSearchStop()
{
    cancelled_ = true;
}

void RealtimeSearchUtil::searchBegin(const std::string& text, uint64_t generation)
{
    queue_->async([this, text, generation] {
        std::shared_ptr<const Items> source;
        Selector selector;
        ResultBlock block;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The source is held weakly: if the caller has released it, source is null here and
            // the search yields an empty match list.
            source = source_.lock();
            selector = selector_;
            block = resultBlock_;
        }
        if (!block) {
            return;
        }
        if (text.empty()) {
            if (generation == generation_) {
                block(source);
            }
            return;
        }
        const std::string needle = lowered(text);
        auto matches = std::make_shared<Items>();
        if (source) {
            for (const auto& item : *source) {
                std::optional<std::string> itemText;
                if (selector) {
                    itemText = selector(item);
                } else if (const auto* s = std::any_cast<std::string>(&item)) {
                    itemText = *s;
                }
                if (itemText && lowered(*itemText).find(needle) != std::string::npos) {
                    matches->push_back(item);
                }
            }
        }
        // A newer request has been made meanwhile: these matches are stale.
        if (generation != generation_) {
            return;
        }
        block(matches);
    });
}
