#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class TvShowImageView;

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
class QvForumListCell : public ui::TableViewCell {
public:
    QvForumListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    static std::shared_ptr<QvForumListCell> initWithStyle(ui::TableViewCellStyle style,
                                                          const std::string& reuseIdentifier);

    std::string className() const override { return "QvForumListCell"; }

    std::shared_ptr<ui::Label> markDownLabel;
    std::shared_ptr<ui::Label> themeLabel;
    std::shared_ptr<ui::Label> detailLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> forumTypeLabel;
    std::shared_ptr<ui::View> backGroundView;
    std::shared_ptr<ui::Label> replyTimesLabel;
    std::shared_ptr<ui::Label> photosNumberLabel;
    std::shared_ptr<ui::Button> commentBtn;
    std::vector<std::shared_ptr<ui::ImageView>> imageArray;
    std::vector<std::string> originalImageUrlArr;
    std::shared_ptr<ui::View> photosView;
    ForumListDataModelPtr model;
    int64_t row = 0;

    // Not retained: the owning list.
    void setDelegate(std::weak_ptr<QvforumListCellDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<QvforumListCellDelegate> delegate() const { return delegate_.lock(); }
    void setRow(int64_t value) { row = value; }
    void setModel(const ForumListDataModelPtr& record);

    void setupView();
    void gotoFloorDetail();
    void tapToPhotoBroswerView(ui::GestureRecognizer& tap);

    void layoutSubviews() override;

    // The side of one square picture: three of them with two gaps of 4 fill
    // the card less 20 on each side.
    static double pictureSide();

private:
    std::weak_ptr<QvforumListCellDelegate> delegate_;
};
