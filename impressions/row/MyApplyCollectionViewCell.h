#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "impressions/row/QSImpressionApplyView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The tile of the member's own application on the home impression strip: the
// application card filling the tile. The row hands it the state only.
//
// The tile also keeps an older look chosen by a text (`setDecideApplyCell`):
// "1" an apply face with an icon and "立即申请", "2" and "3" that face with
// "申请失败" or "申请中", anything else a sample "success" face with a name and
// an age. The row never chooses one; they are drawn over the card when asked.
class MyApplyCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "MyApplyCell";

    explicit MyApplyCollectionViewCell(ui::Rect frame = ui::Rect(0, 0, 125, 135));
    std::string className() const override { return "MyApplyCollectionViewCell"; }

    void layoutSubviews() override;
    void updateCellWithApplyState(int64_t state);

    // The older faces.
    void setDecideApplyCell(const std::string& decide);
    void setUI();
    void setSuccessUI();

    const std::shared_ptr<QSImpressionApplyView>& applyView();
    std::shared_ptr<ui::Label> myNameLab;
    std::shared_ptr<ui::Label> myAgeLab;
    std::shared_ptr<ui::ImageView> applyBackImage;
    std::shared_ptr<ui::ImageView> applyIcon;
    std::shared_ptr<ui::Label> applyLab;
    std::string decideApplyCell;

private:
    std::shared_ptr<QSImpressionApplyView> applyView_;
};
