#pragma once

#include <memory>
#include <string>

#include "chat/views/DXChatInputPanels.h"
#include "foundation/input/DXFaceView.h"
#include "foundation/input/XHMessageTextView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// What the chat input bar reports; only the height change is required.
class DXMessageToolBarDelegate {
public:
    virtual ~DXMessageToolBarDelegate() = default;
    virtual void didChangeFrameToHeight(double toHeight) = 0;
    virtual void didStyleChangeToRecord(bool changedToRecord) {}
    virtual void inputTextViewDidBeginEditing(XHMessageTextView& messageInputTextView) {}
    virtual void inputTextViewWillBeginEditing(XHMessageTextView& messageInputTextView) {}
    // The text as typed (faces still as characters).
    virtual void didSendText(const std::string& text) {}
    virtual void didSendFace(const std::string& faceLocalPath) {}
    virtual void didStartRecordingVoiceAction(ui::View* recordView) {}
    virtual void didCancelRecordingVoiceAction(ui::View* recordView) {}
    virtual void didFinishRecoingVoiceAction(ui::View* recordView) {}
    virtual void didDragOutsideAction(ui::View* recordView) {}
    virtual void didDragInsideAction(ui::View* recordView) {}
};

// The chat input bar: a 46-point strip with the voice/typing switch, the
// growing text input (or the hold-to-talk button), the emoji and the more
// buttons; under it the keyboard, the emoji panel or the more panel. The bar
// grows upward and reports every new height.
class DXMessageToolBar : public ui::View, public ui::TextViewDelegate, public DXFaceDelegate {
public:
    static constexpr double kMaxTextHeight = 200;
    static constexpr double kMinTextHeight = 36;
    static double defaultHeight() { return 46; }

    explicit DXMessageToolBar(ui::Rect frame);
    ~DXMessageToolBar() override;
    std::string className() const override { return "DXMessageToolBar"; }

    void setDelegate(std::weak_ptr<DXMessageToolBarDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<DXMessageToolBarDelegate> delegate() const { return delegate_.lock(); }

    // Never lower than defaultHeight (hides the view's setFrame).
    void setFrame(const ui::Rect& frame);
    double maxTextInputViewHeight() const { return maxTextInputViewHeight_; }
    void setMaxTextInputViewHeight(double height);
    bool isShowButtomView() const { return isShowButtomView_; }
    double version() const { return version_; }

    void setBackgroundImage(platform::ImagePtr image);
    void setToolbarBackgroundImage(platform::ImagePtr image);

    // Set before the bar enters a view to replace the bar's own panels.
    void setMoreView(std::shared_ptr<ui::View> view) { moreView = std::move(view); }
    void setFaceView(std::shared_ptr<ui::View> view) { faceView = std::move(view); }
    void setRecordView(std::shared_ptr<ui::View> view) { recordView = std::move(view); }

    bool endEditing(bool force);
    void cancelTouchRecord();
    void willShowBottomView(const std::shared_ptr<ui::View>& view);
    void willShowBottomHeight(double height);
    void willShowKeyboardFromFrame(ui::Rect begin, ui::Rect end);
    void willShowInputTextViewToHeight(double height);
    double getTextViewContentH(const ui::TextView& textView) const;
    void buttonAction(ui::Button& button);
    void willMoveToSuperview(ui::View* newSuperview) override;

    // Text input.
    bool textViewShouldBeginEditing(ui::TextView& view) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

    // Emoji panel.
    void selectedFacialView(const std::string* face, bool isDelete) override;
    void sendFace() override;

    // Hold-to-talk button.
    void recordButtonTouchDown();
    void recordButtonTouchUpOutside();
    void recordButtonTouchUpInside();
    void recordDragOutside();
    void recordDragInside();

    std::shared_ptr<ui::View> toolbarView;
    std::shared_ptr<ui::ImageView> backgroundImageView;
    std::shared_ptr<ui::ImageView> toolbarBackgroundImageView;
    platform::ImagePtr backgroundImage;
    platform::ImagePtr toolbarBackgroundImage;
    std::shared_ptr<ui::Button> styleChangeButton;
    std::shared_ptr<ui::Button> moreButton;
    std::shared_ptr<ui::Button> faceButton;
    std::shared_ptr<XHMessageTextView> inputTextView;
    std::shared_ptr<ui::Button> recordButton;
    std::shared_ptr<ui::View> moreView;
    std::shared_ptr<ui::View> faceView;
    std::shared_ptr<ui::View> recordView;
    std::shared_ptr<ui::View> activityButtomView;
    double previousTextViewContentHeight = 0;

private:
    void sendText();
    void keyboardWillChangeFrame(const platform::Notification& note);
    void showRecordButton(bool voice);
    template <class F>
    void onTap(const std::shared_ptr<ui::Button>& button, unsigned events, F f);

    std::weak_ptr<DXMessageToolBarDelegate> delegate_;
    double maxTextInputViewHeight_ = kMaxTextHeight;
    double version_ = 0;
    bool isShowButtomView_ = false;
    platform::ObserverToken keyboardToken_;
};
