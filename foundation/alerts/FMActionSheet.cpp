/*
 * Builds a bottom action sheet: a dimming mask over the screen and a panel of title, option rows
 * and a cancel row that slides up from below. create constructs the sheet and runs build, which
 * lays out the rows and makes a status-bar-level window. show floats the sheet in that window,
 * applies the delegate's styling and animates the panel in; dismiss animates it out and hides the
 * window. A row tap dismisses and then reports the row's index; a mask tap only dismisses.
 */
#include "foundation/alerts/FMActionSheet.h"

#include "platform/ui/FloatingTie.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/AlertPlacement.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"

FMActionSheet::FMActionSheet(const std::string& title, const std::vector<std::string>& buttonTitles,
                             const std::string& cancelButtonTitle, std::weak_ptr<FMActionSheetDelegate> delegate)
    : delegate_(std::move(delegate)), title_(title), titles_(buttonTitles), cancelTitle_(cancelButtonTitle)
{
}

FMActionSheet::~FMActionSheet() = default;

std::shared_ptr<FMActionSheet> FMActionSheet::create(const std::string& title,
                                                     const std::vector<std::string>& buttonTitles,
                                                     const std::string& cancelButtonTitle,
                                                     std::weak_ptr<FMActionSheetDelegate> delegate)
{
    auto sheet = std::make_shared<FMActionSheet>(title, buttonTitles, cancelButtonTitle, std::move(delegate));
    // The constructor builds no views. build runs here, once the sheet is held by a shared
    // pointer, because its handlers capture weak references taken from sharedView.
    sheet->build(title, buttonTitles, cancelButtonTitle);
    return sheet;
}

void FMActionSheet::build(const std::string& title, const std::vector<std::string>& buttonTitles,
                          const std::string& cancelButtonTitle)
{
    const ui::Rect screen = ui::Screen::bounds();
    const double W = screen.width();
    const double H = screen.height();
    // The closures kept by the mask and the buttons hold only this weak reference, so they never
    // keep the sheet alive and do nothing once it is gone.
    std::weak_ptr<FMActionSheet> weak = std::static_pointer_cast<FMActionSheet>(sharedView());

    maskView_ = std::make_shared<ui::View>(ui::Rect(0, 0, W, H));
    // Invisible and not tappable until show animates it in.
    maskView_->setAlpha(0);
    maskView_->setUserInteractionEnabled(false);
    maskView_->setBackgroundColor(maskBackgroundColor);
    maskView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) {
            self->dismiss();
        }
    }));
    addSubview(maskView_);

    bottomView_ = std::make_shared<ui::View>();
    addSubview(bottomView_);

    auto addLine = [this, W](double y) {
        auto line = std::make_shared<ui::ImageView>(ui::Rect(0, y, W, 1));
        line->setBackgroundColor(lineColor);
        bottomView_->addSubview(line);
        lines_.push_back(line);
    };
    // Each button's tag is its row index. The cancel button's tag equals the number of option
    // titles, and didClickBtn passes that tag on as the index.
    auto addButton = [this, W, weak](const std::string& caption, int tag, double y) {
        auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, y, W, buttonHeight));
        button->setTag(tag);
        button->setTitle(caption, ui::ControlStateNormal);
        button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
            if (auto self = weak.lock()) {
                self->didClickBtn(static_cast<ui::Button&>(control));
            }
        });
        bottomView_->addSubview(button);
        buttons_.push_back(button);
        return button;
    };

    if (!title.empty()) {
        addLine(0);
        titleLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 1, W, titleHeight));
        titleLabel_->setText(title);
        titleLabel_->setTextColor(titleColor);
        titleLabel_->setTextAlignment(platform::TextAlignment::Center);
        titleLabel_->setFont(titleFont);
        titleLabel_->setBackgroundColor(titleBackgroundColor);
        bottomView_->addSubview(titleLabel_);
    }
    // Each row is a one-point line followed by a button of buttonHeight, so row i's line sits at T
    // + i*(buttonHeight+1). With no title, two options and a buttonHeight of 50, the lines are at
    // 0, 51 and 102 and the buttons at 1, 52 and 103 (cancel), which makes the panel 153 high.
    const double T = titleLabel_ ? titleLabel_->bottom() : 0;
    const int n = int(buttonTitles.size());
    for (int i = 0; i < n; ++i) {
        addLine(T + i * (buttonHeight + 1));
        addButton(buttonTitles[size_t(i)], i, T + i * (buttonHeight + 1) + 1);
    }
    addLine(T + n * (buttonHeight + 1));
    cancelButton_ = addButton(cancelButtonTitle, n, T + n * (buttonHeight + 1) + 1);
    // The panel starts at y = H, just below the screen, and show slides it up.
    bottomView_->setFrame(ui::Rect(0, H, W, cancelButton_->bottom()));

    setFrame(ui::Rect(0, 0, W, H));
    actionWindow_ = std::make_shared<ui::Window>(screen);
    actionWindow_->setWindowLevel(ui::WindowLevelStatusBar);
    actionWindow_->setBackgroundColor(platform::Color::clear());
    // The sheet enters its window when shown (show()), tied to its screen.
}

