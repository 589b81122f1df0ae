#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/controls/HZQDatePickerView.h"
#include "foundation/alerts/KTActionSheet.h"
#include "impressions/questionnaire/RecommendModel.h"
#include "impressions/questionnaire/ResumeStepOwner.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// An older questionnaire step that asks for the constellation: its button
// opens the bottom sheet "选择星座" with the twelve names, the chosen name is
// the answer and shows on the button, and the members of the same
// constellation appear in a strip of round avatars, each opening that
// member's profile through the owner (`objc`). It works like the birth-date
// step, with a sheet in place of the date picker; the questionnaire has no
// place for it yet.
class WorkingYearsView : public ui::View, public HZQDatePickerViewDelegate {
public:
    static constexpr const char* kPlaceholder = "请选择";
    static constexpr const char* kSheetTitle = "选择星座";
    static constexpr int kStripAreaTag = 1000;
    static constexpr double kTurnDuration = 0.5;
    // The constellations in the order the sheet offers them.
    static const std::array<const char*, 12>& constellations();

    // The step from its layout with the given frame: clear background, the
    // button rounded, the strip area hidden. The label keeps the colour its
    // layout gives until the first recolouring.
    static std::shared_ptr<WorkingYearsView> initWithFrame(ui::Rect frame);

    explicit WorkingYearsView(ui::Rect frame);
    std::string className() const override { return "WorkingYearsView"; }

    // Outlets of the layout.
    const std::shared_ptr<ui::ImageView>& bgImage() const { return bgImage_; }
    const std::shared_ptr<ui::Button>& workYearBtn() const { return workYearBtn_; }
    const std::shared_ptr<ui::Label>& workYearlabel() const { return workYearlabel_; }
    const std::shared_ptr<ui::ImageView>& selectImage() const { return selectImage_; }
    const std::shared_ptr<ui::ScrollView>& friendScrollView() const { return friendScrollView_; }

    // Answer: the chosen name, absent until a choice.
    std::optional<std::string> workYear;
    const std::vector<RecommendModelPtr>& friendList() const { return friendList_; }
    // Keeps the list; a list with members also rebuilds the strip.
    void setFriendList(std::vector<RecommendModelPtr> list);
    std::shared_ptr<ResumeStepOwner> objc() const { return objc_.lock(); }
    void setObjc(std::weak_ptr<ResumeStepOwner> owner) { objc_ = std::move(owner); }
    // Kept by headImageClick; the step never calls it.
    std::function<void(const std::string& pomar)> backBlock;
    // No picker is ever made here; closing only clears it.
    std::shared_ptr<HZQDatePickerView> datePicker;
    // The sheet while it is open.
    std::shared_ptr<KTActionSheet> sheet() const { return sheet_.lock(); }

    // The button: opens the sheet (turning the arrow half a turn) or, when
    // it was selected, turns the arrow back.
    void selectWorkYearBtnClick(ui::Button& sender);
    void cancelShow() override;
    void getSelectDate(const std::string&, platform::TimeInterval) override {}
    // Asks for the members of the constellation.
    void loadNetworkData(const std::string& constellation);
    void setfriendScrollView(const std::vector<RecommendModelPtr>& list);
    void clickFriendHead(ui::Control& sender);
    // Grey while the label shows "请选择", black otherwise.
    void changtextcolor();
    void headImageClick(std::function<void(const std::string& pomar)> block) { backBlock = std::move(block); }

    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

private:
    // The layout its resource gives the step.
    void loadLayout();
    std::weak_ptr<WorkingYearsView> weakSelf();
    void turnArrow(double radians);
    void chose(const std::string& name);

    std::vector<RecommendModelPtr> friendList_;
    std::weak_ptr<ResumeStepOwner> objc_;
    std::weak_ptr<KTActionSheet> sheet_;
    std::shared_ptr<ui::ImageView> bgImage_;
    std::shared_ptr<ui::Button> workYearBtn_;
    std::shared_ptr<ui::Label> workYearlabel_;
    std::shared_ptr<ui::ImageView> selectImage_;
    std::shared_ptr<ui::ScrollView> friendScrollView_;
};
