#pragma once

#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/View.h"

class HZQDatePickerViewDelegate {
public:
    virtual ~HZQDatePickerViewDelegate() = default;
    // The popup is closing (after a cancel, and after a confirm too).
    virtual void cancelShow() = 0;
    // A date was confirmed: its text ("yyyy-MM-dd") and the date itself.
    virtual void getSelectDate(const std::string& text, platform::TimeInterval date) = 0;
};

// A popup for picking one date: a date wheel on a rounded panel with a
// cancel and a confirm button over a backdrop button that ends editing.
// A confirm reports the date and then closes like a cancel; a closed popup
// fades out and leaves its host.
class HZQDatePickerView : public ui::View {
public:
    static constexpr double kFadeDuration = 0.3;
    // Panel margins before the widening on screens wider than 320 and 400 points.
    static constexpr double kBasePadding = 20;

    // The popup as laid out by its builder; the host sets frame, background and delegate.
    static std::shared_ptr<HZQDatePickerView> instanceDatePickerView();

    explicit HZQDatePickerView(ui::Rect frame = ui::Rect(0, 0, 320, 568));
    std::string className() const override { return "HZQDatePickerView"; }

    void setDelegate(std::weak_ptr<HZQDatePickerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<HZQDatePickerViewDelegate> delegate() const { return delegate_.lock(); }
    int type = 0;
    const std::string& selectDate() const { return selectDate_; }

    const std::shared_ptr<ui::DatePicker>& datePickerView() const { return datePickerView_; }
    const std::shared_ptr<ui::Button>& cannelBtn() const { return cannelBtn_; }
    const std::shared_ptr<ui::Button>& sureBtn() const { return sureBtn_; }
    const std::shared_ptr<ui::View>& backgVIew() const { return backgVIew_; }
    double leftPadding() const { return leftPadding_; }
    double rightPadding() const { return rightPadding_; }

    // Styles the panel and buttons and widens the margins by the screen width.
    void awakeFromNib();
    // The wheel's date as "yyyy-MM-dd".
    std::string timeFormat() const;
    void animationbegin(ui::View* view);
    void blackBtnClick();
    void removeBtnClick(ui::View* sender);
    void sureBtnClick(ui::View* sender);

    void layoutSubviews() override;

private:
    std::weak_ptr<HZQDatePickerViewDelegate> delegate_;
    std::string selectDate_;
    std::shared_ptr<ui::Button> blackBtn_;
    std::shared_ptr<ui::View> backgVIew_;
    std::shared_ptr<ui::DatePicker> datePickerView_;
    std::shared_ptr<ui::Button> cannelBtn_;
    std::shared_ptr<ui::Button> sureBtn_;
    double leftPadding_ = kBasePadding;
    double rightPadding_ = kBasePadding;
};
