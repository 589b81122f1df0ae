#include "foundation/input/QvCommentToolBar.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/BlankText.h"
#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "platform/core/Json.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

QvCommentToolBar::QvCommentToolBar(ui::Rect frame)
    : View(ui::Rect(frame.x(), frame.y(), frame.width(), std::max(frame.height(), defaultHeight())))
{
    screenWidth_ = ui::Screen::bounds().width();
    toolbarView_ = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth_, defaultHeight()));
    toolbarView_->setBackgroundColor(toolBarBackGroundColor_);
    addSubview(toolbarView_);
    keyboardToken_ = platform::NotificationCenter::defaultCenter().observe(
        this, ui::kKeyboardWillChangeFrameNotification,
        [this](const platform::Notification& note) { keyboardWillChangeFrame(note); });
}

QvCommentToolBar::~QvCommentToolBar()
{
    keyboardToken_.reset();
    if (inputTextView_) {
        inputTextView_->setTextSetHandler(nullptr);
        inputTextView_->setDelegate(std::weak_ptr<ui::TextViewDelegate>());
    }
}

void QvCommentToolBar::setInputTextViewPlaceHolder(const std::string& text)
{
    placeHolder_ = text;
    if (inputTextView_) {
        inputTextView_->setPlaceHolder(text);
    }
}

void QvCommentToolBar::setMaxTextInputViewHeight(double height)
{
    maxTextHeight_ = std::min(height, kMaxTextHeight);
}

void QvCommentToolBar::willMoveToSuperview(ui::View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview || built_) {
        return;
    }
    built_ = true;
    auto self = std::static_pointer_cast<QvCommentToolBar>(sharedView());
    const double W = screenWidth_;

    faceButton_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W - 37, 5, 34, 34));
    faceButton_->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleTopMargin);
    faceButton_->setImage(platform::Image::named("chatBar_more_face"), ui::ControlStateNormal);
    faceButton_->setImage(platform::Image::named("chatBar_more_faceSelected"), ui::ControlStateHighlighted);
    faceButton_->setImage(platform::Image::named("chatBar_keyboard"), ui::ControlStateSelected);
    std::weak_ptr<QvCommentToolBar> weak = self;
    faceButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
        if (auto bar = weak.lock()) {
            bar->buttonAction(static_cast<ui::Button&>(control));
        }
    });

    inputTextView_ = std::make_shared<XHMessageTextView>(ui::Rect(6, 5, width() - 46, 34));
    inputTextView_->setAutoresizingMask(ui::FlexibleHeight);
    inputTextView_->setScrollEnabled(true);
    inputTextView_->setReturnKeyType(ui::ReturnKeyType::Send);
    inputTextView_->setEnablesReturnKeyAutomatically(true);
    inputTextView_->setBackgroundColor(platform::Color::white());
    inputTextView_->setCornerRadius(5);
    inputTextView_->setPlaceHolder(placeHolder_);
    inputTextView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    // A text set from code (the owner empties the input after a reply was
    // sent) fits the bar to it as typing does, so an emptied bar is one line again.
    inputTextView_->setTextSetHandler([weak](XHMessageTextView& view) {
        if (auto bar = weak.lock()) {
            bar->willShowInputTextViewToHeight(bar->getTextViewContentH(view));
        }
    });
    previousTextHeight_ = getTextViewContentH(*inputTextView_);

    if (!faceView_) {
        faceView_ = std::make_shared<DXFaceView>(ui::Rect(0, defaultHeight(), W, kFaceViewHeight));
        faceView_->setBackgroundColor(platform::Color::rgb(249, 249, 249));
        faceView_->setAutoresizingMask(ui::FlexibleTopMargin);
        faceView_->setDelegate(std::static_pointer_cast<DXFaceDelegate>(self));
    }
    toolbarView_->addSubview(faceButton_);
    toolbarView_->addSubview(inputTextView_);
}

bool QvCommentToolBar::endEditing(bool force)
{
    bool result = View::endEditing(force);
    if (faceButton_) {
        faceButton_->setSelected(false);
    }
    willShowBottomView(nullptr);
    return result;
}

double QvCommentToolBar::getTextViewContentH(const ui::TextView& textView) const
{
    double h = textView.sizeThatFits({textView.width(), 1e6}).height;
    return std::ceil(static_cast<float>(h));
}

void QvCommentToolBar::willShowInputTextViewToHeight(double height)
{
    double h = std::min(std::max(height, kMinTextHeight), maxTextHeight_);
    if (h == previousTextHeight_) {
        return;
    }
    const double d = h - previousTextHeight_;
    ui::Rect f = frame();
    setFrame(ui::Rect(f.x(), f.y() - d, f.width(), f.height() + d));
    ui::Rect t = toolbarView_->frame();
    toolbarView_->setFrame(ui::Rect(t.x(), t.y(), t.width(), t.height() + d));
    if (inputTextView_) {
        ui::Rect v = inputTextView_->frame();
        inputTextView_->setFrame(ui::Rect(v.x(), v.y(), v.width(), toolbarView_->height() - 10));
    }
    if (faceButton_) {
        faceButton_->setY(toolbarView_->height() - 39);
    }
    if (activityButtomView_) {
        activityButtomView_->setY(toolbarView_->bottom());
    }
    previousTextHeight_ = h;
}

