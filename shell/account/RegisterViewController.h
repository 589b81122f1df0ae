#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/core/JsonFwd.h"
#include "platform/services/Location.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/account/AccountForm.h"

class LoggedUserViewController;

// Registration with a phone number, an SMS code and a password. The code
// the service sends back is compared on the device and sent along: it counts
// for the number it went to only. After three successful code requests to
// one number the code is waived, for that number only. A registration logs the user in and one
// second later opens the basic-information step. The city the device is in
// goes with the registration.
class RegisterViewController : public account_form::FormScreenOf<RegisterViewController>,
                               public platform::LocationManagerDelegate {
public:
    // Successful code requests after which the code is waived.
    static constexpr int64_t kCodeWaiverCount = 3;
    // Seconds of the code button's countdown.
    static constexpr int kCodeCountdown = 60;

    ~RegisterViewController() override;
    std::string className() const override { return "RegisterViewController"; }

    // 0: opened by the landing screen, 1: by the login screen.
    void setLastVc(uint64_t value) { lastVc = value; }
    void setLogged(const std::shared_ptr<LoggedUserViewController>& screen) { logged = screen; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

    void initlocationFunc();
    void didUpdateLocations(platform::LocationManager& manager, const std::vector<platform::Location>& locations) override;
    void getAddressByLatitude(double latitude, double longitude);
    void CreateNavigation();
    void AllController();
    void CreateLogin();
    void getCancelView();
    void getCodeClick(ui::Button& sender);
    void RegisterClick(ui::Button& sender);
    void getShowHiden(ui::Button& sender);
    void getAgreePomarProtocol(ui::Button& sender);
    void getToUserAgreement();
    void getFinishRegister();
    void BackToLogin();

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;

    // The registration's parameters, in their signing order.
    static platform::Json registrationParameters(const std::string& phone, const std::string& password,
                                                 const std::optional<std::string>& city, const std::string& code);

    bool isShowHiden = false;
    std::shared_ptr<platform::LocationManager> _locationManager;
    std::shared_ptr<platform::Geocoder> _geocoder;

    std::string number;
    uint64_t lastVc = 0;
    std::weak_ptr<LoggedUserViewController> logged;
    std::shared_ptr<ui::TableView> registertable;
    std::shared_ptr<ui::TextField> registerUser;
    std::shared_ptr<ui::TextField> PwdField;
    std::shared_ptr<ui::TextField> verField;
    std::shared_ptr<ui::Button> securityMessage;
    std::shared_ptr<ui::Button> showHide;
    std::shared_ptr<FriendInfo> model;
    std::optional<std::string> VertiNum;
    // The number the codes went to: `VertiNum` and the count are its alone.
    std::string VertiNumPhone;
    // Successful code requests to `VertiNumPhone`.
    int64_t securityMessageBtnClickNum = 0;
    // The number the code is waived for, once three codes went to it.
    std::string waivedPhone;
    std::optional<std::string> localCity;

    // The agreement checkbox (ticked at first); registration needs it ticked.
    const std::shared_ptr<ui::Button>& agreementBox() const { return agreeBox_; }

private:
    std::shared_ptr<ui::ImageView> logo_;
    std::shared_ptr<ui::Button> finishButton_;
    std::shared_ptr<ui::Button> agreeBox_;
    std::shared_ptr<ui::Label> agreeLabel_;
    std::shared_ptr<ui::Button> agreeLink_;
    std::shared_ptr<ui::Label> agreeUnderline_;
};
