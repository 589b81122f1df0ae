/*
 * Fills a selection card with the shared topic card views and places them again on each layout
 * pass.
 */
#include "home/selections/SelectCollectionViewCell.h"

SelectCollectionViewCell::SelectCollectionViewCell()
{
    card_.build(*contentView(), platform::Font::boldSystemFont(16), "5.jpg", kSampleTitle);
    recommendImage = card_.picture;
    titeleLab = card_.title;
}

void SelectCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    card_.layout(bounds().size);
}
