// The chat screen's history: pages loaded on the message queue and shown in
// front of what is loaded, rows rebuilt with their senders and attachments,
// and the table that shows them.

#include "chat/screen/ChatViewController.h"

#include <algorithm>
#include <iterator>

#include "chat/views/EMChatViewCell.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/Localized.h"
#include "platform/im/ImClient.h"

using platform::ImClient;
using platform::ImMessagePtr;

namespace {

// The sender display data of a row from the member's profile.
void fillSender(MessageModel& model, const FriendData& record)
{
    // An absent or empty profile name falls back to the message's username, so a row always has a
    // name to show.
    const std::string name = record.userName.value_or("");
    model.nickName = name.empty() ? model.username : name;
    // The same profile image string goes into both the URL field and the image field.
    model.headImageURL = record.userImg.value_or("");
    model.headImage = record.userImg.value_or("");
    model.pomar = record.pomar.value_or("");
    model.gender = record.gender.value_or("");
}

}  // namespace

// ---- History ----------------------------------------------------------------------------------------

void ChatViewController::loadMoreMessagesFrom(int64_t timestamp, int count, bool append)
{
    // The page is read on the message queue and only shown on the main thread. No page means there
    // is nothing to show. The weak reference drops the page if the screen has been closed
    // meanwhile.
    std::weak_ptr<ChatViewController> weak = weakSelf();
    onQueue([weak, timestamp, count, append](ChatHistory& history) {
        auto page = history.loadMoreMessagesFrom(timestamp, count, append);
        if (!page) {
            return;
        }
        onMain(weak, [page = std::move(*page)](ChatViewController& self) mutable { self.showPage(std::move(page)); });
    });
}

// Looks up senders before the rows reach the table. A page that replaces everything is published
// whole. An earlier page is put in front of the loaded rows, and the table keeps its visible rows
// in place.
void ChatViewController::showPage(ChatHistory::Page page)
{
    lookUpSenders(page.models);
    // The row to bring to the top: after a first page the newest (the table
    // stops at its end), after an earlier one the page's last row, the former
    // first row just below it.
    int target = 0;
    if (page.replacesAll) {
        // An empty page gives a target of -1, which skips the scroll below.
        target = static_cast<int>(page.rows.size()) - 1;
        publish(page.messages, std::move(page.rows));
    } else {
        // The first row goes only when it still shows the time the queue saw
        // there (a row deleted here meanwhile leaves it be).
        std::vector<ui::IndexPath> deletes;
        // The index path of the dropped row is 0 as it was before the insert. The table receives
        // it together with the inserts in one call.
        if (page.droppedTime && !dataSource_.empty() && dataSource_.front().isTime() &&
            dataSource_.front().time == *page.droppedTime) {
            dataSource_.pop_front();
            deletes.push_back(ui::IndexPath::forRow(0, 0));
        }
        const int added = static_cast<int>(page.rows.size());
        target = added - 1;
        // Both lists are prepended in page order, so messages_ and dataSource_ stay oldest first.
        messages_.insert(messages_.begin(), page.messages.begin(), page.messages.end());
        dataSource_.insert(dataSource_.begin(), std::make_move_iterator(page.rows.begin()),
                           std::make_move_iterator(page.rows.end()));
        if (tableView_) {
            std::vector<ui::IndexPath> inserts;
            inserts.reserve(page.rows.size());
            // The new rows take indices 0 through added-1. For example, a 3-row page inserts rows
            // 0, 1 and 2 and sets the target to 2, so the former first row ends up at index 3,
            // just below the top.
            for (int row = 0; row < added; ++row) {
                inserts.push_back(ui::IndexPath::forRow(row, 0));
            }
            tableView_->insertRowsKeepingVisibleRows(inserts, deletes);
        }
    }
    if (tableView_ && target >= 0) {
        tableView_->scrollToRowAtIndexPath(ui::IndexPath::forRow(target, 0), ui::TableViewScrollPosition::Top, false);
    }
    // Missing thumbnails and voice files of the page are fetched, and read responses are sent,
    // only after the rows are in place.
    for (const auto& message : page.messages) {
        downloadMessageAttachments(message);
    }
    sendHasReadResponseForMessages(page.messages);
}

// Appends the rows of one new message to the end. Only the last row's model is looked up; that
// model is taken as the message's own row.
void ChatViewController::showAddedRows(const ImMessagePtr& message, std::vector<ChatRow> rows)
{
    if (rows.empty()) {
        return;
    }
    lookUpSenders({rows.back().model});
    messages_.push_back(message);
    std::vector<ui::IndexPath> inserts;
    for (auto& row : rows) {
        // The index is taken before each push, so it is the slot the row will occupy. With 10 rows
        // and 2 new ones, they land at 10 and 11.
        inserts.push_back(ui::IndexPath::forRow(static_cast<int>(dataSource_.size()), 0));
        dataSource_.push_back(std::move(row));
    }
    if (tableView_) {
        tableView_->insertRowsKeepingVisibleRows(inserts);
    }
    scrollViewToBottom(true);
}

