/*
 * Puts a bar above the keyboard that swaps the keyboard for an emoji panel, made on first use, and
 * edits the bound input with the panel's picks. The bar holds its input and delegate weakly but
 * keeps the panel, and the panel reports back through a weak pointer that shares the bar's
 * ownership. Pressing the face button gives up the keyboard, clears the placeholder text, adds the
 * panel to the owning screen's view and slides it into place. Each pick appends a face, drops the
 * last composed character or shows a limit hint, and then tells the delegate. text_input reads and
 * writes either a text field or a text view.
 */
#include "circles/compose/QSEmojiToolBar.h"

#include <cstdio>

#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/input/TextLimit.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace text_input {

// Any view that is neither kind reads as an empty string.
std::string textOf(const ui::View& input)
{
    if (auto* field = dynamic_cast<const ui::TextField*>(&input)) {
        return field->text();
    }
    if (auto* textView = dynamic_cast<const ui::TextView*>(&input)) {
        return textView->text();
    }
    return {};
}

// A view of another kind keeps its content, though layout is still requested.
void setTextOf(ui::View& input, const std::string& text)
{
    if (auto* field = dynamic_cast<ui::TextField*>(&input)) {
        field->setText(text);
    } else if (auto* textView = dynamic_cast<ui::TextView*>(&input)) {
        textView->setText(text);
    }
    input.setNeedsLayout();
}

}  // namespace text_input

QSEmojiToolBar::QSEmojiToolBar(ui::Rect frame) : ui::View(frame)
{
    // Only a zero dimension is replaced, giving the screen's width by 44 for a default frame.
    if (frame.width() == 0) {
        setWidth(ui::Screen::bounds().width());
    }
    if (frame.height() == 0) {
        setHeight(kHeight);
    }
    setBackgroundColor(platform::Color::rgb(247, 247, 247));
    emojiToolBar = emojiBarView([this] {
        auto keep = sharedView();
        keyboardDone();
    });
    addSubview(emojiToolBar);
    // y 7 centres the 30-point button in the 44-point bar.
    btnEmojiToolBarChange = ui::Button::create(ui::ButtonType::Custom, ui::Rect(20, 7, 30, 30));
    btnEmojiToolBarChange->setBackgroundImage(platform::Image::named("chatBar_more_face"));
    btnEmojiToolBarChange->setBackgroundImage(platform::Image::named("chatBar_more_faceSelected"),
                                              ui::ControlStateHighlighted);
    btnEmojiToolBarChange->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        auto keep = sharedView();
        btnEmojiToolBarChangePressed();
    });
    emojiToolBar->addSubview(btnEmojiToolBarChange);
}

// The first call places the panel with its bottom 64 points above the screen's bottom: on a
// 568-high screen, y = 568 - 244 - 64 = 260. The delegate pointer aliases the bar's own ownership,
// so the link lapses with the bar and the kept panel forms no cycle.
const std::shared_ptr<QSEmojiChangeView>& QSEmojiToolBar::emojiChangeView()
{
    if (!emojiChangeView_) {
        const auto screen = ui::Screen::bounds();
        emojiChangeView_ = QSEmojiChangeView::create(
            ui::Rect(0, screen.height() - QSEmojiChangeView::kHeight - 64, screen.width(), QSEmojiChangeView::kHeight));
        emojiChangeView_->setDelegate(
            std::weak_ptr<QSEmojiChangeViewDelegate>(std::shared_ptr<QSEmojiChangeViewDelegate>(sharedView(), this)));
    }
    return emojiChangeView_;
}

void QSEmojiToolBar::hidePanel()
{
    // Calling this builds the panel if it does not exist yet. The lambda's copy keeps the panel
    // alive through the animation.
    auto panel = emojiChangeView();
    ui::animate(0.2, [panel] { panel->setY(ui::Screen::bounds().height()); });
}

void QSEmojiToolBar::setTextFiled(const std::shared_ptr<ui::View>& input)
{
    // Every binding also slides the panel away, creating it first if needed.
    textFiled_ = input;
    hidePanel();
}

ui::ViewController* QSEmojiToolBar::owningScreen() const
{
    // The bar rides on the keyboard: the screen is the one of the input it edits.
    if (auto* screen = view_utils::ViewController(*this)) {
        return screen;
    }
    // Used when the bar is not inside a controller's views, which is the case while it rides on
    // the keyboard.
    auto input = textFiled();
    return input ? view_utils::ViewController(*input) : nullptr;
}

void QSEmojiToolBar::btnEmojiToolBarChangePressed()
{
    auto input = textFiled();
    ui::ViewController* screen = owningScreen();
    if (input) {
        input->resignFirstResponder();
        // Only text equal to the placeholder is cleared, so faces are not appended after it.
        if (text_input::textOf(*input) == kPlaceholderText) {
            text_input::setTextOf(*input, "");
        }
    }
    // Without a screen the keyboard is still given up, but no panel appears.
    if (!screen) {
        return;
    }
    const double H = ui::Screen::bounds().height();
    auto panel = emojiChangeView();
    screen->view()->addSubview(panel);
    // The panel starts 100 points above its resting place and slides down. On a 568-high screen it
    // moves from y 160 to 260.
    panel->setY(H - 64 - QSEmojiChangeView::kHeight - 100);
    ui::animate(0.2, [panel, H] { panel->setY(H - 64 - QSEmojiChangeView::kHeight); });
}

void QSEmojiToolBar::keyboardDone()
{
    if (auto input = textFiled()) {
        input->resignFirstResponder();
    }
}

void QSEmojiToolBar::selectedQSEmojiChangeFaceView(const std::string* face, bool isDelete)
{
    auto input = textFiled();
    if (!input) {
        return;
    }
    const std::string text = text_input::textOf(*input);
    // A null or empty face is treated as a delete.
    if (isDelete || !face || face->empty()) {
        // The last whole character goes: a face, an emoji of several code
        // points or a Chinese character, never half of one.
        if (!text.empty()) {
            text_input::setTextOf(*input, platform::dropLastComposedCharacter(text));
        }
    } else if (maxNumber != 0 &&
               fittingReplacement(text, {ui::utf16Length(text), 0}, *face, size_t(maxNumber)) != *face) {
        // The face counts before it goes in, in whole characters as typing counts: the text never
        // runs over the limit.
        char hint[64];
        // Reached when fittingReplacement, asked to add the face at the end (a zero-length range
        // at the UTF-16 length), returns less than the whole face. The face is refused whole
        // rather than cut, and the hint states maxNumber.
        std::snprintf(hint, sizeof hint, "最多只能输入%d字", int(maxNumber));
        showHint(hint);
    } else {
        // Faces always go at the end of the text, wherever the cursor is.
        text_input::setTextOf(*input, text + *face);
    }
    // The delegate hears of every outcome: insertion, refusal and deletion, even a deletion on
    // empty text.
    if (auto d = delegate_.lock()) {
        d->qsTextFieldDidChange(*input);
    }
}
