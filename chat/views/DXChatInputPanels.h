#pragma once

#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class DXChatBarMoreView;

// All four are required; each is given the panel.
class DXChatBarMoreViewDelegate {
public:
    virtual ~DXChatBarMoreViewDelegate() = default;
    virtual void moreViewTakePicAction(DXChatBarMoreView& moreView) = 0;
    virtual void moreViewPhotoAction(DXChatBarMoreView& moreView) = 0;
    virtual void moreViewTopicAction(DXChatBarMoreView& moreView) = 0;
    virtual void moreViewGameAction(DXChatBarMoreView& moreView) = 0;
};

// The more panel: topic, game, picture and camera buttons in one row with
// equal gaps. Types 0 and 1 make the panel 122 points high.
class DXChatBarMoreView : public ui::View {
public:
    static constexpr double kHeight = 122;

    DXChatBarMoreView(ui::Rect frame, int typw);
    std::string className() const override { return "DXChatBarMoreView"; }

    void setDelegate(std::weak_ptr<DXChatBarMoreViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<DXChatBarMoreViewDelegate> delegate() const { return delegate_.lock(); }

    void setupSubviewsForType(int type);
    void topicAction(ui::Control& button);
    void gameAction(ui::Control& button);
    void photoAction(ui::Control& button);
    void takePicAction(ui::Control& button);

    std::shared_ptr<ui::Button> topicButton, gameButton, photoButton, takePicButton;
    // Never created.
    std::shared_ptr<ui::Button> locationButton, videoButton, audioCallButton, videoCallButton;

private:
    std::weak_ptr<DXChatBarMoreViewDelegate> delegate_;
};

// The recording overlay: a level picture that follows the microphone and a
// hint that turns red while the finger is off the talk button.
class DXRecordView : public ui::View {
public:
    explicit DXRecordView(ui::Rect frame);
    ~DXRecordView() override;
    std::string className() const override { return "DXRecordView"; }

    void recordButtonTouchDown();
    void recordButtonTouchUpOutside();
    void recordButtonTouchUpInside();
    void recordButtonDragOutside();
    void recordButtonDragInside();
    void setVoiceImage();

    // The level picture's number (1 to 20) for a meter level from 0 to 1.
    static int voiceImageNumberForLevel(double level);
    static std::string voiceImageName(int number);

    const std::shared_ptr<ui::ImageView>& recordAnimationView() const { return recordAnimationView_; }
    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
    const std::string& voiceImageName() const { return voiceImageName_; }
    bool isTiming() const { return timer_ != nullptr; }

private:
    void stopTimer();
    std::shared_ptr<ui::ImageView> recordAnimationView_;
    std::shared_ptr<ui::Label> textLabel_;
    std::string voiceImageName_;
    platform::TimerPtr timer_;
};
