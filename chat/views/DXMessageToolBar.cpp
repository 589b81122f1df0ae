/*
 * Chat input bar built on a growing text bar. A text input sits between a record toggle on the
 * left and face and more buttons on the right, with face and more panels shown below it and a
 * recording overlay. The row's controls are rebuilt each time the bar enters a superview, while
 * the panels and overlay are created once and reused. buttonAction switches on the button tags (0
 * record toggle, 1 face, 2 more) to keep the selections exclusive and choose which bottom panel
 * shows. Record-button events go to the overlay and the delegate. The bar's height never drops
 * below defaultHeight.
 */
#include "chat/views/DXMessageToolBar.h"
#include "chat/views/StretchedImage.h"

#include <algorithm>

#include "foundation/text/BlankText.h"
#include "foundation/text/Localized.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace {

// Only the height is raised; position and width stay. A zero-height frame comes back defaultHeight
// tall.
ui::Rect atLeastDefault(ui::Rect frame)
{
    frame.size.height = std::max(frame.height(), DXMessageToolBar::defaultHeight());
    return frame;
}

}  // namespace

// The constructor and setFrame both pass the frame through atLeastDefault.
DXMessageToolBar::DXMessageToolBar(ui::Rect frame) : GrowingInputBar(atLeastDefault(frame), kMinTextHeight)
{
    version_ = platform::Device::systemVersionNumber();
    backgroundImageView = std::make_shared<ui::ImageView>(bounds());
    backgroundImageView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    backgroundImageView->setBackgroundColor(platform::Color::clear());
    backgroundImageView->setImage(stretched("messageToolbarBg", 0, 10));
    addSubview(backgroundImageView);
    // The control row is defaultHeight tall at the top of the bar; the rest of the bar's height
    // stays free below it.
    toolbarView = std::make_shared<ui::View>(ui::Rect(0, 0, width(), defaultHeight()));
    toolbarView->setBackgroundColor(platform::Color::clear());
    toolbarBackgroundImageView = std::make_shared<ui::ImageView>(toolbarView->bounds());
    toolbarBackgroundImageView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    toolbarBackgroundImageView->setBackgroundColor(platform::Color::clear());
    toolbarView->addSubview(toolbarBackgroundImageView);
    addSubview(toolbarView);
}

DXMessageToolBar::~DXMessageToolBar() = default;

void DXMessageToolBar::setFrame(const ui::Rect& frame)
{
    View::setFrame(atLeastDefault(frame));
}

void DXMessageToolBar::setBackgroundImage(platform::ImagePtr image)
{
    backgroundImage = image;
    backgroundImageView->setImage(std::move(image));
}

void DXMessageToolBar::setToolbarBackgroundImage(platform::ImagePtr image)
{
    toolbarBackgroundImage = image;
    toolbarBackgroundImageView->setImage(std::move(image));
}

template <class F>
void DXMessageToolBar::onTap(const std::shared_ptr<ui::Button>& button, unsigned events, F f)
{
    // Button actions hold the bar weakly, so a tap after the bar is released is ignored instead of
    // keeping the bar alive.
    std::weak_ptr<DXMessageToolBar> weak = std::static_pointer_cast<DXMessageToolBar>(sharedView());
    button->addAction(events, [weak, f](ui::Control& control) {
        if (auto bar = weak.lock()) {
            f(*bar, static_cast<ui::Button&>(control));
        }
    });
}

