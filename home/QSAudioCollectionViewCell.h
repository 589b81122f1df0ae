#pragma once

#include <memory>
#include <string>

#include "home/records/AudioModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"

// A tile of the broadcast carousel: one broadcast's picture (the resource
// picture "8.jpg" on the tile of past broadcasts) under a mask that stays hidden.
class QSAudioCollectionViewCell : public ui::CollectionViewCell {
public:
    QSAudioCollectionViewCell();
    std::string className() const override { return "QSAudioCollectionViewCell"; }

    std::shared_ptr<ui::ImageView> backImageView;
    std::shared_ptr<ui::View> maskView;

    void updateCellWithAudioModel(const AudioModelPtr& model);
    void layoutSubviews() override;
};
