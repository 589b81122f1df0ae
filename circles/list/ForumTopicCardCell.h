#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// What the forum's two topic cards share: a white card on the list's grey
// with a marker and the title, two lines of text, up to three square
// pictures with a count badge on the third, the time, the reply count and
// the comment button. The cards differ in what sits at the bottom left (the
// section tag or the posting device) and in where the picture viewer opens.
class ForumTopicCardCell : public ui::TableViewCell {
public:
    ForumTopicCardCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<ui::Label> markDownLabel;
    std::shared_ptr<ui::Label> themeLabel;
    std::shared_ptr<ui::Label> detailLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::View> backGroundView;
    std::shared_ptr<ui::Label> replyTimesLabel;
    std::shared_ptr<ui::Label> photosNumberLabel;
    std::shared_ptr<ui::Button> commentBtn;
    std::vector<std::shared_ptr<ui::ImageView>> imageArray;
    std::vector<std::string> originalImageUrlArr;
    std::shared_ptr<ui::View> photosView;
    ForumListDataModelPtr model;
    int64_t row = 0;

    void setRow(int64_t value) { row = value; }

    // The comment button's action: tells the owning list.
    virtual void gotoFloorDetail() = 0;
    // A picture's tap: opens the viewer on the topic's full pictures.
    virtual void tapToPhotoBroswerView(ui::GestureRecognizer& tap) = 0;

    void layoutSubviews() override;

    // The side of one square picture: three of them with two gaps of 4 fill
    // the card less 20 on each side.
    static double pictureSide();

protected:
    // Builds the shared views (once, from the subclass's setupView).
    void setupCard();
    // Fills the shared views from the record.
    void fillCard(const ForumListDataModelPtr& record);
    // Places what sits left of the reply count at the card's bottom (card
    // width and height given).
    virtual void layoutBottomLeft(double cardWidth, double cardHeight) = 0;

private:
    // A topic page counted the member's own floor: this row's topic takes its count.
    void followReplies(const platform::Json& info);
    platform::ObserverToken repliesObserver_;
};
