#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/alerts/KTActionSheet.h"
#include "impressions/RegionModels.h"
#include "impressions/questionnaire/DynamicParamQuery.h"
#include "impressions/questionnaire/RecommendModel.h"
#include "impressions/questionnaire/ResumeStepOwner.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// The questionnaire's address step: three buttons pick a province, a city
// of it and a district of that city, each from a bottom list sheet filled
// from the service. After each district the members who gave the same
// answer appear in a strip of round avatars; a tapped one opens that
// member's profile through the owner (`objc`). The chosen names (`shen`,
// `shi`, `qu`) are what the questionnaire saves.
//
// The home-town step (HomeTownView) is the same view with its own layout
// name, its own parameter of the same-answer query and the owner's hint
// bubble shown with each strip of members.
//
// A province choice forgets the earlier city and its districts, so a
// district can only be chosen from a city of the shown province. A city or
// district list that answers an earlier choice than the current province or
// city is ignored. A province without cities is an answer of its own: its
// city and district rows show "无" and cannot be opened.
class AddressView : public ui::View {
public:
    static constexpr const char* kPlaceholder = "请选择";
    // The city and district rows of a province without cities.
    static constexpr const char* kNoneText = "无";
    static constexpr int kStripAreaTag = 1000;
    static constexpr double kTurnDuration = 0.5;
    static constexpr const char* kProvinceTitle = "选择省份";
    static constexpr const char* kCityTitle = "选择市";
    static constexpr const char* kDistrictTitle = "选择区/县";

    // The step from its layout with the given frame: clear background, the
    // province list requested, the strip area hidden, the labels coloured.
    static std::shared_ptr<AddressView> initWithFrame(ui::Rect frame);

    explicit AddressView(ui::Rect frame) : AddressView(frame, Kind::address) {}
    std::string className() const override { return kind_ == Kind::address ? "AddressView" : "HomeTownView"; }

    // Outlets of the layout.
    const std::shared_ptr<ui::Label>& shenLabel() const { return shenLabel_; }
    const std::shared_ptr<ui::Label>& shiLabel() const { return shiLabel_; }
    const std::shared_ptr<ui::Label>& quLabel() const { return quLabel_; }
    const std::shared_ptr<ui::Button>& shenBtn() const { return shenBtn_; }
    const std::shared_ptr<ui::Button>& shiBtn() const { return shiBtn_; }
    const std::shared_ptr<ui::Button>& quBtn() const { return quBtn_; }
    const std::shared_ptr<ui::ImageView>& shenImage() const { return shenImage_; }
    const std::shared_ptr<ui::ImageView>& shiImage() const { return shiImage_; }
    const std::shared_ptr<ui::ImageView>& quImage() const { return quImage_; }
    const std::shared_ptr<ui::ScrollView>& friendScrollView() const { return friendScrollView_; }

    // The chosen names: absent before the first choice, "" after a reset
    // (and for the city and district of a province without cities).
    std::optional<std::string> shen;
    std::optional<std::string> shi;
    std::optional<std::string> qu;
    // Whether the chosen place answers the step: a district, or a province without cities.
    bool isAnswered() const;
    bool isProvinceAlone() const { return provinceAlone_; }
    // Shows a saved answer (names; a province alone has no city and district).
    void restoreChoice(const std::string& province, const std::string& city, const std::string& district);

    const std::vector<RecommendModelPtr>& friendList() const { return friendList_; }
    // Keeps the list; a list with members also rebuilds the strip (and, on
    // the home-town step, asks the owner for its hint bubble).
    void setFriendList(std::vector<RecommendModelPtr> list);
    std::shared_ptr<ResumeStepOwner> objc() const { return objc_.lock(); }
    void setObjc(std::weak_ptr<ResumeStepOwner> owner) { objc_ = std::move(owner); }
    // Kept by headImageClick; the step never calls it.
    std::function<void(const std::string& pomar)> backBlock;
    void headImageClick(std::function<void(const std::string& pomar)> block) { backBlock = std::move(block); }

    // The region lists and the current choices.
    const std::vector<std::shared_ptr<ProvinceModel>>& shenList() const { return shenList_; }
    const std::vector<std::shared_ptr<CityModel>>& shiList() const { return shiList_; }
    const std::vector<std::shared_ptr<DistrictModel>>& quList() const { return quList_; }
    const std::shared_ptr<ProvinceModel>& currnPrvice() const { return currnPrvice_; }
    const std::shared_ptr<CityModel>& currnCity() const { return currnCity_; }
    // The sheet while it is open.
    std::shared_ptr<KTActionSheet> sheet() const { return sheet_.lock(); }

    void shenBtnClick(ui::Button& sender);
    void shiBtnClick(ui::Button& sender);
    void quBtnClick(ui::Button& sender);
    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

    void loadshenList();
    void loadshiList();
    void loadquList();
    // Asks for the members who gave the same "province+city+district".
    void loadNetworkData(const std::string& place);
    void setfriendScrollView(const std::vector<RecommendModelPtr>& list);
    void clickFriendHead(ui::Control& sender);
    // Grey while a label shows "请选择", black otherwise.
    void changeTextColor();

protected:
    enum class Kind { address, homeTown };
    AddressView(ui::Rect frame, Kind kind) : ui::View(frame), kind_(kind) {}
    // Builds the step of either kind.
    template <class T>
    static std::shared_ptr<T> make(ui::Rect frame);

private:
    void loadLayout();
    std::weak_ptr<AddressView> weakSelf();
    // Turns an arrow to `radians` over half a second.
    static void turn(const std::shared_ptr<ui::ImageView>& arrow, double radians);
    // Opens a sheet for the button (selected now) and its arrow.
    void openSheet(const char* title, std::vector<KTSheetEntry> rows, const std::shared_ptr<ui::Button>& button,
                   const std::shared_ptr<ui::ImageView>& arrow,
                   std::function<void(int index, const std::string& name)> chosen);
    void resetLevel(std::optional<std::string>& name, const std::shared_ptr<ui::Label>& label);
    // The province has no cities (true) or may have some (false): the city and district rows follow.
    void setProvinceAlone(bool alone);

    Kind kind_;
    std::vector<RecommendModelPtr> friendList_;
    std::weak_ptr<ResumeStepOwner> objc_;
    std::weak_ptr<KTActionSheet> sheet_;
    std::vector<std::shared_ptr<ProvinceModel>> shenList_;
    std::shared_ptr<ProvinceModel> currnPrvice_;
    std::vector<std::shared_ptr<CityModel>> shiList_;
    std::shared_ptr<CityModel> currnCity_;
    std::vector<std::shared_ptr<DistrictModel>> quList_;
    bool provinceAlone_ = false;

    std::shared_ptr<ui::Label> shenLabel_;
    std::shared_ptr<ui::Label> shiLabel_;
    std::shared_ptr<ui::Label> quLabel_;
    std::shared_ptr<ui::Button> shenBtn_;
    std::shared_ptr<ui::Button> shiBtn_;
    std::shared_ptr<ui::Button> quBtn_;
    std::shared_ptr<ui::ImageView> shenImage_;
    std::shared_ptr<ui::ImageView> shiImage_;
    std::shared_ptr<ui::ImageView> quImage_;
    std::shared_ptr<ui::ScrollView> friendScrollView_;
};
