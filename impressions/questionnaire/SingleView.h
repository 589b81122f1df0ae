#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "impressions/questionnaire/RecommendModel.h"
#include "impressions/questionnaire/ResumeStepOwner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// The questionnaire's relationship step: single ("1"), wanting a
// relationship ("2") or in one ("0"). A choice marks its button, shows its
// line and asks for the members in the same state, who appear in a strip
// of round avatars; a tapped one opens that member's profile through the
// owner (`objc`). The questionnaire holds this step but never shows it.
class SingleView : public ui::View {
public:
    static constexpr int kStripAreaTag = 1000;
    static constexpr const char* kCheck = "home_edit_check";
    static constexpr const char* kCheckSelected = "home_edit_check_selected";

    // The step from its layout with the given frame: clear background, the strip area hidden.
    static std::shared_ptr<SingleView> initWithFrame(ui::Rect frame);

    explicit SingleView(ui::Rect frame) : ui::View(frame) {}
    std::string className() const override { return "SingleView"; }

    const std::shared_ptr<ui::Button>& singleChooseBtn() const { return singleChooseBtn_; }
    const std::shared_ptr<ui::Button>& wantLoveChooseBtn() const { return wantLoveChooseBtn_; }
    const std::shared_ptr<ui::Button>& lovingChooseBtn() const { return lovingChooseBtn_; }
    const std::shared_ptr<ui::ScrollView>& friendScrollView() const { return friendScrollView_; }
    const std::shared_ptr<ui::Label>& message() const { return message_; }

    // The chosen state, absent before a choice.
    std::optional<std::string> single;

    void singleBtnClick(ui::Control* sender);
    void wantLoveBtnClick(ui::Control* sender);
    void lovingBtnClick(ui::Control* sender);

    const std::vector<RecommendModelPtr>& friendList() const { return friendList_; }
    // Keeps the list; a list with members also rebuilds the strip.
    void setFriendList(std::vector<RecommendModelPtr> list);
    void loadNetworkData(const std::string& state);
    void setfriendScrollView(const std::vector<RecommendModelPtr>& list);
    void clickFriendHead(ui::Control& sender);

    std::shared_ptr<ResumeStepOwner> objc() const { return objc_.lock(); }
    void setObjc(std::weak_ptr<ResumeStepOwner> owner) { objc_ = std::move(owner); }
    // Kept by headImageClick; the step never calls it.
    std::function<void(const std::string& pomar)> backBlock;
    void headImageClick(std::function<void(const std::string& pomar)> block) { backBlock = std::move(block); }

private:
    void loadLayout();
    std::weak_ptr<SingleView> weakSelf();
    void choose(const std::string& state, const std::shared_ptr<ui::Button>& marked, const std::string& line);

    std::vector<RecommendModelPtr> friendList_;
    std::weak_ptr<ResumeStepOwner> objc_;
    std::shared_ptr<ui::Button> singleChooseBtn_;
    std::shared_ptr<ui::Button> wantLoveChooseBtn_;
    std::shared_ptr<ui::Button> lovingChooseBtn_;
    std::shared_ptr<ui::ScrollView> friendScrollView_;
    std::shared_ptr<ui::Label> message_;
};
