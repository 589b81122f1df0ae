#include "chat/screen/ChatHistory.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "chat/model/MessageModelManager.h"
#include "foundation/text/NSDate.h"
#include "platform/im/ImClient.h"

template <class Rows>
void ChatHistory::formatInto(const platform::ImMessagePtr& message, const std::string& login, Rows& rows)
{
    if (!message) {
        return;
    }
    // Timestamps are in milliseconds and the comparison is in seconds. With the tag at 1000 s, a
    // message at 1061000 ms gives 1061 s and a gap of 61 > 60, so it gets a time row and the tag
    // becomes 1061.
    const NSDate date = NSDate::dateWithTimeIntervalInMilliSecondSince1970(static_cast<double>(message->timestamp));
    // fabs makes older messages trigger a time row as well. An unset tag reads as 0, so the first
    // message normally gets one.
    if (std::fabs(date.timeIntervalSince1970() - chatTagDate()) > kTimeRowGap) {
        rows.push_back(ChatRow::timeRow(date.formattedTime()));
        // The tag moves only when a time row is written. Messages at 0, 50 and 100 s after a time
        // row get one new row, at 100 s.
        chatTagDate_ = date.timeIntervalSince1970();
    }
    rows.push_back(ChatRow::messageRow(MessageModelManager::modelWithMessage(message, login)));
}

std::vector<ChatRow> ChatHistory::formatMessage(const platform::ImMessagePtr& message)
{
    std::vector<ChatRow> rows;
    formatInto(message, platform::ImClient::shared().currentImAccountName(), rows);
    return rows;
}

std::vector<ChatRow> ChatHistory::formatMessages(const std::vector<platform::ImMessagePtr>& messages)
{
    std::vector<ChatRow> rows;
    // At most one time row per message, so twice the count bounds the size.
    rows.reserve(messages.size() * 2);
    const std::string login = platform::ImClient::shared().currentImAccountName();
    for (const auto& message : messages) {
        formatInto(message, login, rows);
    }
    return rows;
}

namespace {
template <typename Rows>
std::vector<MessageModelPtr> modelsOf(const Rows& rows)
{
    // Time rows have a null model and are skipped, so the models keep row order.
    std::vector<MessageModelPtr> models;
    models.reserve(rows.size());
    for (const auto& row : rows) {
        if (!row.isTime()) {
            models.push_back(row.model);
        }
    }
    return models;
}
}  // namespace

std::optional<ChatHistory::Page> ChatHistory::loadMoreMessagesFrom(int64_t before, int count, bool append)
{
    if (!conversation_) {
        return std::nullopt;
    }
    auto page = conversation_->loadEarlierImMessages(before, count);
    if (page.empty()) {
        return std::nullopt;
    }
    Page result;
    const std::string login = platform::ImClient::shared().currentImAccountName();
    for (const auto& message : page) {
        // An earlier page is formatted against the current tag, usually near the newest loaded
        // message, so its first message normally opens with a time row.
        formatInto(message, login, result.rows);
    }
    result.models = modelsOf(result.rows);
    // For a first page, chatTagDate_ stays where the page's formatting left it: at its last time
    // row.
    if (!append) {
        messages_.assign(page.begin(), page.end());
        rows_.assign(result.rows.begin(), result.rows.end());
        result.replacesAll = true;
        result.messages = std::move(page);
        return result;
    }
    messages_.insert(messages_.begin(), page.begin(), page.end());
    // If any of the page's time rows reads the same as the current first row, that first row is
    // dropped, so the same time does not show twice.
    if (!rows_.empty() && rows_.front().isTime()) {
        const std::string& first = rows_.front().time;
        const bool shown = std::any_of(result.rows.rbegin(), result.rows.rend(),
                                       [&](const ChatRow& row) { return row.isTime() && row.time == first; });
        if (shown) {
            result.droppedTime = first;
            rows_.pop_front();
        }
    }
    // Counted after any drop and before the page goes in front: the rows that were already shown.
    result.earlierRows = rows_.size();
    rows_.insert(rows_.begin(), result.rows.begin(), result.rows.end());
    // messages_ cannot be empty here because the page was not. The tag becomes the newest
    // message's own time, so the next appended message is compared with that.
    const auto& newest = messages_.back();
    chatTagDate_ =
        NSDate::dateWithTimeIntervalInMilliSecondSince1970(static_cast<double>(newest->timestamp)).timeIntervalSince1970();
    result.messages = std::move(page);
    return result;
}

std::vector<MessageModelPtr> ChatHistory::reformatAll()
{
    // With the tag cleared, the first message is compared with 0 and usually opens with a time
    // row.
    chatTagDate_.reset();
    auto rows = formatMessages(messages());
    rows_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    return modelsOf(rows_);
}

std::vector<ChatRow> ChatHistory::appendMessage(const platform::ImMessagePtr& message)
{
    auto rows = formatMessage(message);
    if (rows.empty()) {
        // A null message gives no rows and is not stored.
        return rows;
    }
    messages_.push_back(message);
    rows_.insert(rows_.end(), rows.begin(), rows.end());
    return rows;
}

std::optional<ChatHistory::Replacement> ChatHistory::rebuildRow(const platform::ImMessagePtr& message)
{
    // A message from another conversation, or any message when there is no conversation, is
    // ignored.
    if (!message || !conversation_ || message->conversationChatter != conversation_->chatter()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto& row = rows_[i];
        if (!row.isTime() && row.model->messageId() == message->messageId) {
            // The new model is built with the current account name and takes the old row's place;
            // time rows are not reconsidered.
            Replacement replacement{i, row.model, MessageModelManager::modelWithMessage(message)};
            row.model = replacement.newModel;
            return replacement;
        }
    }
    return std::nullopt;
}

bool ChatHistory::replaceModel(const MessageModelPtr& oldModel, const MessageModelPtr& newModel)
{
    for (auto& row : rows_) {
        // Models are matched by pointer identity, and only the first match is replaced.
        if (!row.isTime() && row.model == oldModel) {
            row.model = newModel;
            return true;
        }
    }
    return false;
}

void ChatHistory::clear()
{
    messages_.clear();
    rows_.clear();
}

bool ChatHistory::removeMessage(const std::string& messageId)
{
    auto message = std::find_if(messages_.begin(), messages_.end(),
                                [&](const platform::ImMessagePtr& m) { return m && m->messageId == messageId; });
    // The message and its row are looked up separately, and the return value reflects only whether
    // a row was found.
    if (message != messages_.end()) {
        messages_.erase(message);
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].isTime() && rows_[i].model->messageId() == messageId) {
            const auto doomed = rowsToRemove(rows_, i);
            // rowsToRemove gives ascending indexes, and erasing from the back keeps the earlier
            // index valid. For example rows [time, msg, time] with row 1 give {0, 1}.
            for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
                rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*it));
            }
            return true;
        }
    }
    return false;
}
