/*
 * Builds a row of six section buttons in two lines of four columns, the second line (buttons 4 and
 * 5) hidden until the row is opened. setIsOpen shows or hides that second line and, when a more
 * button has been given, moves it below the last visible line and changes its title.
 * setMoreSection flips that state, copies it into isChangeHeight and reports it through block.
 */
#include "home/rows/ForumTableViewCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

ForumTableViewCell::ForumTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(platform::Color::white());
    setUpUI();
}

void ForumTableViewCell::setUpUI()
{
    const double W = ui::Screen::bounds().width();
    // Column width is the screen width less an 8-point margin on each side, split four ways; on a
    // 375-point screen b = 89.75.
    const double b = (W - 16) / 4;
    interval = std::make_shared<ui::View>(ui::Rect(0, 0, W, 8));
    interval->setBackgroundColor(platform::Color::rgb(238, 238, 238));
    contentView()->addSubview(interval);

    for (int k = 0; k < kButtonCount; ++k) {
        const bool hiddenLine = k >= 4;
        // Buttons 0 to 3 sit at y 8 in columns 0 to 3; buttons 4 and 5 go to y 88 (8 + 80) in
        // columns 0 and 1, directly under the first line.
        const ui::Rect frame = hiddenLine ? ui::Rect(8 + (k - 4) * b, 88, b, 80) : ui::Rect(8 + k * b, 8, b, 80);
        auto button = ui::Button::create(ui::ButtonType::Custom, frame);
        // Tags run from 30 to 35 in button order.
        button->setTag(kFirstButtonTag + k);
        button->setBackgroundColor(platform::Color::white());
        button->addTarget([this](ui::Control& sender) { setBtn(sender); }, ui::ControlEventTouchUpInside);

        // b / 2 - 16 centres the 32-point icon in its column.
        auto icon = std::make_shared<ui::View>(ui::Rect(b / 2 - 16, 12, 32, 32));
        icon->setBackgroundColor(platform::Color::rgb(128, 0, 128));
        // With interaction off, touches on the icon fall through to the button.
        icon->setUserInteractionEnabled(false);
        button->addSubview(icon);
        auto label = std::make_shared<ui::Label>(ui::Rect(0, icon->bottom() + 8, b, 20));
        label->setFont(platform::Font::systemFont(12));
        label->setTextColor(platform::Color::black());
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setText(hiddenLine ? "你的月亮我的心" : "说走就走");
        button->addSubview(label);

        if (hiddenLine) {
            // Only the second line is recorded, and setIsOpen walks that list.
            button->setHidden(true);
            btnHideenArr.push_back(button);
        }
        contentView()->addSubview(button);
    }
}

void ForumTableViewCell::setIsOpen(bool open)
{
    isOpen = open;
    const double W = ui::Screen::bounds().width();
    if (moreSection) {
        // Open, the more button sits under the second line (y 168 = 88 + 80); closed, it sits
        // under the first (y 88).
        moreSection->setFrame(open ? ui::Rect(0, 168, W, 48) : ui::Rect(0, 88, W, 48));
        moreSection->setTitle(open ? "收起分类" : "查看全部分类");
    }
    for (const auto& button : btnHideenArr) {
        button->setHidden(!open);
    }
}

void ForumTableViewCell::setMoreSection(ui::Control*)
{
    setIsOpen(!isOpen);
    isChangeHeight = isOpen;
    if (block) {
        block(isOpen);
    }
}
