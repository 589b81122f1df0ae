#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "chat/model/MessageModel.h"
#include "platform/im/ImConversation.h"

// One row of the chat list: a time row (its display text) or a message row.
struct ChatRow {
    std::string time;
    MessageModelPtr model;

    bool isTime() const { return model == nullptr; }
    static ChatRow timeRow(std::string text) { return ChatRow{std::move(text), nullptr}; }
    static ChatRow messageRow(MessageModelPtr model) { return ChatRow{{}, std::move(model)}; }
};

// The chat screen's history as its message queue keeps it: the loaded
// messages (oldest first), the rows made of them with time rows between, and
// the date the next time-row decision compares with. Only the queue touches
// it; the screen keeps its own lists and applies what each change hands over
// (a page's rows, an added message's rows). Earlier pages go in front, so
// both lists are deques: a page costs its own size, not the history's.
class ChatHistory {
public:
    explicit ChatHistory(platform::ImConversationPtr conversation) : conversation_(std::move(conversation)) {}

    // A message more than this many seconds away from the last time row gets one of its own.
    static constexpr double kTimeRowGap = 60;

    // Copies of the whole lists.
    std::vector<platform::ImMessagePtr> messages() const { return {messages_.begin(), messages_.end()}; }
    std::vector<ChatRow> rows() const { return {rows_.begin(), rows_.end()}; }
    size_t messageCount() const { return messages_.size(); }
    // The oldest loaded message, or null.
    platform::ImMessagePtr oldestMessage() const { return messages_.empty() ? nullptr : messages_.front(); }

    // The date of the last time row, in seconds; the date of timestamp 0 when emptied.
    double chatTagDate() const { return chatTagDate_.value_or(0); }
    void setChatTagDate(std::optional<double> seconds) { chatTagDate_ = seconds; }

    // The rows of one message (a time row first when it is due) and of a list.
    std::vector<ChatRow> formatMessage(const platform::ImMessagePtr& message);
    std::vector<ChatRow> formatMessages(const std::vector<platform::ImMessagePtr>& messages);

    struct Page {
        std::vector<platform::ImMessagePtr> messages;  // the page read, oldest first
        // The page's rows, time rows included: in blocks of their own, so that
        // a page makes no allocation larger than the allocator's small sizes.
        std::deque<ChatRow> rows;
        std::vector<MessageModelPtr> models;           // the page's message rows
        bool replacesAll = false;                       // a first page: its rows are all the rows
        // The time of the first row that went because the page's rows show it.
        std::optional<std::string> droppedTime;
        size_t earlierRows = 0;                         // rows that were there before the page
    };
    // Reads up to `count` messages older than `before` (milliseconds). A
    // first page replaces everything; an earlier one goes in front, its last
    // time row dropping the current first one when both say the same. An
    // empty page changes nothing and answers nothing.
    std::optional<Page> loadMoreMessagesFrom(int64_t before, int count, bool append);
    // Every loaded message formatted again from a blank time.
    std::vector<MessageModelPtr> reformatAll();
    // Adds a message at the end (with its time row when due); answers the rows
    // added, the message's row last (none for a null message).
    std::vector<ChatRow> appendMessage(const platform::ImMessagePtr& message);
    // Replaces the row of the message with the same id by a new model; the
    // index of the row and the model it replaced, or nothing when the message is
    // not of this conversation or not in the list.
    struct Replacement {
        size_t index = 0;
        MessageModelPtr oldModel;
        MessageModelPtr newModel;
    };
    std::optional<Replacement> rebuildRow(const platform::ImMessagePtr& message);
    // Puts `newModel` in the row that shows `oldModel`; false when no row does.
    bool replaceModel(const MessageModelPtr& oldModel, const MessageModelPtr& newModel);
    // Empties the messages and rows.
    void clear();
    // The rows that go when the message row `row` is deleted, in ascending
    // order: the row itself, and the time row above it when the message was
    // the only one under that time row.
    template <class Rows>
    static std::vector<size_t> rowsToRemove(const Rows& rows, size_t row)
    {
        if (row >= rows.size()) {
            return {};
        }
        const bool timeAbove = row > 0 && rows[row - 1].isTime();
        const bool timeOrEndBelow = row + 1 >= rows.size() || rows[row + 1].isTime();
        if (timeAbove && timeOrEndBelow) {
            return {row - 1, row};
        }
        return {row};
    }
    // Drops the message with this id and its rows (as rowsToRemove says);
    // false when it is not in the list.
    bool removeMessage(const std::string& messageId);

private:
    // Puts the rows of `message` (a time row first when due) at the end of
    // `rows`; `login` is the logged-in account's name.
    template <class Rows>
    void formatInto(const platform::ImMessagePtr& message, const std::string& login, Rows& rows);

    platform::ImConversationPtr conversation_;
    std::deque<platform::ImMessagePtr> messages_;
    std::deque<ChatRow> rows_;
    std::optional<double> chatTagDate_;
};
