/*
 * Declares a sample selection card built from TopicCardViews, with recommendImage and titeleLab
 * aliasing card_'s picture and title.
 */
#pragma once

#include <memory>
#include <string>

#include "home/rows/TopicCardViews.h"
#include "platform/ui/CollectionView.h"

// One sample card of the selections screen.
class SelectCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kSampleTitle = "周末的江边，风很轻";

    SelectCollectionViewCell();

    std::string className() const override { return "SelectCollectionViewCell"; }

    std::shared_ptr<ui::ImageView> recommendImage;
    std::shared_ptr<ui::Label> titeleLab;

    void layoutSubviews() override;

private:
    // Holds the card's views; layoutSubviews sizes them from the cell's bounds.
    TopicCardViews card_;
};