void ChatViewController::reloadData()
{
    std::weak_ptr<ChatViewController> weak = weakSelf();
    onQueue([weak](ChatHistory& history) {
        // The reformat and the snapshot of messages and rows happen in the same queue step, so the
        // main thread gets lists that agree with each other.
        auto models = history.reformatAll();
        onMain(weak, [models = std::move(models), messages = history.messages(),
                      rows = history.rows()](ChatViewController& self) mutable {
            self.lookUpSenders(models);
            self.publish(std::move(messages),
                         {std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())});
            // While the screen is invisible, rows are still refreshed but nothing is reported or
            // marked as read.
            if (!self.isInvisible_) {
                self.sendHasReadResponseForLoadedMessages();
                if (self.conversation_) {
                    self.conversation_->markImMessagesRead();
                }
            }
        });
    });
}

// The queue rebuilds the row for one message and returns its index, old model and new model. If
// nothing was rebuilt, the table is left untouched.
void ChatViewController::reloadTableViewDataWithMessage(const ImMessagePtr& message)
{
    std::weak_ptr<ChatViewController> weak = weakSelf();
    onQueue([weak, message](ChatHistory& history) {
        auto replacement = history.rebuildRow(message);
        if (!replacement) {
            return;
        }
        onMain(weak, [replacement = *replacement](ChatViewController& self) {
            // The queue counts rows as it keeps them; a row deleted here that
            // the queue has not dropped yet moves the index: look for the model.
            size_t index = replacement.index;
            // For example, the queue may report index 7 while a row above it was already deleted
            // here, so the old model now sits at 6. The search finds it at 6.
            if (index >= self.dataSource_.size() || self.dataSource_[index].model != replacement.oldModel) {
                const auto found = std::find_if(self.dataSource_.begin(), self.dataSource_.end(),
                                                [&](const ChatRow& row) { return row.model == replacement.oldModel; });
                if (found == self.dataSource_.end()) {
                    // If the old model is no longer in the list, the rebuilt row is dropped.
                    return;
                }
                index = static_cast<size_t>(found - self.dataSource_.begin());
            }
            auto& model = replacement.newModel;
            if (auto delegate = self.delelgate()) {
                std::weak_ptr<MessageModel> weakModel = model;
                // The sender is looked up by the old model's username. An answer given at once
                // fills the new model before the reload below. Unlike in lookUpSenders, a later
                // answer fills the model but does not reload the row.
                delegate->avatarWithChatter(
                    replacement.oldModel->username,
                    [weakModel](const FriendDataPtr& record) {
                        auto model = weakModel.lock();
                        if (!model || !record) {
                            return;
                        }
                        fillSender(*model, *record);
                    },
                    [](const platform::HttpError&) {});
            } else {
                model->nickName = model->username;
            }
            self.dataSource_[index].model = model;
            if (self.tableView_) {
                const auto path = ui::IndexPath::forRow(static_cast<int>(index), 0);
                // The single-row reload is wrapped in an update block.
                self.tableView_->beginUpdates();
                self.tableView_->reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
                self.tableView_->endUpdates();
            }
        });
    });
}

// Only image, video and voice bodies are handled. A status ordered at or after ImAttachmentFailed
// starts a new fetch; other body types and a missing body do nothing.
void ChatViewController::downloadMessageAttachments(const ImMessagePtr& message)
{
    auto body = message ? message->firstBody() : nullptr;
    if (!body) {
        return;
    }
    std::weak_ptr<ChatViewController> weak = weakSelf();
    auto type = body->type();
    if (type == platform::ImMessageBodyTypeImage || type == platform::ImMessageBodyTypeVideo) {
        auto status = type == platform::ImMessageBodyTypeImage
                          ? static_cast<platform::ImImageBody&>(*body).thumbnailDownloadStatus
                          : static_cast<platform::ImVideoBody&>(*body).thumbnailDownloadStatus;
        if (status >= platform::ImAttachmentFailed) {
            ImClient::shared().fetchImThumbnail(message,
                                                [weak](const ImMessagePtr& fetched, const platform::ImErrorOpt& error) {
                                                    auto self = weak.lock();
                                                    if (!self) {
                                                        return;
                                                    }
                                                    if (!error) {
                                                        // A fetched thumbnail rebuilds that message's row. A
                                                        // failure only shows a hint.
                                                        self->reloadTableViewDataWithMessage(fetched);
                                                    } else {
                                                        showHint(*self, Localized("message.thumImageFail"));
                                                    }
                                                });
        }
    } else if (type == platform::ImMessageBodyTypeVoice) {
        if (static_cast<platform::ImVoiceBody&>(*body).attachmentDownloadStatus >= platform::ImAttachmentFailed) {
            // The voice fetch passes no completion here, so this call neither rebuilds a row nor
            // shows a hint.
            ImClient::shared().fetchImAttachment(message);
        }
    }
}

