#pragma once

#include <memory>
#include <string>

#include "foundation/input/DXFaceView.h"
#include "foundation/input/XHMessageTextView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

// What the chat input bar and the comment bar share: a strip (`bar_`) with a
// text input that grows with its text between a least and a greatest height,
// and under the strip the keyboard or a panel of the bar's own (the bottom
// view). The bar keeps its bottom edge: it grows upward by what its text
// needs and by what shows below the strip, following the keyboard's moves in
// the keyboard's own animation. Return in the input sends the text.
class GrowingInputBar : public ui::View, public ui::TextViewDelegate, public DXFaceDelegate {
public:
    static constexpr double kMaxTextHeight = 200;

    ~GrowingInputBar() override;

    double maxTextInputViewHeight() const { return maxTextHeight_; }
    // Stores at most kMaxTextHeight.
    void setMaxTextInputViewHeight(double height);
    bool isShowButtomView() const { return isShowButtomView_; }

    // Shows `view` under the strip in place of the one shown (none: nothing below).
    void willShowBottomView(const std::shared_ptr<ui::View>& view);
    // Makes room for `height` points under the strip.
    void willShowBottomHeight(double height);
    // The keyboard moves from `begin` to `end`: in from below, it takes the
    // place of the bottom view; out below, nothing stays under the strip.
    void willShowKeyboardFromFrame(ui::Rect begin, ui::Rect end);
    // Fits the strip to a text of `height` points, within the least and the greatest height.
    void willShowInputTextViewToHeight(double height);
    virtual double getTextViewContentH(const ui::TextView& textView) const;

    // Text input.
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

protected:
    GrowingInputBar(ui::Rect frame, double minTextHeight);

    // The bar takes `height` (strip and bottom view), keeping its bottom edge.
    virtual void resizeForBottom(double height) = 0;
    // The strip changed its height with the text's.
    virtual void textHeightDidChange() {}
    // Return was pressed in the input.
    virtual void sendText() = 0;
    // The input began editing: the owner hears of it.
    virtual void didBeginEditing() {}
    // Whether keyboard moves reach the bar yet.
    virtual bool followsKeyboard() const { return true; }
    // Sets the bar's height to `height`, its bottom edge where it was.
    void setHeightKeepingBottom(double height);

    std::shared_ptr<ui::View> bar_;
    std::shared_ptr<XHMessageTextView> input_;
    std::shared_ptr<ui::View> bottomView_;
    double previousTextHeight_ = 0;
    bool isShowButtomView_ = false;

private:
    void keyboardWillChangeFrame(const platform::Notification& note);

    double minTextHeight_;
    double maxTextHeight_ = kMaxTextHeight;
    platform::ObserverToken keyboardToken_;
};
