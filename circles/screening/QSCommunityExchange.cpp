/*
 * Builds a dimmed section switcher that slides down. A full-width "全部" button sits on top, with a
 * three-by-three grid of the nine older sections below it, and each button is bound to one
 * QSCommunityExchangeModel entry. Choosing a button flips the selection flags of the new and the
 * previous entry, closes the panel and tells the delegate. Touching the dimmed area or the panel's
 * background also closes it. show and dismiss animate the view's alpha together with the panel's
 * height.
 */
#include "circles/screening/QSCommunityExchange.h"

#include "circles/ForumLook.h"
#include "circles/records/ForumSections.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace {

// The grid holds three rows of three below the top row.
constexpr size_t kGridEntries = 9;

}  // namespace

QSCommunityExchange::QSCommunityExchange(ui::Rect frame) : ui::View(frame)
{
    // The switcher starts fully transparent with a zero-height panel, so nothing is seen until
    // show is called.
    setAlpha(0);
    setBackgroundColor(platform::Color::rgbf(0, 0, 0, 0.6));
    backView_ = std::make_shared<QSCommunityExchangeBackView>(ui::Rect(0, 0, ui::Screen::bounds().width(), 0));
    backView_->setBackgroundColor(platform::Color::rgb(245, 245, 245));
    // Clipping hides the buttons while the panel is shorter than its rows.
    backView_->setClipsToBounds(true);
    addSubview(backView_);
    // loadData must run first, because setUpUIWithDataArray builds its buttons from dataArray.
    loadData();
    setUpUIWithDataArray(dataArray);
}

void QSCommunityExchange::loadData()
{
    // The top entry starts selected and carries "0", the number that stands for all sections.
    dataArray = {QSCommunityExchangeModel::qsCommunityExchangeModelWithTitle("全部", true, "0")};
    // The nine older sections, in the order of the section table.
    for (int64_t section = 1; section <= 9; ++section) {
        // Each entry carries its section number as text, so section 3 carries "3".
        dataArray.push_back(QSCommunityExchangeModel::qsCommunityExchangeModelWithTitle(
            ForumSections::name(section).value_or(""), false, std::to_string(section)));
    }
}

std::shared_ptr<QSCommunityExchangeButton> QSCommunityExchange::makeButton(const QSCommunityExchangeModelPtr& entry,
                                                                         ui::Rect frame)
{
    auto button = std::make_shared<QSCommunityExchangeButton>();
    button->setFrame(frame);
    button->setBackgroundColor(platform::Color::clear());
    button->setBorder(0.25, platform::Color::rgb(216, 216, 216));
    button->titleLabel()->setFont(platform::Font::systemFont(14));
    button->setTitleColor(kPlain, ui::ControlStateNormal);
    button->setTitleColor(kChosen, ui::ControlStateSelected);
    button->setModel(entry);
    // The buttons are built while the switcher is made; they live inside it,
    // so their action may name it plainly.
    std::weak_ptr<QSCommunityExchangeButton> weakButton = button;
    // The action holds only a weak pointer, so the button does not own itself through its own
    // action. If the button has been released by the time the action fires, the press is ignored.
    button->addTarget(
        [this, weakButton](ui::Control&) {
            if (auto pressed = weakButton.lock()) {
                btnCommunityExchangePressed(pressed);
            }
        },
        ui::ControlEventTouchUpInside);
    backView_->addSubview(button);
    buttons.push_back(button);
    return button;
}

void QSCommunityExchange::setFirstButtonWithQSCommunityExchangeModel(const QSCommunityExchangeModelPtr& entry)
{
    // oldButton tracks the selected button, so starting it at the top button matches that entry's
    // selected flag.
    oldButton = makeButton(entry, ui::Rect(0, 0, ui::Screen::bounds().width(), kRowHeight));
}

void QSCommunityExchange::setUpUIWithDataArray(const std::vector<QSCommunityExchangeModelPtr>& entries)
{
    if (entries.empty()) {
        return;
    }
    setFirstButtonWithQSCommunityExchangeModel(entries.front());
    // The screen width less 1.5 is split into three columns, so 375 gives 124.5 each.
    const double w = (ui::Screen::bounds().width() - 1.5) / 3;
    // Row 0 is the top button. Entry 1 goes to grid row 1, column 0, and entry 5 to row 2, column
    // 1. Entries after the ninth grid entry are skipped.
    for (size_t index = 1; index < entries.size() && index <= kGridEntries; ++index) {
        const size_t r = (index - 1) / 3;
        const size_t c = (index - 1) % 3;
        makeButton(entries[index], ui::Rect(double(c) * w, double(r + 1) * kRowHeight, w, kRowHeight));
    }
}

void QSCommunityExchange::show()
{
    backView_->setHeight(1);
    // The fade-in and the panel growing to kOpenHeight run in one animation.
    ui::animate(kAnimation, [this] {
        setAlpha(1);
        backView_->setHeight(kOpenHeight);
    });
}

void QSCommunityExchange::dismiss()
{
    ui::animate(kAnimation, [this] {
        setAlpha(0);
        backView_->setHeight(0);
    });
}

// Reaches the same closed state as dismiss, without animating.
void QSCommunityExchange::dismissNoAnimation()
{
    setAlpha(0);
    backView_->setHeight(0);
}

void QSCommunityExchange::btnCommunityExchangePressed(const std::shared_ptr<QSCommunityExchangeButton>& button)
{
    // Tapping the button that is already selected does nothing: no flag flips, nothing closes and
    // the delegate is not called.
    if (!button || button == oldButton) {
        return;
    }
    // The delegate may let go of the switcher while it hears of the choice.
    auto keep = sharedView();
    if (auto entry = button->model()) {
        // The flags are flipped rather than set, which relies on exactly the previous entry being
        // selected: the new one turns on and the old one turns off.
        entry->isSelected = !entry->isSelected;
    }
    if (oldButton && oldButton->model()) {
        oldButton->model()->isSelected = !oldButton->model()->isSelected;
    }
    oldButton = button;
    dismiss();
    // The delegate hears of the choice after the closing animation has started.
    if (auto listener = delegate()) {
        listener->didSelectButton(button);
    }
}

void QSCommunityExchange::touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event)
{
    // The dimmed area and the panel's own background close; the buttons are their own.
    for (const auto& touch : touches) {
        auto touched = touch.view.lock();
        // Touches that land on a button match neither view and pass to the base handling.
        if (touched.get() == this || touched == backView_) {
            dismiss();
            return;
        }
    }
    ui::View::touchesBegan(touches, event);
}
