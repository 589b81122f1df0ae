/*
 * Shows the member's own application card in the impression strip. The constructor adds a
 * QSImpressionApplyView, which layoutSubviews stretches over the whole cell, and
 * updateCellWithApplyState hands that view the state. setDecideApplyCell builds a second set of
 * faces directly from images and labels. It picks the face by a text code and sizes it from the
 * cell's bounds at the moment of the call.
 */
#include "impressions/row/MyApplyCollectionViewCell.h"

#include "platform/graphics/Font.h"

namespace {

// The sample name of the older success face.
const char* const kSampleName = "小月";

}  // namespace

MyApplyCollectionViewCell::MyApplyCollectionViewCell(ui::Rect frame) : ui::CollectionViewCell(frame)
{
    // Shows only where the card's picture leaves a gap.
    setBackgroundColor(platform::Color::cyan());
    contentView()->addSubview(applyView());
}

const std::shared_ptr<QSImpressionApplyView>& MyApplyCollectionViewCell::applyView()
{
    // Made on first use; the constructor's call creates it, so later calls return the same view.
    if (!applyView_) {
        applyView_ = std::make_shared<QSImpressionApplyView>();
    }
    return applyView_;
}

void MyApplyCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    // The view is refitted at each layout, so it follows any change in the cell's size.
    applyView()->setFrame(ui::Rect(0, 0, bounds().width(), bounds().height()));
}

void MyApplyCollectionViewCell::updateCellWithApplyState(int64_t state)
{
    applyView()->updateWithApplyState(state);
}

void MyApplyCollectionViewCell::setDecideApplyCell(const std::string& decide)
{
    decideApplyCell = decide;
    const double w = bounds().width();
    // The code is stored first. "1" builds the apply face, "2" and "3" rewrite its label, and any
    // other text builds the success face.
    if (decide == "1") {
        setUI();
    } else if (decide == "2" || decide == "3") {
        // Only a built apply face can change its words.
        if (applyIcon) {
            applyIcon->setHidden(true);
        }
        if (applyLab) {
            // For a 125-point-wide cell the label's top is at 55.5, half the width minus 7.
            applyLab->setFrame(ui::Rect(0, w / 2 - 7, w, 15));
            applyLab->setText(decide == "2" ? "申请失败" : "申请中");
        }
    } else {
        setSuccessUI();
    }
}

void MyApplyCollectionViewCell::setUI()
{
    const double w = bounds().width();
    const double h = bounds().height();
    applyBackImage = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, h));
    applyBackImage->setImageNamed("3.jpg");
    contentView()->addSubview(applyBackImage);

    // For a 125 by 135 cell the 62-point icon sits at (31.5, 36.5), and the label below it starts
    // 8 points lower, at 106.5.
    applyIcon = std::make_shared<ui::ImageView>(ui::Rect(w / 2 - 31, h / 2 - 31, 62, 62));
    applyIcon->setImageNamed("home_apply");
    contentView()->addSubview(applyIcon);

    applyLab = std::make_shared<ui::Label>(ui::Rect(0, applyIcon->bottom() + 8, w, 15));
    applyLab->setFont(platform::Font::systemFont(13));
    applyLab->setTextColor(platform::Color::white());
    applyLab->setTextAlignment(platform::TextAlignment::Center);
    applyLab->setText("立即申请");
    contentView()->addSubview(applyLab);
}

void MyApplyCollectionViewCell::setSuccessUI()
{
    const double w = bounds().width();
    const double h = bounds().height();
    applyBackImage = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, h));
    applyBackImage->setImageNamed("3.jpg");
    contentView()->addSubview(applyBackImage);

    // For a cell 135 high the name runs from 88 to 103 and the age from 107 to 122, each inset 16
    // points on both sides.
    myNameLab = std::make_shared<ui::Label>(ui::Rect(16, h - 47, w - 32, 15));
    myNameLab->setFont(platform::Font::systemFont(14));
    myNameLab->setTextColor(platform::Color::white());
    myNameLab->setTextAlignment(platform::TextAlignment::Center);
    myNameLab->setText(kSampleName);
    contentView()->addSubview(myNameLab);

    myAgeLab = std::make_shared<ui::Label>(ui::Rect(16, myNameLab->bottom() + 4, w - 32, 15));
    myAgeLab->setFont(platform::Font::systemFont(12));
    myAgeLab->setTextColor(platform::Color::white());
    myAgeLab->setTextAlignment(platform::TextAlignment::Center);
    myAgeLab->setText("24岁");
    contentView()->addSubview(myAgeLab);
}