void DXMessageToolBar::willMoveToSuperview(ui::View* newSuperview)
{
    // The base class runs first. Leaving a superview (null) builds nothing and leaves the current
    // controls in place.
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview) {
        return;
    }
    auto self = std::static_pointer_cast<DXMessageToolBar>(sharedView());
    // Controls built on an earlier entry give way to new ones.
    for (ui::View* old : std::initializer_list<ui::View*>{styleChangeButton.get(), moreButton.get(), faceButton.get(),
                                                          inputTextView.get(), recordButton.get()}) {
        // Every control is recreated below; each old one is removed here, so repeated entries
        // never stack duplicates in the row.
        if (old) {
            old->removeFromSuperview();
        }
    }
    // Right-side buttons are placed from the row's width. At W = 320, more starts at 276 and face
    // at 232. The input starts at 50 and is 320 - 148 = 172 wide, ending at 222, 10 points before
    // face.
    const double W = toolbarView->width();
    const unsigned stick = ui::FlexibleTopMargin;
    styleChangeButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect(8, 5, 36, 36));
    styleChangeButton->setAutoresizingMask(stick);
    styleChangeButton->setImage(platform::Image::named("chatBar_record"), ui::ControlStateNormal);
    styleChangeButton->setImage(platform::Image::named("chatBar_keyboard"), ui::ControlStateSelected);
    styleChangeButton->setAccessibilityLabel("chatBar_record");
    // buttonAction relies on these tags: 0 for this toggle, 1 for face (below) and 2 for more.
    styleChangeButton->setTag(0);
    onTap(styleChangeButton, ui::ControlEventTouchUpInside, [](DXMessageToolBar& b, ui::Button& x) { b.buttonAction(x); });

    moreButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W - 44, 5, 36, 36));
    moreButton->setAutoresizingMask(stick | ui::FlexibleLeftMargin);
    moreButton->setImage(platform::Image::named("chatBar_more"), ui::ControlStateNormal);
    moreButton->setImage(platform::Image::named("chatBar_moreSelected"), ui::ControlStateHighlighted);
    moreButton->setImage(platform::Image::named("chatBar_keyboard"), ui::ControlStateSelected);
    moreButton->setAccessibilityLabel("chatBar_more");
    moreButton->setTag(2);
    onTap(moreButton, ui::ControlEventTouchUpInside, [](DXMessageToolBar& b, ui::Button& x) { b.buttonAction(x); });

    faceButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W - 88, 5, 36, 36));
    faceButton->setAutoresizingMask(stick | ui::FlexibleLeftMargin);
    faceButton->setImage(platform::Image::named("chatBar_face"), ui::ControlStateNormal);
    faceButton->setImage(platform::Image::named("chatBar_faceSelected"), ui::ControlStateHighlighted);
    faceButton->setImage(platform::Image::named("chatBar_keyboard"), ui::ControlStateSelected);
    faceButton->setAccessibilityLabel("chatBar_face");
    faceButton->setTag(1);
    onTap(faceButton, ui::ControlEventTouchUpInside, [](DXMessageToolBar& b, ui::Button& x) { b.buttonAction(x); });

    inputTextView = std::make_shared<XHMessageTextView>(ui::Rect(50, 5, width() - 148, 36));
    inputTextView->setAutoresizingMask(ui::FlexibleHeight);
    inputTextView->setScrollEnabled(true);
    inputTextView->setReturnKeyType(ui::ReturnKeyType::Send);
    inputTextView->setEnablesReturnKeyAutomatically(true);
    inputTextView->setPlaceHolder(Localized("message.toolBar.inputPlaceHolder"));
    inputTextView->setBackgroundColor(platform::Color::clear());
    inputTextView->setBorder(0.65, platform::Color::white(0.8, 1));
    inputTextView->setCornerRadius(6);
    inputTextView->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    // Records the empty input's content height as the starting value before any text is typed.
    previousTextViewContentHeight = getTextViewContentH(*inputTextView);

    // The record button takes the input's frame and starts hidden; showRecordButton shows exactly
    // one of the two.
    recordButton = ui::Button::create(ui::ButtonType::Custom, inputTextView->frame());
    recordButton->setAutoresizingMask(ui::FlexibleHeight);
    recordButton->titleLabel()->setFont(platform::Font::systemFont(15));
    recordButton->setTitleColor(platform::Color::darkGray(), ui::ControlStateNormal);
    recordButton->setBackgroundImage(stretched("chatBar_recordBg", 10, 10), ui::ControlStateNormal);
    recordButton->setBackgroundImage(stretched("chatBar_recordSelectedBg", 10, 10), ui::ControlStateHighlighted);
    recordButton->setTitle(Localized("message.toolBar.record.touch"), ui::ControlStateNormal);
    recordButton->setTitle(Localized("message.toolBar.record.send"), ui::ControlStateHighlighted);
    recordButton->setHidden(true);
    // Touch down, touch up outside, touch up inside, drag exit and drag enter each map to one
    // record handler.
    onTap(recordButton, ui::ControlEventTouchDown, [](DXMessageToolBar& b, ui::Button&) { b.recordButtonTouchDown(); });
    onTap(recordButton, ui::ControlEventTouchUpOutside,
          [](DXMessageToolBar& b, ui::Button&) { b.recordButtonTouchUpOutside(); });
    onTap(recordButton, ui::ControlEventTouchUpInside,
          [](DXMessageToolBar& b, ui::Button&) { b.recordButtonTouchUpInside(); });
    onTap(recordButton, ui::ControlEventTouchDragExit, [](DXMessageToolBar& b, ui::Button&) { b.recordDragOutside(); });
    onTap(recordButton, ui::ControlEventTouchDragEnter, [](DXMessageToolBar& b, ui::Button&) { b.recordDragInside(); });

    if (!moreView) {
        // Created only on the first entry, so later rebuilds keep the same panel. Type 1 makes the
        // panel resize itself to kHeight, 122, so the 80 given here does not last.
        auto more = std::make_shared<DXChatBarMoreView>(ui::Rect(0, defaultHeight(), width(), 80), 1);
        more->setBackgroundColor(platform::Color::lightGray());
        more->setAutoresizingMask(ui::FlexibleTopMargin);
        moreView = more;
    }
    if (!faceView) {
        auto face = std::make_shared<DXFaceView>(ui::Rect(0, defaultHeight(), width(), 200));
        face->setDelegate(std::static_pointer_cast<DXFaceDelegate>(self));
        face->setBackgroundColor(platform::Color::rgbf(249 / 255.0, 249 / 255.0, 249 / 255.0));
        face->setAutoresizingMask(ui::FlexibleTopMargin);
        faceView = face;
    }
    if (!recordView) {
        // The overlay is created once here but not added to any view; the record handlers remove
        // it from its superview.
        recordView = std::make_shared<DXRecordView>(ui::Rect(90, 130, 140, 140));
    }
    // The record button is added last, so it sits above the input it overlaps.
    toolbarView->addSubview(styleChangeButton);
    toolbarView->addSubview(moreButton);
    toolbarView->addSubview(faceButton);
    toolbarView->addSubview(inputTextView);
    toolbarView->addSubview(recordButton);
}

