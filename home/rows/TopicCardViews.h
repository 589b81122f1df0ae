#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The topic card of the home strips: a white rounded ground over the whole
// card, the picture along the right edge (110 points wide) and a title of
// at most two lines left of it. Laid out from the card's bounds, so it fits
// whatever size the strip gives the card.
struct TopicCardViews {
    static constexpr double kPictureWidth = 110;

    std::shared_ptr<ui::View> ground;
    std::shared_ptr<ui::ImageView> picture;
    std::shared_ptr<ui::Label> title;

    // Adds the views to `card` with the title font, picture and sample title.
    void build(ui::View& card, const platform::Font& titleFont, const std::string& pictureName,
               const std::string& sampleTitle);
    // Places the views for a card of `size`.
    void layout(ui::Size size) const;
};

// A horizontally paged strip of cards (no horizontal scroll indicator).
std::shared_ptr<ui::CollectionView> makeCardStrip(const ui::Rect& frame, const platform::Color& background);
