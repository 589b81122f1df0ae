#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class TableView;
}  // namespace ui

// The row of every conversation list: a round avatar, the name, the last
// message below it, its time at the top right and the unread badge under the
// time. The owning screen fills the properties; the labels and the badge take
// detailMsg, time and unreadCount at the next layout, name and imageURL at once.
class ChatListCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "chatListCell";

    ChatListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "ChatListCell"; }

    // Every row is 68 high.
    static double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
    {
        return 68;
    }
    // The badge's type size for a count: 13 for 1–9, 12 for 10–98, 10 from 99 on.
    static double badgeFontSize(int64_t unreadCount);

    const std::string& imageURL() const { return imageURL_; }
    void setImageURL(const std::string& imageURL);
    const platform::ImagePtr& placeholderImage() const { return placeholderImage_; }
    void setPlaceholderImage(platform::ImagePtr image) { placeholderImage_ = std::move(image); }
    const std::string& name() const { return name_; }
    void setName(const std::string& name);
    const std::string& detailMsg() const { return detailMsg_; }
    void setDetailMsg(const std::string& detailMsg) { detailMsg_ = detailMsg; }
    const std::string& time() const { return time_; }
    void setTime(const std::string& time) { time_ = time; }
    int64_t unreadCount() const { return unreadCount_; }
    void setUnreadCount(int64_t unreadCount) { unreadCount_ = unreadCount; }

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;
    void layoutSubviews() override;

    // The conversation whose values the cell shows now (its partner id with
    // the kind of row), so that a look-up answering after the cell was given to
    // another row writes nothing into it.
    std::string representedConversation;

    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> unreadLabel;
    std::shared_ptr<ui::Label> detailLabel;
    std::shared_ptr<ui::View> lineView;

private:
    void keepBadgeRed();

    std::string imageURL_;
    platform::ImagePtr placeholderImage_;
    std::string name_;
    std::string detailMsg_;
    std::string time_;
    int64_t unreadCount_ = 0;
};
