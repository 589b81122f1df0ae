#pragma once

#include <memory>
#include <string>

#include "foundation/input/DXFaceView.h"
#include "foundation/input/XHMessageTextView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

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
class QvCommentToolBar : public ui::View, public ui::TextViewDelegate, public DXFaceDelegate {
public:
    static constexpr double kMaxTextHeight = 200;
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
    double maxTextInputViewHeight() const { return maxTextHeight_; }
    // Stores at most 200.
    void setMaxTextInputViewHeight(double height);
    const platform::Color& toolBarBackGroundColor() const { return toolBarBackGroundColor_; }
    void setToolBarBackGroundColor(const platform::Color& color) { toolBarBackGroundColor_ = color; }

    bool isEmojiShow() const { return isEmojiShow_; }
    void setIsEmojiShow(bool show) { isEmojiShow_ = show; }
    bool isShowButtomView() const { return isShowButtomView_; }
    const std::shared_ptr<ui::View>& activityButtomView() const { return activityButtomView_; }

    const std::shared_ptr<ui::View>& toolbarView() const { return toolbarView_; }
    const std::shared_ptr<ui::Button>& faceButton() const { return faceButton_; }
    const std::shared_ptr<XHMessageTextView>& inputTextView() const { return inputTextView_; }
    const std::shared_ptr<DXFaceView>& faceView() const { return faceView_; }
    double previousTextViewContentHeight() const { return previousTextHeight_; }

    // Ends editing; the emoji button is unselected and the bottom view removed.
    bool endEditing(bool force);

    void willShowBottomView(const std::shared_ptr<ui::View>& view);
    void willShowBottomHeight(double height);
    void willShowInputTextViewToHeight(double height);
    void willShowKeyboardFromFrame(ui::Rect begin, ui::Rect end);
    double getTextViewContentH(const ui::TextView& textView) const;
    void buttonAction(ui::Button& button);

    void willMoveToSuperview(ui::View* newSuperview) override;

    // Text view.
    bool textViewShouldBeginEditing(ui::TextView& view) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

    // Face panel.
    void selectedFacialView(const std::string* face, bool isDelete) override;
    void sendFace() override;

private:
    void sendCurrentText();
    void keyboardWillChangeFrame(const platform::Notification& note);

    std::weak_ptr<QvCommentToolBarDelegate> delegate_;
    std::string placeHolder_;
    double maxTextHeight_ = kMaxTextHeight;
    double previousTextHeight_ = 0;
    double screenWidth_ = 0;
    platform::Color toolBarBackGroundColor_ = platform::Color::clear();
    bool isEmojiShow_ = false;
    bool isShowButtomView_ = false;
    bool built_ = false;
    std::shared_ptr<ui::View> toolbarView_;
    std::shared_ptr<ui::Button> faceButton_;
    std::shared_ptr<XHMessageTextView> inputTextView_;
    std::shared_ptr<DXFaceView> faceView_;
    std::shared_ptr<ui::View> activityButtomView_;
    platform::ObserverToken keyboardToken_;
};
