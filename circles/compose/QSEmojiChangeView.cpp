/*
 * Builds the emoji panel: a shared 44-point bar with a keyboard button and "Done" sits above a
 * face grid, and the grid's picks are passed on to the panel's delegate. create is what links the
 * grid back to the panel, through a pointer that shares the panel's ownership. "Done" slides the
 * panel below the screen. The keyboard button takes the panel down and, when the delegate is a
 * QSEmojiToolBar, hands the keyboard back to that bar's input. Each button action keeps a strong
 * reference to the panel while it runs.
 */
#include "circles/compose/QSEmojiChangeView.h"

#include "circles/compose/QSEmojiToolBar.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

std::shared_ptr<ui::View> emojiBarView(const std::function<void()>& done)
{
    // The bar always spans the screen's width, whatever frame its caller uses.
    const double W = ui::Screen::bounds().width();
    auto bar = std::make_shared<ui::View>(ui::Rect(0, 0, W, 44));
    bar->setBackgroundColor(platform::Color::rgb(247, 247, 247));
    auto line = std::make_shared<ui::View>(ui::Rect(0, 0, W, 0.5));
    line->setBackgroundColor(platform::Color::rgb(177, 177, 177));
    bar->addSubview(line);
    // Done sits 10 points in from the right edge, so on a 320-wide screen it spans x 260 to 310; y
    // 7 with height 30 centres it in the 44-point bar.
    auto doneButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W - 60, 7, 50, 30));
    doneButton->setTitle("Done");
    doneButton->setTitleColor(platform::Color::black());
    doneButton->titleLabel()->setFont(platform::Font::named("Helvetica-Bold", 18));
    // The callback is captured by copy, so it stays valid after the reference argument goes.
    doneButton->addAction(ui::ControlEventTouchUpInside, [done](ui::Control&) { done(); });
    bar->addSubview(doneButton);
    return bar;
}

QSEmojiChangeView::QSEmojiChangeView(ui::Rect frame) : ui::View(frame)
{
    const double W = ui::Screen::bounds().width();
    // Only a zero dimension is replaced. The default Rect() becomes the screen's width by 244,
    // while a zero-width frame 300 high keeps its 300.
    if (frame.width() == 0) {
        setWidth(W);
    }
    if (frame.height() == 0) {
        setHeight(kHeight);
    }
    setBackgroundColor(platform::Color::rgb(247, 247, 247));

    toolBar = emojiBarView([this] {
        // Holds the panel alive for the length of the action.
        auto keep = sharedView();
        faceKeyboardDone();
    });
    addSubview(toolBar);
    // (44 - 30) / 2 = 7, which centres the 30-point button in the bar.
    btnEmojiChange = ui::Button::create(ui::ButtonType::Custom, ui::Rect(20, (toolBar->height() - 30) / 2, 30, 30));
    btnEmojiChange->setBackgroundImage(platform::Image::named("chatBar_keyboard"));
    btnEmojiChange->setBackgroundImage(platform::Image::named("chatBar_keyboardSelected"), ui::ControlStateHighlighted);
    btnEmojiChange->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        auto keep = sharedView();
        btnEmojiChangePressed();
    });
    toolBar->addSubview(btnEmojiChange);

    // The grid fills the 200 points under the bar, and its flexible top margin keeps it pinned to
    // the panel's bottom if the panel's height changes.
    faceView = std::make_shared<DXFaceView>(ui::Rect(0, 0, W, kGridHeight));
    faceView->setBackgroundColor(platform::Color::rgb(249, 249, 249));
    faceView->setY(toolBar->height());
    faceView->setAutoresizingMask(ui::FlexibleTopMargin);
    addSubview(faceView);
}

std::shared_ptr<QSEmojiChangeView> QSEmojiChangeView::create(ui::Rect frame)
{
    auto panel = std::make_shared<QSEmojiChangeView>(frame);
    // The aliasing pointer shares the panel's control block but points at its DXFaceDelegate base.
    // The grid's weak link therefore lapses with the panel and forms no cycle. A panel built
    // directly with the constructor has no grid delegate.
    panel->faceView->setDelegate(std::weak_ptr<DXFaceDelegate>(std::shared_ptr<DXFaceDelegate>(panel, panel.get())));
    return panel;
}

void QSEmojiChangeView::selectedFacialView(const std::string* face, bool isDelete)
{
    // A pick made after the delegate has gone is dropped.
    if (auto d = delegate()) {
        d->selectedQSEmojiChangeFaceView(face, isDelete);
    }
}

void QSEmojiChangeView::faceKeyboardDone()
{
    // Only the position changes: the panel stays in its superview, just below the visible screen.
    ui::animate(0.2, [this] { setY(ui::Screen::bounds().height()); });
}

void QSEmojiChangeView::btnEmojiChangePressed()
{
    // The panel leaves first; then the bar's input takes focus, so the keyboard replaces it. A
    // delegate of any other type just sees the panel vanish.
    removeFromSuperview();
    if (auto bar = std::dynamic_pointer_cast<QSEmojiToolBar>(delegate())) {
        if (auto input = bar->textFiled()) {
            input->becomeFirstResponder();
        }
    }
}
