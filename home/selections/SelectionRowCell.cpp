/*
 * Builds one day row of the selections screen from a SelectionRowLook. The constructor paints the
 * cell grey and calls setUI, which lays a coloured band with a large and a small label over a
 * strip of cards. setUI also makes the cell itself the strip's data source and flow-layout
 * delegate. The strip then asks the cell for kCardCount cards, their size, insets and spacing, all
 * read from the look or the class constants, and reports taps back here, where tapLogLine turns
 * the index into a debug line.
 */
#include "home/selections/SelectionRowCell.h"

#include "home/HomeColors.h"
#include "home/rows/TopicCardViews.h"
#include "home/selections/SelectCollectionViewCell.h"
#include "platform/core/Log.h"
#include "platform/ui/Window.h"

namespace {

// setUI registers the card class under this identifier and cellForItemAtIndexPath dequeues by it,
// so the two must stay the same.
const char* const kSelectionCardIdentifier = "SelectCell";

}  // namespace

SelectionRowCell::SelectionRowCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                                   SelectionRowLook look)
    : ui::TableViewCell(style, reuseIdentifier), look_(std::move(look))
{
    setBackgroundColor(home_colors::kRowGrey);
    setUI();
}

void SelectionRowCell::setUI()
{
    const double W = ui::Screen::bounds().width();
    // Six points in from each side: on a 375-point screen the band starts at x 6 and is 363 wide.
    band = std::make_shared<ui::View>(ui::Rect(6, look_.bandTop, W - 12, kBandHeight));
    band->setBackgroundColor(look_.bandColor);
    contentView()->addSubview(band);

    // The label's right edge lands on the band's centre: for a 363 band and the default width 60,
    // x = 181.5 - 60 = 121.5 and y = 36 - 15 = 21.
    largeLab = std::make_shared<ui::Label>(
        ui::Rect(band->width() / 2 - 60, band->height() / 2 - 15, look_.largeWidth, 30));
    largeLab->setFont(platform::Font::systemFont(29));
    largeLab->setTextColor(platform::Color::white());
    largeLab->setTextAlignment(platform::TextAlignment::Center);
    largeLab->setText(look_.largeText);
    band->addSubview(largeLab);

    // Bottom-aligned with the large label (top at its bottom less the 21-point height), smallGap
    // to its right.
    smallLab = std::make_shared<ui::Label>(ui::Rect(largeLab->right() + look_.smallGap, largeLab->bottom() - 21, 60, 21));
    smallLab->setFont(platform::Font::systemFont(20));
    smallLab->setTextColor(platform::Color::white());
    smallLab->setTextAlignment(platform::TextAlignment::Center);
    smallLab->setText(look_.smallText);
    band->addSubview(smallLab);

    collectionView = makeCardStrip(ui::Rect(0, look_.stripTop, W, kStripHeight), home_colors::kRowGrey);
    collectionView->registerClass<SelectCollectionViewCell>(kSelectionCardIdentifier);
    collectionView->setDataSource(static_cast<ui::CollectionViewDataSource*>(this));
    collectionView->setDelegate(static_cast<ui::CollectionViewDelegate*>(this));
    contentView()->addSubview(collectionView);
}

std::string SelectionRowCell::tapLogLine(int64_t item)
{
    if (item < 0 || item > 3) {
        return {};
    }
    return "是不是" + std::to_string(item) + "呢：" + std::to_string(item);
}

int SelectionRowCell::numberOfItemsInSection(ui::CollectionView&, int)
{
    return kCardCount;
}

std::shared_ptr<ui::CollectionViewCell> SelectionRowCell::cellForItemAtIndexPath(ui::CollectionView& strip,
                                                                                 const ui::IndexPath& indexPath)
{
    // The dequeued card is returned as it is; no data is put into it here.
    return strip.dequeueReusableCell(kSelectionCardIdentifier, indexPath);
}

ui::Size SelectionRowCell::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                  const ui::IndexPath&)
{
    // Each card spans the strip less the 6-point section insets on both sides: 375 - 12 = 363 with
    // the default inset of 12.
    return {ui::Screen::bounds().width() - look_.cardInset, kCardHeight};
}

ui::EdgeInsets SelectionRowCell::insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&, int)
{
    return ui::EdgeInsets{0, 6, 0, 6};
}

double SelectionRowCell::minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                  int)
{
    // With the default 6, three 72-high cards and two gaps add up to 228, which is kStripHeight.
    return look_.columnSpacing;
}

void SelectionRowCell::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    // Item 2 gives the line for 2; an index outside 0 to 3 gives an empty line, which nothing
    // logs.
    const std::string line = tapLogLine(indexPath.item());
    if (!line.empty()) {
        platform::debugLog(platform::LogLevel::Debug, "%s", line.c_str());
    }
}
