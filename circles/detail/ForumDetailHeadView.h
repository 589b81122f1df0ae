#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/ForumListDataModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/EmitterLayer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// What the head asks of the topic page: 0 deletes the viewer's own topic,
// 1 opens a chat with the author.
class detailHeadDelegate {
public:
    virtual ~detailHeadDelegate() = default;
    virtual void clickFuncBtnWithFunc(uint64_t func) = 0;
};

// The top of a topic's page: the author (or "匿名") with the owner tag, the
// time and device, the title, the text, the pictures one under another, the
// round like button with its count and a heart burst, and the band headed
// by the reply count above the floors. The top-right button deletes the
// viewer's own topic or opens a chat with the author, through the page.
//
// A like raises the count at once and asks the service; while that request
// runs further taps only play the burst and the bounce. A refused or failed
// like takes the raised count back; after a like that succeeded the head
// stays liked and taps send nothing.
class ForumDetailHeadView : public ui::View {
public:
    // Gap between two stacked pictures (the record's picture-column height counts it too).
    static constexpr double kPictureGap = ForumListDataModel::kDetailPhotoGap;
    // Avatar row, title-to-text gap, gap before the pictures, like circle and band.
    static constexpr double kAvatarRowHeight = 80;
    static constexpr double kTitleTextGap = 12;
    static constexpr double kPicturesGap = 15;
    static constexpr double kLikeAndBandHeight = 195;

    explicit ForumDetailHeadView(ui::Rect frame = ui::Rect());
    static std::shared_ptr<ForumDetailHeadView> initWithFrame(ui::Rect frame);
    std::string className() const override { return "ForumDetailHeadView"; }

    std::shared_ptr<ui::ImageView> ownerAvatarImageView;
    std::shared_ptr<ui::Label> ownerNameLabel;
    std::shared_ptr<ui::Label> ownerTagLabel;
    std::shared_ptr<ui::Button> chatBtn;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> phoneModelLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::vector<std::shared_ptr<ui::ImageView>> imageArray;
    std::shared_ptr<ui::View> praiseCircle;
    std::shared_ptr<ui::Button> praiseBtn;
    std::shared_ptr<ui::Label> praiseCountLabel;
    std::shared_ptr<ui::View> replyBand;
    std::shared_ptr<ui::View> bandMarker;
    std::shared_ptr<ui::Label> replyHeadingLabel;
    std::vector<std::string> originalImageUrlArr;
    // Set once a like of this head succeeded.
    bool liked = false;
    ForumListDataModelPtr model;
    std::shared_ptr<ui::EmitterLayer> heartsEmitter;
    std::shared_ptr<ui::Label> contentLabel;

    void setModel(const ForumListDataModelPtr& record);
    // "回帖 (N)" with the topic's reply count as it is now.
    void showReplyCount();
    void setDelegate(std::weak_ptr<detailHeadDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<detailHeadDelegate> delegate() const { return delegate_.lock(); }
    void setHeartsEmitter(std::shared_ptr<ui::EmitterLayer> emitter) { heartsEmitter = std::move(emitter); }
    bool isLikePending() const { return likePending_; }

    // Actions.
    void chatBtnClick();
    void praiseBtnClick();
    void tapToPhotoBroswerView(ui::GestureRecognizer& tap);
    void tapTheAvatar();
    void startPraiseAnimation();

    // Whether the topic is the logged-in member's own.
    static bool isOwnTopic(const ForumListDataModel& record);
    // The head's height for the record at the screen's width: the avatar row,
    // the title and text heights, the picture column and the like and band.
    static double heightForModel(const ForumListDataModel& record, double textHeight);

    void layoutSubviews() override;

private:
    void initView();
    void sendLike();
    void showCount();

    std::weak_ptr<detailHeadDelegate> delegate_;
    bool likePending_ = false;
};
