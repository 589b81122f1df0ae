#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/Clock.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The own basic information: avatar, nickname and gender, then birthday,
// constellation, occupation and relationship stage. The avatar (camera or
// library, uploaded at once) and the birthday (a date panel over the whole
// tabbed interface; the service derives constellation and age) are changed
// here; the other rows open their one-field editors. Every appearance reads
// the stored record anew. Showing the screen writes nothing: "未设置" and the
// default stage are display texts only, and a save writes only the keys it
// changed into the stored record.
class WJBasicInformationViewController : public ui::ViewController,
                                         public routes::WJBasicInformationViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate,
                                         public ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* kAvatarPath = "home/info/change/head";
    static constexpr const char* kBirthdayPath = "home/info/change/userInfo";
    static constexpr const char* kBirthdayFormat = "yyyy.MM.dd";
    static constexpr const char* kUnset = "未设置";
    static constexpr double kAvatarRowHeight = 100;
    static constexpr double kRowHeight = 45;
    static constexpr double kPanelHeight = 240;

    // The texts the rows show for a record (null reads as an empty one).
    struct RowTexts {
        std::string userName;
        std::string gender;         // "男" for code 1, else "女"
        std::string birthday;       // "未设置" when missing
        std::string constellation;  // "未设置" when missing
        std::string occupation;     // "未设置" when missing
        std::string emotionStage;   // "单身" for 0, 1 or missing, else "恋爱"
    };
    static RowTexts rowTextsOf(const FriendData* record);
    // The panel's first date: the stored birthday read as "yyyy.MM.dd", else
    // `now`; never after `now`.
    static platform::TimeInterval startDateOf(const std::optional<std::string>& birthday, platform::TimeInterval now);
    static std::string birthdayText(platform::TimeInterval date);

    WJBasicInformationViewController() { setHidesBottomBarWhenPushed(true); }
    std::string className() const override { return "WJBasicInformationViewController"; }

    FriendDataPtr mineData;
    std::vector<std::string> _dataArray;
    std::vector<std::string> _dataArray2;
    std::string genderlabel;
    std::string emotionStageLab;
    std::string birthdayStr;

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::ImageView> personIconImage;
    std::shared_ptr<ui::Label> constellationLab;
    std::shared_ptr<ui::View> maskView;
    std::shared_ptr<ui::View> doneView;
    // The panel floats over the tab bar for this screen: it goes with it, and
    // its 确定 once the screen went saves nothing.
    std::shared_ptr<ui::FloatingTie> birthdayTie;
    std::shared_ptr<ui::DatePicker> datePicker;
    std::shared_ptr<ui::Button> doneBtn;
    std::shared_ptr<ui::Button> cancleBtn;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The avatar sheet ("拍照" only with a camera, "从相册选择", "取消").
    void chooseAvatar();
    // The birthday panel and its buttons.
    void openBirthdayPanel();
    void setCancleBtn();
    void setDoneBtn();
    bool isBirthdayPanelShown() const { return maskView && maskView->superview(); }
    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override { return 10; }
    double heightForFooterInSection(ui::TableView& tableView, int section) override { return 0.000001; }
    bool shouldHighlightRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

private:
    void uploadAvatar(const platform::ImagePtr& image);
    void avatarReplied(const std::string& bytes);
    void birthdayReplied(const platform::Json& reply);
    void closeBirthdayPanel();
    void openEditor(const std::string& title);
    // The record shown (an empty one when none is stored).
    FriendData& record();

    bool uploading_ = false;
    platform::ObserverToken sizeObserver_;
};
