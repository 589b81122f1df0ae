#pragma once

#include <memory>
#include <string>

#include "foundation/input/DXFaceView.h"
#include "foundation/input/GrowingInputBar.h"
#include "foundation/input/XHMessageTextView.h"
#include "platform/ui/Button.h"

class QvCommentToolBar;

// Every report is optional.
class QvCommentToolBarDelegate {
public:
    virtual ~QvCommentToolBarDelegate() = default;
    virtual void inputTextViewWillBeginEditing(XHMessageTextView& textView) {}
    virtual void inputTextViewDidBeginEditing(XHMessageTextView& textView) {}
    // The text to send, its faces turned into their codes.
    virtual void didSendText(const std::string& text) {}
};

// The comment input bar: a 44-point strip with a growing text view and an
// emoji button, lifted by the keyboard or by the emoji panel below it. It
// sends its text (faces as codes) to the delegate and leaves it in place; an
// empty or blank text is not sent, and the input keeps the keyboard. A text
// its owner sets (emptied once the reply went out) fits the bar as typing does.
class QvCommentToolBar : public GrowingInputBar {
public:
    static constexpr double kMinTextHeight = 34;
    static constexpr double kFaceViewHeight = 200;
    static constexpr double kBottomAnimationDuration = 0.4;

    static double defaultHeight() { return 44; }

    explicit QvCommentToolBar(ui::Rect frame);
    ~QvCommentToolBar() override;
    std::string className() const override { return "QvCommentToolBar"; }

    void setDelegate(std::weak_ptr<QvCommentToolBarDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<QvCommentToolBarDelegate> delegate() const { return delegate_.lock(); }

    const std::string& inputTextViewPlaceHolder() const { return placeHolder_; }
    void setInputTextViewPlaceHolder(const std::string& text);
    const platform::Color& toolBarBackGroundColor() const { return toolBarBackGroundColor_; }
    void setToolBarBackGroundColor(const platform::Color& color) { toolBarBackGroundColor_ = color; }

    bool isEmojiShow() const { return isEmojiShow_; }
    void setIsEmojiShow(bool show) { isEmojiShow_ = show; }
    const std::shared_ptr<ui::View>& activityButtomView() const { return bottomView_; }

    const std::shared_ptr<ui::View>& toolbarView() const { return bar_; }
    const std::shared_ptr<ui::Button>& faceButton() const { return faceButton_; }
    const std::shared_ptr<XHMessageTextView>& inputTextView() const { return input_; }
    const std::shared_ptr<DXFaceView>& faceView() const { return faceView_; }
    double previousTextViewContentHeight() const { return previousTextHeight_; }

    // Ends editing; the emoji button is unselected and the bottom view removed.
    bool endEditing(bool force);

    double getTextViewContentH(const ui::TextView& textView) const override;
    void buttonAction(ui::Button& button);

    void willMoveToSuperview(ui::View* newSuperview) override;

    // Text view.
    bool textViewShouldBeginEditing(ui::TextView& view) override;

    // Face panel.
    void selectedFacialView(const std::string* face, bool isDelete) override;
    void sendFace() override;

private:
    // Sends the text, its faces as their codes.
    void sendText() override;
    void didBeginEditing() override;
    // Animated over kBottomAnimationDuration.
    void resizeForBottom(double height) override;
    void textHeightDidChange() override;

    std::weak_ptr<QvCommentToolBarDelegate> delegate_;
    std::string placeHolder_;
    double screenWidth_ = 0;
    platform::Color toolBarBackGroundColor_ = platform::Color::clear();
    bool isEmojiShow_ = false;
    bool built_ = false;
    std::shared_ptr<ui::Button> faceButton_;
    std::shared_ptr<DXFaceView> faceView_;
};