void ChatViewController::scrollViewToBottom(bool animated)
{
    // An empty list returns early, because otherwise the last-row index would be -1.
    if (!tableView_ || dataSource_.empty()) {
        return;
    }
    tableView_->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(dataSource_.size()) - 1, 0),
                                       ui::TableViewScrollPosition::Bottom, animated);
}

void ChatViewController::onElasticRefresh(ui::ElasticRefreshView& view)
{
    // The date tag is cleared so that the older page begins with a time row of its own.
    onQueue([](ChatHistory& history) { history.setChatTagDate(std::nullopt); });
    if (!messages_.empty()) {
        // The older page starts from the oldest loaded message's timestamp. With nothing loaded,
        // nothing is requested.
        loadMoreMessagesFrom(messages_.front()->timestamp, kPageSize, true);
    }
    // The refresh indicator stops at once; the page itself arrives later from the queue.
    view.endRefresh();
}

void ChatViewController::lookUpSenders(const std::vector<MessageModelPtr>& models)
{
    auto delegate = delelgate();
    std::weak_ptr<ChatViewController> weak = weakSelf();
    // Answers given at once fill the rows before they are shown; a later one
    // refreshes its row.
    auto inLoop = std::make_shared<bool>(true);
    for (const auto& model : models) {
        if (!delegate) {
            // Without a delegate, the row shows the username and no lookup happens.
            model->nickName = model->username;
            continue;
        }
        std::weak_ptr<MessageModel> weakModel = model;
        delegate->avatarWithChatter(
            model->username,
            [weak, weakModel, inLoop](const FriendDataPtr& record) {
                auto model = weakModel.lock();
                if (!model || !record) {
                    return;
                }
                fillSender(*model, *record);
                if (*inLoop) {
                    return;
                }
                if (auto self = weak.lock()) {
                    self->refreshRowOf(model);
                }
            },
            [](const platform::HttpError&) {});
    }
    *inLoop = false;
}

// Searches only the visible rows and reloads the first one holding the model. An off-screen row
// already has the filled model and shows it when its cell is next built.
void ChatViewController::refreshRowOf(const MessageModelPtr& model)
{
    if (!tableView_) {
        return;
    }
    for (const auto& path : tableView_->indexPathsForVisibleRows()) {
        const auto row = static_cast<size_t>(path.row);
        if (row < dataSource_.size() && dataSource_[row].model == model) {
            tableView_->reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
            return;
        }
    }
}

// A linear search that skips time rows and returns the first model with the id, or null if there
// is none.
MessageModelPtr ChatViewController::rowOfMessage(const std::string& messageId) const
{
    for (const auto& row : dataSource_) {
        if (!row.isTime() && row.model->messageId() == messageId) {
            return row.model;
        }
    }
    return nullptr;
}

// ---- Table ------------------------------------------------------------------------------------------------

int ChatViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // The count includes time rows.
    return static_cast<int>(dataSource_.size());
}

std::shared_ptr<ui::TableViewCell> ChatViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath)
{
    const auto index = static_cast<size_t>(indexPath.row);
    // A row past the end gets a blank default cell instead of reading outside the list.
    if (index >= dataSource_.size()) {
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    }
    const auto& row = dataSource_[index];
    if (row.isTime()) {
        // Time cells are reused under their own identifier and created only when none is free.
        auto cell = std::dynamic_pointer_cast<EMChatTimeCell>(tableView.dequeueReusableCell("MessageCellTime"));
        if (!cell) {
            cell = std::make_shared<EMChatTimeCell>(ui::TableViewCellStyle::Default, "MessageCellTime");
        }
        cell->setBackgroundColor(platform::Color::clear());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->textLabel()->setText(row.time);
        return cell;
    }
    // The identifier depends on the model, so a reused cell always has the layout that model
    // needs.
    const std::string identifier = EMChatViewBaseCell::cellIdentifierForMessageModel(*row.model);
    auto cell = std::dynamic_pointer_cast<EMChatViewCell>(tableView.dequeueReusableCell(identifier));
    if (!cell) {
        cell = EMChatViewCell::create(row.model, identifier);
    }
    cell->setBackgroundColor(platform::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setMessageModel(row.model);
    return cell;
}

double ChatViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    const auto index = static_cast<size_t>(indexPath.row);
    if (index >= dataSource_.size()) {
        return 0;
    }
    const auto& row = dataSource_[index];
    if (row.isTime()) {
        // Time rows have a fixed height of 40.
        return 40;
    }
    // A row's height follows from its model alone; a rebuilt row has a new model.
    if (row.model->rowHeight <= 0) {
        // A height of zero or less means the row has not been measured yet. The measured value is
        // cached on the model.
        row.model->rowHeight = EMChatViewCell::tableViewHeightForRowAtIndexPath(&tableView, indexPath, *row.model);
    }
    return row.model->rowHeight;
}

void ChatViewController::scrollViewDidScroll(ui::ScrollView&)
{
    // Scroll events are passed on only when slimView_ exists.
    if (slimView_) {
        slimView_->scrollViewDidScroll();
    }
}

void ChatViewController::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    if (slimView_) {
        slimView_->scrollViewDidEndDragging();
    }
}
