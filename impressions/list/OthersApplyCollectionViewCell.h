#pragma once

#include <memory>
#include <string>

#include "impressions/records/QSFriendInfoModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The tile of one member's impression in the home page's impression strip:
// the member's picture filling the tile, darkened towards the bottom, with
// name and age in white over it. Built in code, laid out in proportion to
// the tile's bounds whenever they change.
class OthersApplyCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "OthersApplyCell";

    explicit OthersApplyCollectionViewCell(ui::Rect frame = ui::Rect(0, 0, 125, 135));
    static std::shared_ptr<OthersApplyCollectionViewCell> initWithFrame(ui::Rect frame);
    std::string className() const override { return "OthersApplyCollectionViewCell"; }

    void setUI();
    void layoutSubviews() override;
    void updateCellWithQSFriendInfoModel(const QSFriendInfoModelPtr& model);

    const std::shared_ptr<ui::ImageView>& userImage() const { return userImage_; }
    void setUserImage(std::shared_ptr<ui::ImageView> view) { userImage_ = std::move(view); }
    const std::shared_ptr<ui::Label>& userNameLab() const { return userNameLab_; }
    void setUserNameLab(std::shared_ptr<ui::Label> label) { userNameLab_ = std::move(label); }
    const std::shared_ptr<ui::Label>& userAgeLab() const { return userAgeLab_; }
    void setUserAgeLab(std::shared_ptr<ui::Label> label) { userAgeLab_ = std::move(label); }

private:
    void placeViews();

    std::shared_ptr<ui::ImageView> userImage_;
    std::shared_ptr<ui::ImageView> mask_;
    std::shared_ptr<ui::ImageView> lowerMask_;
    std::shared_ptr<ui::Label> userNameLab_;
    std::shared_ptr<ui::Label> userAgeLab_;
};
