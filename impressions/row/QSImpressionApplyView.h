#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The member's own application card on the home impression strip: a
// background picture, one line of state text and an arrow under it. It only
// shows the state it is given (0 no application, 1 under review, 2 turned
// down, 3 approved); what a tap does is the row's business.
class QSImpressionApplyView : public ui::View {
public:
    explicit QSImpressionApplyView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "QSImpressionApplyView"; }

    // Builds the three views (background, label, arrow, in that order).
    void setUpUI();
    void awakeFromNib() { setUpUI(); }

    // Shows `state`: the text and the arrow of the table below, then lays out again.
    //   0 and 2 "我要申请" with the arrow, 1 "审核中" without it, 3 "申请成功" with it,
    //   anything else keeps the text and shows the arrow.
    void updateWithApplyState(int64_t state);

    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& lblApply();
    const std::shared_ptr<ui::ImageView>& imgApply();
    const std::shared_ptr<ui::ImageView>& backImgView();
    int64_t applyState = 0;

private:
    std::shared_ptr<ui::Label> lblApply_;
    std::shared_ptr<ui::ImageView> imgApply_;
    std::shared_ptr<ui::ImageView> backImgView_;
};
