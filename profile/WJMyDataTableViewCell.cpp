/*
 * Builds the white card of the basic-information row once, then places a grey chip for each fact
 * it is handed. Chips are told apart from the card's fixed parts by their tag, so each new list
 * removes the old chips before adding its own; mode 1 hides the arrow.
 */
#include "profile/WJMyDataTableViewCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "profile/ProfileColors.h"

namespace {

const platform::Color kChipGrey = platform::Color::rgb(238, 238, 238);
const platform::Color kChipText = platform::Color::rgb(127, 127, 127);

}  // namespace

WJMyDataTableViewCell::WJMyDataTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // Layout follows the screen width, not the cell's frame.
    const double W = ui::Screen::bounds().width();
    setBackgroundColor(profile_colors::kPageGrey);
    contentView()->setBackgroundColor(profile_colors::kPageGrey);

    // 5-point margins around the card; it is 100 tall inside a 110-point row.
    backView = std::make_shared<ui::View>(ui::Rect(5, 5, W - 10, 100));
    backView->setBackgroundColor(platform::Color::white());
    backView->setCornerRadius(5);
    backView->setClipsToBounds(true);
    contentView()->addSubview(backView);

    auto icon = std::make_shared<ui::ImageView>(ui::Rect(7, 9, 22, 22));
    icon->setImageNamed("me_title_profile");
    backView->addSubview(icon);

    auto title = std::make_shared<ui::Label>(ui::Rect(icon->right() + 17, 13, 80, 14));
    title->setFont(platform::Font::systemFont(14));
    title->setText("基本资料");
    backView->addSubview(title);

    rightArrow = std::make_shared<ui::ImageView>(ui::Rect(W - 34, 10, 20, 20));
    rightArrow->setImageNamed("rightArrow");
    backView->addSubview(rightArrow);

    auto line = std::make_shared<ui::View>(ui::Rect(0, 40, W, 1));
    line->setBackgroundColor(profile_colors::kPageGrey);
    backView->addSubview(line);
}

void WJMyDataTableViewCell::setDataArr(const std::vector<std::string>& facts)
{
    dataArr = facts;
    // A snapshot: removing changes the list of subviews.
    auto subviews = backView->subviews();
    for (const auto& view : subviews) {
        // Old chips must go first, or a reused cell would stack the previous chips under the new
        // ones.
        if (view->tag() == kChipTag) {
            view->removeFromSuperview();
        }
    }
    const double W = ui::Screen::bounds().width();
    for (size_t i = 0; i < dataArr.size(); ++i) {
        // Each chip takes a fifth of the screen width less 10. On a 375-point screen chip i starts
        // at 75 × i + 7 and is 65 wide, so chip 2 starts at 157.
        auto chip = std::make_shared<ui::Label>(ui::Rect(double(i) * W / 5 + 7, 54.5, W / 5 - 10, 31));
        chip->setBackgroundColor(kChipGrey);
        chip->setCornerRadius(2);
        chip->setClipsToBounds(true);
        chip->setFont(platform::Font::systemFont(15));
        chip->setTextColor(kChipText);
        chip->setTextAlignment(platform::TextAlignment::Center);
        chip->setText(dataArr[i]);
        chip->setTag(kChipTag);
        backView->addSubview(chip);
    }
}

void WJMyDataTableViewCell::setMineAndOtherVcCell(uint64_t mode)
{
    MineAndOtherVcCell = mode;
    // Only 1 hides the arrow; 0 and every other value show it.
    rightArrow->setHidden(mode == 1);
}

std::vector<std::shared_ptr<ui::View>> WJMyDataTableViewCell::chips() const
{
    std::vector<std::shared_ptr<ui::View>> out;
    // Read from the card's subviews, so it reflects exactly what setDataArr last placed.
    for (const auto& view : backView->subviews()) {
        if (view->tag() == kChipTag) {
            out.push_back(view);
        }
    }
    return out;
}