bool DXMessageToolBar::endEditing(bool force)
{
    // After editing ends, face and more are deselected and the bottom panel is hidden (null).
    bool result = View::endEditing(force);
    if (faceButton) {
        faceButton->setSelected(false);
    }
    if (moreButton) {
        moreButton->setSelected(false);
    }
    willShowBottomView(nullptr);
    return result;
}

void DXMessageToolBar::cancelTouchRecord()
{
    // The timer is stopped first, then the overlay is taken off screen.
    if (auto overlay = std::dynamic_pointer_cast<DXRecordView>(recordView)) {
        overlay->recordButtonTouchUpInside();
        overlay->removeFromSuperview();
    }
}

void DXMessageToolBar::textHeightDidChange()
{
    if (auto d = delegate()) {
        // Reports the bar's full height after the text grows or shrinks.
        d->didChangeFrameToHeight(height());
    }
}

void DXMessageToolBar::resizeForBottom(double height)
{
    // The bottom edge stays fixed while the height changes; the delegate then gets the requested
    // height.
    setHeightKeepingBottom(height);
    if (auto d = delegate()) {
        d->didChangeFrameToHeight(height);
    }
}

void DXMessageToolBar::showRecordButton(bool voice)
{
    // Over 0.2 s, exactly one of the record button and the input stays visible.
    ui::animate(0.2, [this, voice] {
        recordButton->setHidden(!voice);
        inputTextView->setHidden(voice);
    });
}

void DXMessageToolBar::buttonAction(ui::Button& button)
{
    // Holds a strong reference to the bar for the rest of the handler.
    auto keep = sharedView();
    // The selection toggles first, so selected is the new state.
    button.setSelected(!button.isSelected());
    const bool selected = button.isSelected();
    switch (button.tag()) {
    case 0:
        // Entering record mode deselects face and more, hides the panel, empties the input and
        // runs change handling, then drops the keyboard. Leaving record mode brings the keyboard
        // back.
        if (selected) {
            faceButton->setSelected(false);
            moreButton->setSelected(false);
            willShowBottomView(nullptr);
            inputTextView->setText("");
            textViewDidChange(*inputTextView);
            inputTextView->resignFirstResponder();
        } else {
            inputTextView->becomeFirstResponder();
        }
        showRecordButton(selected);
        if (auto d = delegate()) {
            d->didStyleChangeToRecord(selected);
        }
        break;
    case 1:
    case 2: {
        // The sibling panel button: face (1) pairs with more, and more (2) pairs with face.
        auto& other = button.tag() == 1 ? moreButton : faceButton;
        if (selected) {
            other->setSelected(false);
            // In record mode only the toggle is cleared, and showRecordButton(false) below brings
            // back the input without a keyboard. Otherwise the keyboard is dismissed so the panel
            // takes its place.
            if (styleChangeButton->isSelected()) {
                styleChangeButton->setSelected(false);
            } else {
                inputTextView->resignFirstResponder();
            }
            willShowBottomView(button.tag() == 1 ? faceView : moreView);
            showRecordButton(false);
        } else if (button.tag() == 1) {
            // Deselecting face returns to the keyboard, unless record mode is on, in which case
            // the panel is only hidden.
            if (!styleChangeButton->isSelected()) {
                inputTextView->becomeFirstResponder();
            } else {
                willShowBottomView(nullptr);
            }
        } else {
            // Deselecting more leaves record mode and raises the keyboard.
            styleChangeButton->setSelected(false);
            inputTextView->becomeFirstResponder();
        }
        break;
    }
    default: break;
    }
}