void FMActionSheet::show()
{
    // Also returns during the closing animation, because isShow_ is cleared only when dismiss
    // finishes.
    if (isShow_) {
        return;
    }
    std::weak_ptr<ui::View> weak = sharedView();
    auto leave = [weak] {
        if (auto self = std::static_pointer_cast<FMActionSheet>(weak.lock())) {
            self->dismiss();
        }
    };
    // It belongs to the screen that listens to it, else the one in front.
    auto delegate = delegate_.lock();
    // A delegate that is a view controller makes the float belong to its screen; any other
    // delegate, or none, ties the sheet to the screen in front.
    auto* listener = dynamic_cast<ui::ViewController*>(delegate.get());
    removeFromSuperview();
    tie_ = ui::floatOver(*actionWindow_, sharedView(),
                         listener ? ui::FloatOwner::screen(*listener) : ui::FloatOwner::frontScreen(), leave);
    actionWindow_->setVisible(true);
    prepareUI();
    const ui::Rect screen = ui::Screen::bounds();
    setFrame(ui::Rect(0, 0, screen.width(), screen.height()));
    setNeedsLayout();
    // Set before the layout pass so that layoutRows, which checks isShow_ and closing_, places the
    // panel from the foot rather than below the screen.
    isShow_ = true;
    layoutIfNeeded();
    // The layout puts the rows in their shown place; they slide there from below.
    const double shownY = ui::AlertPlacement::sheetRoom(*this).foot - bottomView_->height();
    placement_.follow(*this);
    ui::animate(kAnimationDuration, 0, ui::AnimationOptionCurveEaseOut, [this, shownY] {
        maskView_->setAlpha(maskAlpha);
        maskView_->setUserInteractionEnabled(true);
        bottomView_->setY(shownY);
    });
    isShow_ = true;
}

void FMActionSheet::prepareUI()
{
    maskView_->setBackgroundColor(maskBackgroundColor);
    if (titleLabel_) {
        titleLabel_->setFont(titleFont);
        titleLabel_->setTextColor(titleColor);
        titleLabel_->setBackgroundColor(titleBackgroundColor);
    }
    for (auto& line : lines_) {
        line->setBackgroundColor(lineColor);
    }
    // The delegate styles each row, with cancel at the last index. Any answer left empty falls
    // back to a white background, a 17-point system font and black text, and without a delegate
    // every row takes these defaults.
    auto delegate = delegate_.lock();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const int index = int(i);
        auto& button = buttons_[i];
        std::optional<platform::Color> background;
        std::optional<platform::Font> font;
        std::optional<platform::Color> color;
        if (delegate) {
            background = delegate->buttonBackgroundColorAtIndex(*this, index);
            font = delegate->buttonTextFontAtIndex(*this, index);
            color = delegate->buttonTextColorAtIndex(*this, index);
        }
        button->setBackgroundColor(background.value_or(platform::Color::white()));
        button->titleLabel()->setFont(font.value_or(platform::Font::systemFont(17)));
        button->setTitleColor(color.value_or(platform::Color::black()), ui::ControlStateNormal);
    }
}

void FMActionSheet::layoutSubviews()
{
    layoutRows();
}

void FMActionSheet::layoutRows()
{
    const ui::Rect screen = ui::Screen::bounds();
    const double W = screen.width();
    const double H = screen.height();
    maskView_->setFrame(ui::Rect(0, 0, W, H));
    if (titleLabel_) {
        lines_.front()->setFrame(ui::Rect(0, 0, W, 1));
        titleLabel_->setFrame(ui::Rect(0, 1, W, titleHeight));
    }
    const double T = titleLabel_ ? titleLabel_->bottom() : 0;
    // With a title, lines_[0] is the line above it, so row i uses lines_[i + 1]. buttons_ includes
    // the cancel button, so the loop also places the cancel row's line.
    const size_t lineBase = titleLabel_ ? 1 : 0;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const double y = T + double(i) * (buttonHeight + 1);
        lines_[i + lineBase]->setFrame(ui::Rect(0, y, W, 1));
        buttons_[i]->setFrame(ui::Rect(0, y + 1, W, buttonHeight));
    }
    const double B = cancelButton_->bottom();
    // Shown, the rows stand on the foot of the room above the keyboard.
    const double foot = ui::AlertPlacement::sheetRoom(*this).foot;
    // Shown and not closing, the panel's bottom edge rests on the foot: a 153-high panel with a
    // foot of 700 goes to y = 547. Otherwise it waits below the screen at y = H.
    bottomView_->setFrame(ui::Rect(0, isShow_ && !closing_ ? foot - B : H, W, B));
}

void FMActionSheet::dismiss()
{
    // The completion keeps this strong reference, so the sheet outlives the animation even if
    // nothing else holds it.
    auto keep = sharedView();
    // closing_ stops layoutRows from pulling the panel back to the foot while it slides out; the
    // completion clears both flags so that show can run again.
    closing_ = true;
    placement_.stop();
    const double H = ui::Screen::bounds().height();
    ui::animate(
        kAnimationDuration, 0, ui::AnimationOptionCurveEaseOut,
        [this, H] {
            maskView_->setAlpha(0);
            maskView_->setUserInteractionEnabled(false);
            bottomView_->setY(H);
        },
        [keep](bool) {
            auto* self = static_cast<FMActionSheet*>(keep.get());
            self->actionWindow_->setVisible(false);
            self->removeFromSuperview();
            self->isShow_ = false;
            self->closing_ = false;
        });
}

void FMActionSheet::didClickBtn(ui::Button& button)
{
    auto keep = sharedView();
    const int index = button.tag();
    dismiss();
    // A tie that no longer holds skips the delegate; with no tie at all, because the sheet was
    // never shown, the delegate is still told.
    if (tie_ && !tie_->holds()) {
        return;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->actionSheetClickedButtonAtIndex(*this, index);
    }
}
