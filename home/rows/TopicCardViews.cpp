/*
 * Builds and places the three views of a topic card and makes the paged strip that holds such
 * cards. build creates the ground, picture and title, adds them to the card and lays them out
 * once. layout can then run again for any size, but it dereferences all three views, so build must
 * come first.
 */
#include "home/rows/TopicCardViews.h"

#include "platform/ui/CollectionViewFlowLayout.h"

void TopicCardViews::build(ui::View& card, const platform::Font& titleFont, const std::string& pictureName,
                           const std::string& sampleTitle)
{
    ground = std::make_shared<ui::View>();
    ground->setBackgroundColor(platform::Color::white());
    ground->setCornerRadius(3);
    ground->setClipsToBounds(true);
    ground->layer().shadowOffset = {0, 1};
    card.addSubview(ground);

    picture = std::make_shared<ui::ImageView>();
    picture->setImageNamed(pictureName);
    ground->addSubview(picture);

    title = std::make_shared<ui::Label>();
    title->setNumberOfLines(2);
    title->setFont(titleFont);
    title->setTextColor(platform::Color::black());
    title->setText(sampleTitle);
    ground->addSubview(title);
    // Uses the card's bounds at build time; a cell's layoutSubviews repeats this once the real
    // size is known.
    layout(card.bounds().size);
}

void TopicCardViews::layout(ui::Size size) const
{
    const double w = size.width;
    const double h = size.height;
    ground->setFrame(ui::Rect(0, 0, w, h));
    picture->setFrame(ui::Rect(w - kPictureWidth, 0, kPictureWidth, h));
    // For a 300 by 100 card the picture spans x 190 to 300 and the title spans x 8 to 182, 72
    // tall, which leaves an 8-point gap on each side of the title.
    title->setFrame(ui::Rect(8, 14, w - 16 - kPictureWidth, h - 28));
}

std::shared_ptr<ui::CollectionView> makeCardStrip(const ui::Rect& frame, const platform::Color& background)
{
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    auto strip = std::make_shared<ui::CollectionView>(frame, layout);
    strip->setPagingEnabled(true);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setBackgroundColor(background);
    return strip;
}
