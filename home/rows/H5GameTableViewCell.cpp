/*
 * Builds a row with a section header and three game tiles. Each tile is a button holding a picture
 * and a caption, and these are also kept in backImageArr and titleArr in tile order so the two
 * setters can replace them by index. tileFrame computes every frame from the screen width alone. A
 * tap on any tile pushes a game web page on the owning navigation controller.
 */
#include "home/rows/H5GameTableViewCell.h"

#include <algorithm>

#include "foundation/controls/ViewUtils.h"
#include "home/rows/HomeSectionHeader.h"
#include "home/web/H5GameWebViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

H5GameTableViewCell::H5GameTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(platform::Color::white());
    setUPUI();
}

ui::Rect H5GameTableViewCell::tileFrame(int index, double W)
{
    // Tile width is the screen width less two 16-point margins and 26 points of gaps, divided by
    // three; for W = 375, T ≈ 105.67 and H ≈ 99.69, a 106:100 shape.
    const double T = (W - 32 - 26) / 3;
    const double H = T * 100 / 106;
    // Tile 0 starts at the left margin and tile 2 ends at the right margin; tile 1 starts at W / 3
    // + 10, which is 135 on a 375-point screen.
    const double x = index == 0 ? 16 : index == 1 ? W / 3 + 10 : W - 16 - T;
    // Subtracting the height from kTilesBottom lines every tile's bottom up at 157.
    return ui::Rect(x, kTilesBottom - H, T, H);
}

void H5GameTableViewCell::setUPUI()
{
    const double W = ui::Screen::bounds().width();
    HomeSectionHeaderStyle mark;
    // This replaces the default thin bar with a 14 × 14 square that has no rounding.
    mark.mark = ui::Rect(8, 23.5, 14, 14);
    mark.markColor = platform::Color::rgb(254, 163, 131);
    mark.markCornerRadius = 0;
    addHomeSectionHeader(*contentView(), "h5游戏区", mark);

    for (int i = 0; i < kTileCount; ++i) {
        auto tile = ui::Button::create(ui::ButtonType::Custom, tileFrame(i, W));
        tile->setTag(kFirstTileTag + i);
        tile->addTarget([this](ui::Control& sender) { setGameBtn(sender); }, ui::ControlEventTouchUpInside);

        auto picture = std::make_shared<ui::ImageView>(tile->bounds());
        picture->setBackgroundColor(platform::Color::rgb(0, 0, 255));
        picture->setImageNamed("1.jpg");
        tile->addSubview(picture);
        backImageArr.push_back(picture);

        // The 30-point caption starts 35 points above the tile's bottom, which leaves 5 points
        // below it.
        auto caption = std::make_shared<ui::Label>(ui::Rect(0, tile->height() - 35, tile->width(), 30));
        caption->setFont(platform::Font::boldSystemFont(14));
        caption->setTextColor(platform::Color::white());
        caption->setTextAlignment(platform::TextAlignment::Center);
        caption->setText("占卜近期运势");
        tile->addSubview(caption);
        titleArr.push_back(caption);

        contentView()->addSubview(tile);
        tiles.push_back(tile);
    }
}

void H5GameTableViewCell::setH5GameTitleCell(const std::vector<std::string>& titles)
{
    h5GameTitleCell = titles;
    // Only the first min(titles, tiles) captions change. Extra titles are stored but not shown,
    // and a short list leaves the later tiles as they were.
    const size_t count = std::min(titles.size(), titleArr.size());
    for (size_t i = 0; i < count; ++i) {
        titleArr[i]->setText(titles[i]);
    }
}

void H5GameTableViewCell::setH5GameBackImageCell(const std::vector<std::string>& pictureNames)
{
    h5GameBackImageCell = pictureNames;
    const size_t count = std::min(pictureNames.size(), backImageArr.size());
    for (size_t i = 0; i < count; ++i) {
        backImageArr[i]->setImageNamed(pictureNames[i]);
    }
}

void H5GameTableViewCell::setGameBtn(ui::Control&)
{
    // Every tile opens the same page (the tag is not read).
    auto page = std::make_shared<H5GameWebViewController>();
    page->setTitle("游戏区");
    // Nothing is pushed when the cell has no owning controller or that controller has no
    // navigation controller.
    auto* owner = view_utils::ViewController(*this);
    if (auto* nav = owner ? owner->navigationController() : nullptr) {
        nav->pushViewController(page, true);
    }
}
