#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/account/AccountForm.h"

class LoggedUserViewController;

// The step right after a registration: avatar (uploaded at once), nickname,
// gender and relationship stage, then the tab bar. The rows are drawn from
// the screen's choices, so rebuilding a row keeps them. The stage row also
// leads to the occupation picker; the name it hands back is kept in
// careerName, which no row shows and no request sends.
class BasicsViewController : public account_form::FormScreenOf<BasicsViewController>,
                             public ui::ActionSheetDelegate,
                             public ui::ImagePickerControllerDelegate {
public:
    static constexpr int kAvatarSheetTag = 550;

    std::string className() const override { return "BasicsViewController"; }

    void setModel(const FriendDataPtr& record) { model = record; }
    void setLogged(const std::shared_ptr<LoggedUserViewController>& screen) { logged = screen; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void CreateNavigation();
    void onBack();
    void showSelectImageSize();
    void AllController();
    void CreateLogin();
    void openUserImage();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void getManSignup();
    void getWomanSignup();
    void getSingleChoose();
    void getUnSingleChoose();
    void setEmotionBtn();
    void getToMineView(ui::Button& sender);
    void saveLoginUserEmotionStage();
    void dismissViewCtl();

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    // The stage row itself (outside its two choices) opens the occupation
    // picker, which saves the choice and hands back its name.
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    bool manselected = false;
    bool womanselected = true;
    std::string careerName;
    int32_t genderChoose = 2;
    int32_t isSingle = 1;
    bool isUploadHeadAvatar = false;

    FriendDataPtr model;
    std::weak_ptr<LoggedUserViewController> logged;
    std::shared_ptr<ui::TableView> basicstable;
    std::shared_ptr<ui::TextField> nickname;
    std::shared_ptr<ui::ImageView> userimage;
    std::shared_ptr<ui::Button> mansignup;
    std::shared_ptr<ui::Button> womansignup;
    std::shared_ptr<ui::Button> singleEmotionBtn;
    std::shared_ptr<ui::Button> unSingleEmotionBtn;
    std::shared_ptr<ui::Label> singleEmotionLbl;
    std::shared_ptr<ui::Label> unSingleEmotionLbl;

private:
    void updateGenderMarks();
    void uploadAvatar(const platform::ImagePtr& image);

    std::shared_ptr<ui::Label> caption_;
    std::shared_ptr<ui::Button> finishButton_;
    std::shared_ptr<ui::Label> manLabel_;
    std::shared_ptr<ui::Label> womanLabel_;
    platform::ObserverToken sizeObserver_;
};
