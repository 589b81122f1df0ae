/*
 * Builds the comment bar on the growing input bar: a strip of screen width holding a text input
 * and a face button, with a face panel that can show below the strip in place of the keyboard. The
 * strip is made in the constructor, and its contents only when the bar first moves onto a
 * superview, since they hold pointers to the bar itself. The face button switches between panel
 * and keyboard, Return sends non-blank text to the delegate, and face picks append a face or
 * delete the last character.
 */
#include "foundation/input/QvCommentToolBar.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/BlankText.h"
#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

QvCommentToolBar::QvCommentToolBar(ui::Rect frame)
    : GrowingInputBar(ui::Rect(frame.x(), frame.y(), frame.width(), std::max(frame.height(), defaultHeight())),
                      kMinTextHeight)
{
    screenWidth_ = ui::Screen::bounds().width();
    bar_ = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth_, defaultHeight()));
    bar_->setBackgroundColor(toolBarBackGroundColor_);
    addSubview(bar_);
}

QvCommentToolBar::~QvCommentToolBar()
{
    if (input_) {
        input_->setTextSetHandler(nullptr);
    }
}

void QvCommentToolBar::setInputTextViewPlaceHolder(const std::string& text)
{
    placeHolder_ = text;
    if (input_) {
        input_->setPlaceHolder(text);
    }
}

void QvCommentToolBar::willMoveToSuperview(ui::View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    // Built once, on the first move to a real superview; a move out (null) or any later move does
    // nothing.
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
    // The action holds the bar weakly, so the button does not keep its own bar alive.
    faceButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
        if (auto bar = weak.lock()) {
            bar->buttonAction(static_cast<ui::Button&>(control));
        }
    });

    // Leaves 46 points on the right for the face button, which sits at W − 37 and is 34 wide.
    input_ = std::make_shared<XHMessageTextView>(ui::Rect(6, 5, width() - 46, 34));
    input_->setAutoresizingMask(ui::FlexibleHeight);
    input_->setScrollEnabled(true);
    input_->setReturnKeyType(ui::ReturnKeyType::Send);
    input_->setEnablesReturnKeyAutomatically(true);
    input_->setBackgroundColor(platform::Color::white());
    input_->setCornerRadius(5);
    input_->setPlaceHolder(placeHolder_);
    input_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    // A text set from code (the owner empties the input after a reply was
    // sent) fits the bar to it as typing does, so an emptied bar is one line again.
    input_->setTextSetHandler([weak](XHMessageTextView& view) {
        if (auto bar = weak.lock()) {
            bar->willShowInputTextViewToHeight(bar->getTextViewContentH(view));
        }
    });
    // Growth is measured from the empty input's height, so the first line typed changes nothing.
    previousTextHeight_ = getTextViewContentH(*input_);

    if (!faceView_) {
        faceView_ = std::make_shared<DXFaceView>(ui::Rect(0, defaultHeight(), W, kFaceViewHeight));
        faceView_->setBackgroundColor(platform::Color::rgb(249, 249, 249));
        faceView_->setAutoresizingMask(ui::FlexibleTopMargin);
        faceView_->setDelegate(std::static_pointer_cast<DXFaceDelegate>(self));
    }
    bar_->addSubview(faceButton_);
    bar_->addSubview(input_);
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
    // Narrowing to float before rounding up keeps a height like 34.0000001, which float stores as
    // 34, from becoming 35.
    return std::ceil(static_cast<float>(h));
}

void QvCommentToolBar::textHeightDidChange()
{
    if (input_) {
        ui::Rect v = input_->frame();
        // The input fills the strip less 10 points; the button sits 39 above the strip's bottom,
        // leaving 5 under its 34 points.
        input_->setFrame(ui::Rect(v.x(), v.y(), v.width(), bar_->height() - 10));
    }
    if (faceButton_) {
        faceButton_->setY(bar_->height() - 39);
    }
    if (bottomView_) {
        bottomView_->setY(bar_->bottom());
    }
}

void QvCommentToolBar::resizeForBottom(double height)
{
    ui::animate(kBottomAnimationDuration, [this, height] { setHeightKeepingBottom(height); });
}

void QvCommentToolBar::buttonAction(ui::Button& button)
{
    button.setSelected(!button.isSelected());
    isEmojiShow_ = !isEmojiShow_;
    if (button.isSelected()) {
        input_->resignFirstResponder();
        willShowBottomView(faceView_);
    } else {
        // Handing back to the keyboard: as it rises from the screen's bottom,
        // willShowKeyboardFromFrame drops the face panel.
        input_->becomeFirstResponder();
    }
}

bool QvCommentToolBar::textViewShouldBeginEditing(ui::TextView&)
{
    if (auto d = delegate()) {
        d->inputTextViewWillBeginEditing(*input_);
    }
    // Tapping into the input brings the keyboard, so the button shows the face image again.
    faceButton_->setSelected(false);
    return true;
}

void QvCommentToolBar::didBeginEditing()
{
    if (auto d = delegate()) {
        d->inputTextViewDidBeginEditing(*input_);
    }
}

void QvCommentToolBar::sendText()
{
    auto d = delegate();
    if (!d) {
        return;
    }
    // Nothing written, or only spaces: nothing is sent, and the input keeps
    // the keyboard for the text still to come.
    if (isBlankText(input_->text())) {
        return;
    }
    d->didSendText(ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(input_->text()));
    // Refits the strip to whatever the input holds once the delegate has had the text.
    willShowInputTextViewToHeight(getTextViewContentH(*input_));
}

void QvCommentToolBar::sendFace()
{
    // A face send goes ahead only with text; sendText still skips blank text.
    if (!input_->text().empty()) {
        sendText();
    }
}

void QvCommentToolBar::selectedFacialView(const std::string* face, bool isDelete)
{
    std::string text = input_->text();
    if (!isDelete && face && !face->empty()) {
        text += *face;
    } else {
        // The last whole character goes: a face, an emoji with its skin tone, a
        // flag or a joined family at once, never a part of one.
        text = platform::dropLastComposedCharacter(text);
    }
    input_->setText(text);
    // The change handler is called directly, so the strip refits to the edited text.
    textViewDidChange(*input_);
}
