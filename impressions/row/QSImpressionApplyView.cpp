/*
 * Draws the member's application card from three subviews: a background picture, a state label and
 * an arrow. Each getter builds its view on first call and returns the same one after that, so the
 * constructor's setUpUI creates all three and every later call reuses them. updateWithApplyState
 * stores the state, sets the text and the arrow's visibility, then asks for layout. layoutSubviews
 * reads that stored state to decide where the label sits.
 */
#include "impressions/row/QSImpressionApplyView.h"

#include "platform/graphics/Font.h"

namespace {

constexpr double kArrowSide = 16;
// The arrow sits this far below the middle; the text this far above it.
constexpr double kArrowDrop = 16;
constexpr double kTextRise = 10;
constexpr double kLabelWidth = 100;
constexpr double kLabelHeight = 30;

}  // namespace

QSImpressionApplyView::QSImpressionApplyView(ui::Rect frame) : ui::View(frame)
{
    setUpUI();
}

void QSImpressionApplyView::setUpUI()
{
    // Added first so the label and the arrow are drawn over the background.
    addSubview(backImgView());
    addSubview(lblApply());
    addSubview(imgApply());
}

const std::shared_ptr<ui::Label>& QSImpressionApplyView::lblApply()
{
    if (!lblApply_) {
        lblApply_ = std::make_shared<ui::Label>();
        lblApply_->setBackgroundColor(platform::Color::clear());
        lblApply_->setFont(platform::Font::systemFont(15));
        lblApply_->setTextAlignment(platform::TextAlignment::Center);
        lblApply_->setTextColor(platform::Color::rgb(57, 57, 57));
        lblApply_->setShadowColor(platform::Color::black().withAlpha(0.6));
        lblApply_->setShadowOffset(ui::Size{0.4, 0.4});
        lblApply_->setText("我要申请");
    }
    return lblApply_;
}

const std::shared_ptr<ui::ImageView>& QSImpressionApplyView::imgApply()
{
    if (!imgApply_) {
        imgApply_ = std::make_shared<ui::ImageView>(platform::Image::named("home_more_large"));
    }
    return imgApply_;
}

const std::shared_ptr<ui::ImageView>& QSImpressionApplyView::backImgView()
{
    if (!backImgView_) {
        backImgView_ = std::make_shared<ui::ImageView>();
        backImgView_->setContentMode(platform::ContentMode::AspectFill);
        backImgView_->setClipsToBounds(true);
        backImgView_->setImageNamed("home_user_bg");
    }
    return backImgView_;
}

void QSImpressionApplyView::updateWithApplyState(int64_t state)
{
    // Stored before the layout request because layoutSubviews reads it to place the label.
    applyState = state;
    // Shown again first, so any state other than 1 undoes the hiding a previous 1 did.
    imgApply()->setHidden(false);
    switch (state) {
    case 0:
    case 2:
        lblApply()->setText("我要申请");
        break;
    case 1:
        lblApply()->setText("审核中");
        imgApply()->setHidden(true);
        break;
    case 3:
        lblApply()->setText("申请成功");
        break;
    default:
        break;
    }
    setNeedsLayout();
}

void QSImpressionApplyView::layoutSubviews()
{
    const double w = bounds().width();
    const double h = bounds().height();
    backImgView()->setFrame(ui::Rect(0, 0, w, h));
    // For bounds 100 by 100, the arrow is at (42, 58), 16 square, and the label's centre is at y
    // 40, so its frame is (0, 25, 100, 30).
    imgApply()->setFrame(ui::Rect(w / 2 - kArrowSide / 2, h / 2 + kArrowDrop - kArrowSide / 2, kArrowSide, kArrowSide));
    // In state 1 the arrow is hidden, so the label moves down to the exact middle instead of
    // sitting above the arrow.
    const double labelCenterY = applyState == 1 ? h / 2 : h / 2 - kTextRise;
    lblApply()->setFrame(
        ui::Rect(w / 2 - kLabelWidth / 2, labelCenterY - kLabelHeight / 2, kLabelWidth, kLabelHeight));
}