void QvCommentToolBar::textViewDidChange(ui::TextView& view)
{
    willShowInputTextViewToHeight(getTextViewContentH(view));
}

void QvCommentToolBar::willShowBottomHeight(double height)
{
    const double s = toolbarView_->height();
    if (height == 0 && this->height() == s) {
        return;
    }
    isShowButtomView_ = height != 0;
    ui::animate(kBottomAnimationDuration, [this, s, height] {
        ui::Rect f = frame();
        setFrame(ui::Rect(f.x(), f.y() + f.height() - (s + height), f.width(), s + height));
    });
}

void QvCommentToolBar::willShowBottomView(const std::shared_ptr<ui::View>& view)
{
    if (view == activityButtomView_) {
        return;
    }
    if (view) {
        willShowBottomHeight(view->height());
        view->setY(toolbarView_->bottom());
        addSubview(view);
    } else {
        willShowBottomHeight(0);
    }
    if (activityButtomView_) {
        activityButtomView_->removeFromSuperview();
    }
    activityButtomView_ = view;
}

void QvCommentToolBar::willShowKeyboardFromFrame(ui::Rect begin, ui::Rect end)
{
    const double screenHeight = ui::Screen::bounds().height();
    if (begin.y() == screenHeight) {
        willShowBottomHeight(end.height());
        if (activityButtomView_) {
            activityButtomView_->removeFromSuperview();
            activityButtomView_ = nullptr;
        }
    } else if (end.y() == screenHeight) {
        willShowBottomHeight(0);
    } else {
        willShowBottomHeight(end.height());
    }
}

void QvCommentToolBar::keyboardWillChangeFrame(const platform::Notification& note)
{
    if (!note.userInfo || !toolbarView_) {
        return;
    }
    const platform::Json& info = *note.userInfo;
    ui::Rect begin = ui::keyboardFrameFromInfo(info, ui::kKeyboardFrameBeginUserInfoKey);
    ui::Rect end = ui::keyboardFrameFromInfo(info, ui::kKeyboardFrameEndUserInfoKey);
    double duration = 0.25;
    int curve = 7;
    if (auto it = info.find(ui::kKeyboardAnimationDurationUserInfoKey); it != info.end() && it->is_number()) {
        duration = it->get<double>();
    }
    if (auto it = info.find(ui::kKeyboardAnimationCurveUserInfoKey); it != info.end() && it->is_number()) {
        curve = it->get<int>();
    }
    // Keep the bar alive through the animation's block.
    auto keep = weak_from_this().lock();
    ui::animate(duration, 0, unsigned(curve) * 65536u + ui::AnimationOptionBeginFromCurrentState,
                [this, begin, end] { willShowKeyboardFromFrame(begin, end); });
}

void QvCommentToolBar::buttonAction(ui::Button& button)
{
    button.setSelected(!button.isSelected());
    isEmojiShow_ = !isEmojiShow_;
    if (button.isSelected()) {
        inputTextView_->resignFirstResponder();
        willShowBottomView(faceView_);
    } else {
        inputTextView_->becomeFirstResponder();
    }
}

bool QvCommentToolBar::textViewShouldBeginEditing(ui::TextView&)
{
    if (auto d = delegate()) {
        d->inputTextViewWillBeginEditing(*inputTextView_);
    }
    faceButton_->setSelected(false);
    return true;
}

void QvCommentToolBar::textViewDidBeginEditing(ui::TextView& view)
{
    if (!view.isFirstResponder()) {
        view.becomeFirstResponder();
    }
    if (auto d = delegate()) {
        d->inputTextViewDidBeginEditing(*inputTextView_);
    }
}

void QvCommentToolBar::textViewDidEndEditing(ui::TextView& view)
{
    if (view.isFirstResponder()) {
        view.resignFirstResponder();
    }
}

void QvCommentToolBar::sendCurrentText()
{
    auto d = delegate();
    if (!d) {
        return;
    }
    // Nothing written, or only spaces: nothing is sent, and the input keeps
    // the keyboard for the text still to come.
    if (isBlankText(inputTextView_->text())) {
        return;
    }
    d->didSendText(ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(inputTextView_->text()));
    willShowInputTextViewToHeight(getTextViewContentH(*inputTextView_));
}

bool QvCommentToolBar::shouldChangeTextInRange(ui::TextView&, ui::TextRange, const std::string& replacement)
{
    if (replacement == "\n") {
        sendCurrentText();
        return false;
    }
    return true;
}

void QvCommentToolBar::sendFace()
{
    if (!inputTextView_->text().empty()) {
        sendCurrentText();
    }
}

void QvCommentToolBar::selectedFacialView(const std::string* face, bool isDelete)
{
    std::string text = inputTextView_->text();
    if (!isDelete && face && !face->empty()) {
        text += *face;
    } else {
        // The last whole character goes: a face, an emoji with its skin tone, a
        // flag or a joined family at once, never a part of one.
        text = platform::dropLastComposedCharacter(text);
    }
    inputTextView_->setText(text);
    textViewDidChange(*inputTextView_);
}
