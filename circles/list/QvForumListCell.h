#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/list/ForumTopicCardCell.h"
#include "circles/records/ForumListDataModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// What a topic card tells the list that shows it.
class QvforumListCellDelegate {
public:
    virtual ~QvforumListCellDelegate() = default;
    // The comment button of the card at `row`.
    virtual void gotoFloorDetailWithFloorId(int64_t row) = 0;
};

// The same operation under the name the list pages also adopt.
class forumListCellDelegate {
public:
    virtual ~forumListCellDelegate() = default;
    virtual void gotoFloorDetailWithFloorId(int64_t row) = 0;
};

// One topic of a list as a white card on the list's grey: a marker and the
// title, two lines of text, up to three square pictures with a count badge,
// and a bottom line with the section tag, the time, the comment button and
// the reply count. The list gives the row its height from the record.
class QvForumListCell : public ForumTopicCardCell {
public:
    QvForumListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    static std::shared_ptr<QvForumListCell> initWithStyle(ui::TableViewCellStyle style,
                                                          const std::string& reuseIdentifier);

    std::string className() const override { return "QvForumListCell"; }

    // The card's fixed parts: the title line, the gaps and the bottom line.
    static constexpr double kFixedHeight = 111;
    // The height of a topic's row: its text and pictures, and the fixed parts.
    static double rowHeight(const ForumListDataModel& topic)
    {
        return topic.contentHeight() + topic.photoViewHeight + kFixedHeight;
    }
    // The same for a row not yet shown, measuring nothing.
    static double estimatedRowHeight(const ForumListDataModel& topic)
    {
        return topic.estimatedContentHeight() + topic.photoViewHeight + kFixedHeight;
    }
    // The card of `topic` at `indexPath` of a list, taken from the table's
    // reuse queue (registered as "QvForumListCell"), on the list's grey and
    // telling `delegate` of its comment button.
    static std::shared_ptr<QvForumListCell> dequeue(ui::TableView& table, const ui::IndexPath& indexPath,
                                                    const std::shared_ptr<QvforumListCellDelegate>& delegate,
                                                    const ForumListDataModelPtr& topic);

    std::shared_ptr<ui::Label> forumTypeLabel;

    // Not retained: the owning list.
    void setDelegate(std::weak_ptr<QvforumListCellDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<QvforumListCellDelegate> delegate() const { return delegate_.lock(); }
    void setModel(const ForumListDataModelPtr& record);

    void setupView();
    void gotoFloorDetail() override;
    void tapToPhotoBroswerView(ui::GestureRecognizer& tap) override;

protected:
    void layoutBottomLeft(double cardWidth, double cardHeight) override;

private:
    std::weak_ptr<QvforumListCellDelegate> delegate_;
};
