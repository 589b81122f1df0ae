#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The member's own impression application state, asked from the service:
// an invitation to apply (0), the review notice (1), the failure with a
// button to apply again (2, which also resets the questionnaire's saved
// progress) or the finished impression, which opens the own impression page
// (3). The button opens the questionnaire. The panel asks again after every
// submission and every login, and stops listening when it is freed.
class QvApplyImpressView : public ui::View {
public:
    static constexpr double kPanelHeight = 170;

    // The panel from its layout resource; `frame` is not applied (the
    // resource's own frame is kept). Asks for the state at once.
    static std::shared_ptr<QvApplyImpressView> initWithFrame(ui::Rect frame);

    explicit QvApplyImpressView(ui::Rect frame);
    std::string className() const override { return "QvApplyImpressView"; }

    void initView();
    void applyStatus();
    void reloadData() { applyStatus(); }
    void applySucceed() { applyStatus(); }
    void loginStateChanged(const platform::Notification& notification);
    void btnApplyPressed();
    void applySucceedTapClick();

    // Shows the state of an "impressApi/applyStatus" reply ("code" 1; others change nothing).
    void showStatus(const platform::Json& reply);

    std::shared_ptr<ui::ImageView> bgImageView;
    const std::shared_ptr<ui::Label>& lblIntroduce();
    const std::shared_ptr<ui::Button>& btnApply();
    const std::shared_ptr<ui::View>& viewSucceed();
    std::shared_ptr<ui::ImageView> imgSucceedView;
    std::shared_ptr<ui::Label> lblSucceed;
    std::string urlSuccedStr;

private:
    std::shared_ptr<ui::Label> lblIntroduce_;
    std::shared_ptr<ui::Button> btnApply_;
    std::shared_ptr<ui::View> viewSucceed_;
    platform::ObserverToken submitted_;
    platform::ObserverToken loginState_;
};
