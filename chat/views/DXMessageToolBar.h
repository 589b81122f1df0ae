#pragma once

#include <memory>
#include <string>

#include "chat/views/DXChatInputPanels.h"
#include "foundation/input/DXFaceView.h"
#include "foundation/input/GrowingInputBar.h"
#include "foundation/input/XHMessageTextView.h"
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
class DXMessageToolBar : public GrowingInputBar {
public:
    static constexpr double kMinTextHeight = 36;
    static double defaultHeight() { return 46; }

    explicit DXMessageToolBar(ui::Rect frame);
    ~DXMessageToolBar() override;
    std::string className() const override { return "DXMessageToolBar"; }

    void setDelegate(std::weak_ptr<DXMessageToolBarDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<DXMessageToolBarDelegate> delegate() const { return delegate_.lock(); }

    // Never lower than defaultHeight (hides the view's setFrame).
    void setFrame(const ui::Rect& frame);
    double version() const { return version_; }

    void setBackgroundImage(platform::ImagePtr image);
    void setToolbarBackgroundImage(platform::ImagePtr image);

    // Set before the bar enters a view to replace the bar's own panels.
    void setMoreView(std::shared_ptr<ui::View> view) { moreView = std::move(view); }
    void setFaceView(std::shared_ptr<ui::View> view) { faceView = std::move(view); }
    void setRecordView(std::shared_ptr<ui::View> view) { recordView = std::move(view); }

    bool endEditing(bool force);
    void cancelTouchRecord();
    void buttonAction(ui::Button& button);
    void willMoveToSuperview(ui::View* newSuperview) override;

    // Text input.
    bool textViewShouldBeginEditing(ui::TextView& view) override;

    // Emoji panel.
    void selectedFacialView(const std::string* face, bool isDelete) override;
    void sendFace() override;

    // Hold-to-talk button.
    void recordButtonTouchDown();
    void recordButtonTouchUpOutside();
    void recordButtonTouchUpInside();
    void recordDragOutside();
    void recordDragInside();

    std::shared_ptr<ui::View>& toolbarView = bar_;
    std::shared_ptr<ui::ImageView> backgroundImageView;
    std::shared_ptr<ui::ImageView> toolbarBackgroundImageView;
    platform::ImagePtr backgroundImage;
    platform::ImagePtr toolbarBackgroundImage;
    std::shared_ptr<ui::Button> styleChangeButton;
    std::shared_ptr<ui::Button> moreButton;
    std::shared_ptr<ui::Button> faceButton;
    std::shared_ptr<XHMessageTextView>& inputTextView = input_;
    std::shared_ptr<ui::Button> recordButton;
    std::shared_ptr<ui::View> moreView;
    std::shared_ptr<ui::View> faceView;
    std::shared_ptr<ui::View> recordView;
    std::shared_ptr<ui::View>& activityButtomView = bottomView_;
    double& previousTextViewContentHeight = previousTextHeight_;

private:
    void sendText() override;
    void didBeginEditing() override;
    // At once, telling the delegate the new height.
    void resizeForBottom(double height) override;
    void textHeightDidChange() override;
    // Only once the bar has its input (it is built on entering a view).
    bool followsKeyboard() const override { return input_ != nullptr; }
    void showRecordButton(bool voice);
    template <class F>
    void onTap(const std::shared_ptr<ui::Button>& button, unsigned events, F f);

    std::weak_ptr<DXMessageToolBarDelegate> delegate_;
    double version_ = 0;
};