bool DXMessageToolBar::textViewShouldBeginEditing(ui::TextView&)
{
    // Starting to type clears all three selections; editing is always allowed to begin.
    if (auto d = delegate()) {
        d->inputTextViewWillBeginEditing(*inputTextView);
    }
    faceButton->setSelected(false);
    styleChangeButton->setSelected(false);
    moreButton->setSelected(false);
    return true;
}

void DXMessageToolBar::didBeginEditing()
{
    if (auto d = delegate()) {
        d->inputTextViewDidBeginEditing(*inputTextView);
    }
}

void DXMessageToolBar::sendText()
{
    // Nothing written, or only spaces and line breaks: nothing is sent, and
    // the input keeps what it holds, as the comment bar does.
    if (isBlankText(inputTextView->text())) {
        return;
    }
    // The input is cleared only when a delegate takes the text; with no delegate, the text stays
    // where it is.
    if (auto d = delegate()) {
        d->didSendText(inputTextView->text());
        inputTextView->setText("");
        // The height is recomputed from the now-empty input.
        willShowInputTextViewToHeight(getTextViewContentH(*inputTextView));
    }
}

void DXMessageToolBar::sendFace()
{
    // Sending from the face panel sends whatever the input holds.
    sendText();
}

void DXMessageToolBar::selectedFacialView(const std::string* face, bool isDelete)
{
    std::string text = inputTextView->text();
    // Appends only a non-empty face when not deleting. A null or empty face also falls through to
    // deleting from the end.
    if (!isDelete && face && !face->empty()) {
        text += *face;
    } else if (!text.empty()) {
        // A trailing panel face goes whole; otherwise the last whole character
        // (an emoji outside the panel included), never half of one.
        auto panel = std::dynamic_pointer_cast<DXFaceView>(faceView);
        const std::string last = platform::lastComposedCharacter(text);
        if (panel && panel->stringIsFace(last)) {
            text.resize(text.size() - last.size());
        } else {
            text = platform::dropLastComposedCharacter(text);
        }
    }
    // After setting the text, the same change handling as typing runs.
    inputTextView->setText(text);
    textViewDidChange(*inputTextView);
}

void DXMessageToolBar::recordButtonTouchDown()
{
    // The overlay starts metering before the delegate hears that recording began.
    if (auto overlay = std::dynamic_pointer_cast<DXRecordView>(recordView)) {
        overlay->recordButtonTouchDown();
    }
    if (auto d = delegate()) {
        d->didStartRecordingVoiceAction(recordView.get());
    }
}

void DXMessageToolBar::recordButtonTouchUpOutside()
{
    // Taken before the delegate call, so the overlay stopped and removed is the one the delegate
    // was given, even if recordView changes meanwhile.
    auto keep = recordView;
    if (auto d = delegate()) {
        // On cancel, the delegate is told first and the overlay's timer is stopped after.
        d->didCancelRecordingVoiceAction(recordView.get());
    }
    if (auto overlay = std::dynamic_pointer_cast<DXRecordView>(keep)) {
        overlay->recordButtonTouchUpOutside();
    }
    if (keep) {
        keep->removeFromSuperview();
    }
}

void DXMessageToolBar::recordButtonTouchUpInside()
{
    // Kept for the same reason as in the cancel path; here the timer stops before the delegate is
    // told recording finished.
    auto keep = recordView;
    if (auto overlay = std::dynamic_pointer_cast<DXRecordView>(keep)) {
        overlay->recordButtonTouchUpInside();
    }
    if (auto d = delegate()) {
        d->didFinishRecoingVoiceAction(recordView.get());
    }
    if (keep) {
        keep->removeFromSuperview();
    }
}

void DXMessageToolBar::recordDragOutside()
{
    // Dragging out turns the hint red, and the delegate then gets the same overlay pointer.
    if (auto overlay = std::dynamic_pointer_cast<DXRecordView>(recordView)) {
        overlay->recordButtonDragOutside();
    }
    if (auto d = delegate()) {
        d->didDragOutsideAction(recordView.get());
    }
}

void DXMessageToolBar::recordDragInside()
{
    // Dragging back in restores the default hint before the delegate is told.
    if (auto overlay = std::dynamic_pointer_cast<DXRecordView>(recordView)) {
        overlay->recordButtonDragInside();
    }
    if (auto d = delegate()) {
        d->didDragInsideAction(recordView.get());
    }
}
