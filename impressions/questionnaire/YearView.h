#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/controls/HZQDatePickerView.h"
#include "impressions/questionnaire/RecommendModel.h"
#include "impressions/questionnaire/ResumeStepOwner.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// The questionnaire's birth-date step: a button under the title "你的出生年月"
// opens the date picker over the step; the picked date shows on the button,
// the age in whole years is kept as text, and the members born the same day
// appear in a strip of round avatars under "以下几位和你同岁哦，聊天无代沟".
// A tapped avatar goes to the owner (`objc`), which opens that member's
// profile.
//
// The picker offers no day after today. The age is the seconds from the
// date to now, as a 64-bit count, divided by a year of 365 days and rounded
// toward zero, so a member born long ago gets the full count of years.
//
// Every reply to the same-day query that brings members rebuilds the strip,
// so of two dates picked quickly the last reply to arrive wins; a reply
// without members leaves the strip as it was.
class YearView : public ui::View, public HZQDatePickerViewDelegate {
public:
    static constexpr const char* kPlaceholder = "请选择";
    static constexpr int kViewDownTag = 1000;
    static constexpr double kTurnDuration = 0.5;

    // The step with its views in place, the strip area hidden and the date
    // label in its placeholder colour.
    static std::shared_ptr<YearView> initWithFrame(ui::Rect frame);

    explicit YearView(ui::Rect frame);
    std::string className() const override { return "YearView"; }

    // The age on `now` of a member born on the day of `birthDate`: the whole
    // years between the two days in the member's calendar (a birthday counts
    // from its first moment, leap days included); negative for a day to come.
    static int64_t ageOn(platform::TimeInterval birthDate, platform::TimeInterval now);

    // Answer: the age as decimal text, absent until a date is picked.
    std::optional<std::string> birthday;
    const std::vector<RecommendModelPtr>& friendList() const { return friendList_; }
    // Keeps the list; a list with members also rebuilds the strip.
    void setFriendList(std::vector<RecommendModelPtr> list);
    std::shared_ptr<ResumeStepOwner> objc() const { return objc_.lock(); }
    void setObjc(std::weak_ptr<ResumeStepOwner> owner) { objc_ = std::move(owner); }
    // Kept by headImageClick; the step never calls it.
    std::function<void(const std::string& pomar)> backBlock;
    // The open date picker, or null.
    std::shared_ptr<HZQDatePickerView> datePicker;

    // Views, each made on first use.
    const std::shared_ptr<ui::ImageView>& bgView();
    const std::shared_ptr<ui::Label>& lblAgeTitle();
    const std::shared_ptr<ui::Button>& selectYearBtn();
    const std::shared_ptr<ui::Label>& YearLable();
    const std::shared_ptr<ui::ImageView>& downImage();
    const std::shared_ptr<ui::View>& viewDown();
    const std::shared_ptr<ui::Label>& lblInfoShow();
    const std::shared_ptr<ui::ScrollView>& friendScrollView();

    void layoutSubviews() override;

    // The button: opens the picker (turning the arrow half a turn) or closes it.
    void selectYearBtnClick(ui::Button& sender);
    // Closes the picker: the button unselected, the arrow back, the label recoloured.
    void cancelShow() override;
    void getSelectDate(const std::string& text, platform::TimeInterval date) override;
    // Asks for the members born on the day of the date text.
    void loadNetworkData(const std::string& dateText);
    void setfriendScrollView(const std::vector<RecommendModelPtr>& list);
    void clickFriendHead(ui::Control& sender);
    // Grey while the date label shows its placeholder, black otherwise.
    void changeTextColor();
    void headImageClick(std::function<void(const std::string& pomar)> block) { backBlock = std::move(block); }

    // A touch that reaches the step itself closes the picker.
    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

private:
    std::weak_ptr<YearView> weakSelf();
    void turnArrow(double radians);

    std::vector<RecommendModelPtr> friendList_;
    std::weak_ptr<ResumeStepOwner> objc_;
    std::shared_ptr<ui::ImageView> bgView_;
    std::shared_ptr<ui::Label> lblAgeTitle_;
    std::shared_ptr<ui::Button> selectYearBtn_;
    std::shared_ptr<ui::Label> YearLable_;
    std::shared_ptr<ui::ImageView> downImage_;
    std::shared_ptr<ui::View> viewDown_;
    std::shared_ptr<ui::Label> lblInfoShow_;
    std::shared_ptr<ui::ScrollView> friendScrollView_;
};
