/*
 * Signs up a new account. A form table asks for a phone number, an SMS code and a password, below
 * a logo and above an agreement check box and link. getCodeClick requests a code from the service
 * and counts requests per number; once the count is reached for one number, the code is waived for
 * it. RegisterClick checks the number, the code against the one received, the password and the
 * agreement box. It then posts the registration with the reverse-geocoded city, if one was found.
 * On success it stores the login, runs the login completion steps and announces the registration,
 * then pushes the basic-profile screen.
 */
#include "shell/account/RegisterViewController.h"

#include <algorithm>

#include "foundation/controls/ButtonExtension.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/routes/AppNotifications.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/account/AccountForm.h"
#include "shell/account/BasicsViewController.h"
#include "shell/account/LoggedUserViewController.h"
#include "shell/account/LoginCompletion.h"
#include "foundation/screens/NqNavigationController.h"
#include "shell/account/PomarProtocolViewController.h"

using namespace account_form;

namespace {

// The least room between the agreement label's text and the link's.
constexpr double kAgreeGap = 2;
// What the screen says of a number that is not a mobile number.
const char* const kWrongPhone = "请输入正确的手机号码";

}  // namespace

RegisterViewController::~RegisterViewController()
{
    // Location updates are stopped with the screen, in case no location ever arrived to stop them.
    if (_locationManager) {
        _locationManager->stopUpdatingLocation();
    }
}

void RegisterViewController::viewDidLoad()
{
    // The code-request count starts again from zero each time the view loads.
    securityMessageBtnClickNum = 0;
    view()->setBackgroundColor(platform::Color::white());
    AllController();
    CreateNavigation();
    initlocationFunc();
    // After the number the code is asked for; after the code and the password
    // the registration is made.
    fitToKeyboard(registertable, [this](ui::View& input) -> ui::View* {
        return &input == registerUser.get() ? securityMessage.get() : finishButton_.get();
    });
}

void RegisterViewController::initlocationFunc()
{
    _geocoder = std::make_shared<platform::Geocoder>();
    _locationManager = std::make_shared<platform::LocationManager>();
    // With location services off, registration still works; the city just stays unset.
    if (!platform::LocationManager::locationServicesEnabled()) {
        showHint("定位服务当亲可能尚未打开，请设置打开！");
        return;
    }
    _locationManager = std::make_shared<platform::LocationManager>();
    _locationManager->delegate = std::weak_ptr<platform::LocationManagerDelegate>(
        std::shared_ptr<platform::LocationManagerDelegate>(sharedController(), this));
    // Updates are asked for only after the device has moved 10 metres.
    _locationManager->distanceFilter = 10;
    _locationManager->desiredAccuracy = 0;
    // Authorization is requested only on system version 8.0 or later.
    if (ui::Application::compareVersions(ui::Application::systemVersion(), "8.0") >= 0) {
        _locationManager->requestWhenInUseAuthorization();
    }
    _locationManager->startUpdatingLocation();
}

void RegisterViewController::didUpdateLocations(platform::LocationManager& manager,
                                                const std::vector<platform::Location>& locations)
{
    if (locations.empty()) {
        return;
    }
    // Only the first location is used, and updates stop after it, so the city is looked up once.
    const platform::Coordinate coordinate = locations.front().coordinate;
    getAddressByLatitude(coordinate.latitude, coordinate.longitude);
    manager.stopUpdatingLocation();
}

void RegisterViewController::getAddressByLatitude(double latitude, double longitude)
{
    platform::Location location;
    location.coordinate = {latitude, longitude};
    std::weak_ptr<RegisterViewController> weak = self();
    _geocoder->reverseGeocodeLocation(location, [weak](const std::vector<platform::Placemark>& placemarks,
                                                       const platform::LocationError*) {
        if (auto screen = weak.lock()) {
            // A failed lookup, or a placemark with no locality, clears localCity, so the city is
            // sent as an empty string.
            if (placemarks.empty() || placemarks.front().locality.empty()) {
                screen->localCity.reset();
            } else {
                screen->localCity = placemarks.front().locality;
            }
        }
    });
}

void RegisterViewController::CreateNavigation()
{
    navigationItem().setLeftBarButtonItems(cancelItems(40, whileAlive(&RegisterViewController::getCancelView)));
    navigationItem().setTitle("注册");
}

void RegisterViewController::AllController()
{
    registertable = addFormTable();
    CreateLogin();
}

void RegisterViewController::CreateLogin()
{
    const double w = ui::Screen::bounds().width();
    logo_ = std::make_shared<ui::ImageView>(ui::Rect(w / 3 + 10, 30, 100, 100));
    logo_->setImage(platform::Image::named("logo"));
    logo_->setCornerRadius(50);
    logo_->setClipsToBounds(true);
    registertable->addSubview(logo_);

    finishButton_ = mainButton("完成注册", 17, 6);
    onTouch(*finishButton_, &RegisterViewController::RegisterClick);
    registertable->addSubview(finishButton_);

    agreeBox_ = ui::Button::create(ui::ButtonType::Custom);
    agreeBox_->setImage(platform::Image::named("signup_item_unselected"), ui::ControlStateNormal);
    agreeBox_->setImage(platform::Image::named("signup_item_selected"), ui::ControlStateSelected);
    // The box starts selected, so the agreement counts as accepted unless the user unticks it.
    agreeBox_->setSelected(true);
    agreeBox_->setSize({22, 22});
    onTouch(*agreeBox_, &RegisterViewController::getAgreePomarProtocol);
    registertable->addSubview(agreeBox_);

    agreeLabel_ = std::make_shared<ui::Label>();
    agreeLabel_->setText("我已阅读并同意");
    agreeLabel_->setFont(platform::Font::boldSystemFont(11));
    agreeLabel_->setTextColor(kTextGrey);
    registertable->addSubview(agreeLabel_);

    agreeLink_ = titledButton("Lunavy用户协议", platform::Font::systemFont(11), kThemeYellow);
    onTouch(*agreeLink_, &RegisterViewController::getToUserAgreement);
    registertable->addSubview(agreeLink_);

    agreeUnderline_ = std::make_shared<ui::Label>();
    // A row of underscores that viewDidLayoutSubviews clips to the link title's width. It ignores
    // touches, so taps pass through to the link.
    agreeUnderline_->setText("___________");
    agreeUnderline_->setTextColor(kThemeYellow);
    agreeUnderline_->setUserInteractionEnabled(false);
    agreeUnderline_->setLineBreakMode(platform::LineBreakMode::Clip);
    agreeUnderline_->setClipsToBounds(true);
    registertable->addSubview(agreeUnderline_);
}

void RegisterViewController::viewDidLayoutSubviews()
{
    // Layout can run before the table and its controls exist; nothing is placed until they do.
    if (!registertable) {
        return;
    }
    const double w = view()->bounds().width();
    // The finish button spans the width less 30 points, 287 points below the logo.
    placeCentred(*finishButton_, 14 + (w - 30) / 2, logo_->bottom() + 287, {w - 30, 50});
    const double agreeY = logo_->bottom() + 215;
    placeCentred(*agreeBox_, 20 + agreeBox_->width() / 2, agreeY, agreeBox_->size());
    ui::Size label = fittingSize(*agreeLabel_);
    placeCentred(*agreeLabel_, 50 + label.width / 2, agreeY, label);
    // A text button is as high as its title and a margin above and below.
    // Its right edge sits 78 points right of the label's, but never so close
    // that the link would run into the label's text.
    ui::Size link = fittingSize(*agreeLink_);
    const double titleWidth = link.width;
    link.height += 12;
    // Example: with the label's right edge at 150 and a 60-point title, max(228, 212) gives 228,
    // so the link is centred at 198. With a 90-point title, max(228, 242) gives 242, which keeps
    // the 2-point gap.
    const double linkRight = std::max(agreeLabel_->right() + 78, agreeLabel_->right() + kAgreeGap + link.width);
    placeCentred(*agreeLink_, linkRight - link.width / 2, agreeY, link);
    // The underline runs under the link's title only.
    ui::Size line = fittingSize(*agreeUnderline_);
    // Clipped to the title width measured before the 12-point margin was added.
    line.width = std::min(line.width, titleWidth);
    // Centred on the link, 15 points above the link's bottom edge.
    placeCentred(*agreeUnderline_, agreeLink_->centerX(), agreeLink_->bottom() - 15, line);
}

void RegisterViewController::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&)
{
    // A tap outside the fields puts the keyboard away.
    view()->endEditing(true);
}

int RegisterViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 2;
}

int RegisterViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    return section == 0 ? 2 : 1;
}

std::shared_ptr<ui::TableViewCell> RegisterViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const double w = ui::Screen::bounds().width();
    // Each field and button is made once and kept in a member. Reused cells get the same
    // instances, so getCodeClick and RegisterClick read what was typed.
    if (indexPath.section == 0 && indexPath.row == 0) {
        if (!registerUser) {
            registerUser = formField(ui::Rect(20, 0, w - 30, 50), "输入用于注册的手机号");
            registerUser->setKeyboardType(ui::KeyboardType::NumberPad);
        }
        cell->contentView()->addSubview(registerUser);
    } else if (indexPath.section == 0) {
        if (!verField) {
            verField = formField(ui::Rect(20, 0, w - 136, 50), "输入验证码");
            verField->setKeyboardType(ui::KeyboardType::NumberPad);
        }
        if (!securityMessage) {
            securityMessage = mainButton("获取验证码", 14, 5);
            onTouch(*securityMessage, &RegisterViewController::getCodeClick);
        }
        cell->contentView()->addSubview(verField);
        addCodeButton(*cell, securityMessage, w);
    } else {
        if (!PwdField) {
            PwdField = formField(ui::Rect(20, 0, w - 106, 50), "设置密码");
            // The password starts as plain text; getShowHiden switches it by flipping isShowHiden.
            PwdField->setSecureTextEntry(false);
        }
        if (!showHide) {
            showHide = eyeButton("login_password_invisible", "login_password_visible");
            onTouch(*showHide, &RegisterViewController::getShowHiden);
        }
        cell->contentView()->addSubview(PwdField);
        addEyeButton(*cell, showHide, w);
    }
    return cell;
}

double RegisterViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? 160 : 20;
}

double RegisterViewController::heightForFooterInSection(ui::TableView&, int section)
{
    // The room below the password row holds the agreement row and the finish button, which are
    // laid over the table.
    return section == 0 ? kNoHeight : 130;
}

void RegisterViewController::getCancelView()
{
    // `keep` holds the controller alive while it pops itself.
    auto keep = sharedController();
    // When opened with lastVc 0, the status bar is hidden before popping back.
    if (lastVc == 0) {
        ui::Application::shared().setStatusBarHidden(true);
    }
    if (auto nav = navigationController()) {
        nav->popViewController(true);
    }
}

void RegisterViewController::getShowHiden(ui::Button& sender)
{
    // The button's selection and isShowHiden flip together, and secure entry follows isShowHiden.
    sender.setSelected(!sender.isSelected());
    isShowHiden = !isShowHiden;
    if (PwdField) {
        PwdField->setSecureTextEntry(isShowHiden);
    }
}

void RegisterViewController::getAgreePomarProtocol(ui::Button& sender)
{
    sender.setSelected(!sender.isSelected());
}

void RegisterViewController::getToUserAgreement()
{
    auto page = std::make_shared<PomarProtocolViewController>();
    page->setTitle("Lunavy协议");
    // The page is presented in its own navigation controller, so its 返回 item dismisses it.
    presentViewController(NqNavigationController::create(page), true, [] {});
}

void RegisterViewController::getCodeClick(ui::Button&)
{
    const std::string phone = registerUser ? registerUser->text() : "";
    if (!acceptablePhone(phone, kWrongPhone)) {
        return;
    }
    // Three codes to this very number waive the code for it.
    if (securityMessageBtnClickNum == kCodeWaiverCount && phone == VertiNumPhone) {
        // The waiver holds for this number only: RegisterClick skips the code comparison when the
        // number equals waivedPhone.
        waivedPhone = phone;
        securityMessage->setTitle("屏蔽验证码", ui::ControlStateNormal);
        securityMessage->setBackgroundColor(platform::Color::lightGray());
        securityMessage->setUserInteractionEnabled(false);
        if (verField) {
            // Filling the field lets RegisterClick's empty-code check pass, and this text is what
            // gets sent as the code.
            verField->setText("******");
        }
        showHint("请输入密码继续");
        return;
    }
    showHudInView(*this, *view(), "正在获取");
    // The request takes a list of one-key objects; here the list holds only the number.
    platform::Json parameters = platform::Json::array();
    parameters.push_back(platform::Json{{"no", phone}});
    std::weak_ptr<RegisterViewController> weak = self();
    TvHttpTool::requestNSArrayGETWithURL(
        "home/register/newIndex", parameters,
        [weak, phone](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            takeCodeReply(*screen, reply, screen->securityMessage, screen->VertiNum, [&screen, &phone] {
                // Codes to another number start the count again.
                if (phone != screen->VertiNumPhone) {
                    screen->VertiNumPhone = phone;
                    screen->securityMessageBtnClickNum = 0;
                }
                screen->securityMessageBtnClickNum += 1;
                button_extension::startWithTime(screen->securityMessage, kCodeCountdown, "获取验证码", "s",
                                                kThemeYellow, platform::Color::lightGray());
            });
        },
        [weak](const platform::HttpError& error) {
            if (auto screen = weak.lock()) {
                hideHud(*screen);
                // On a network failure the screen shows the error's own description.
                showHint(error.description);
            }
        });
}

platform::Json RegisterViewController::registrationParameters(const std::string& phone, const std::string& password,
                                                              const std::optional<std::string>& city,
                                                              const std::string& code)
{
    // Each field goes as its own one-key object in the list, in this order.
    platform::Json list = platform::Json::array();
    list.push_back(platform::Json{{"no", phone}});
    list.push_back(platform::Json{{"pwd", password}});
    // Gender is always 1 and the user name always empty.
    list.push_back(platform::Json{{"gender", 1}});
    list.push_back(platform::Json{{"userName", ""}});
    list.push_back(platform::Json{{"city", city.value_or("")}});
    // The code the service sent to the number (or what the waiver put in the field).
    list.push_back(platform::Json{{"code", code}});
    return list;
}

void RegisterViewController::RegisterClick(ui::Button&)
{
    const std::string phone = registerUser ? registerUser->text() : "";
    const std::string code = verField ? verField->text() : "";
    const std::string password = PwdField ? PwdField->text() : "";
    if (!acceptablePhone(phone, kWrongPhone)) {
        return;
    }
    if (code.empty()) {
        showAlert("请输入手机验证码");
        return;
    }
    // The code counts for the number it was sent to (or waived for) only.
    const bool waived = !waivedPhone.empty() && phone == waivedPhone;
    // Example: if a code went to A and the user then types B, phone differs from VertiNumPhone, so
    // the code is refused even when it matches.
    if (!waived && (!VertiNum || code != *VertiNum || phone != VertiNumPhone)) {
        showAlert("输入验证码错误，请重新输入");
        return;
    }
    if (!acceptablePassword(password, "请输入密码")) {
        return;
    }
    // The user must have accepted the agreement before an account is made.
    if (!agreeBox_->isSelected()) {
        showAlert("请同意协议");
        return;
    }
    showHudInView(*this, *view(), "正在注册");
    std::weak_ptr<RegisterViewController> weak = self();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "home/register/newConfirm", registrationParameters(phone, password, localCity, code),
        [weak](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // Success needs both a nonzero "success" and a usable record; otherwise the service's
            // message is shown.
            if (TvReply::intValue(reply, "success") == 0 || !LoginCompletion::hasUsableRecord(reply)) {
                showAlert(TvReply::text(reply, "message").value_or(""));
                hideHud(*screen);
                return;
            }
            // The stored model is kept so that getFinishRegister can pass its data on.
            screen->model = LoginCompletion::storeAcceptedLogin(reply);
            const FriendData& record = *screen->model->data;
            LoginCompletion::loginImWithPomar(record.pomar.value_or(""), record.userName.value_or(""), true);
            LoginCompletion::bindBPush();
            showHint("注册成功");
            platform::NotificationCenter::defaultCenter().post(app_notifications::kRegisterSuccessful, true);
            // The profile screen is pushed after LoginCompletion::kRootSwapDelay, through
            // whileAlive for this screen.
            platform::RunLoop::main().postDelayed(LoginCompletion::kRootSwapDelay,
                                                  screen->whileAlive(&RegisterViewController::getFinishRegister));
            hideHud(*screen);
        },
        [weak](const platform::HttpError&) {
            if (auto screen = weak.lock()) {
                hideHud(*screen);
                showHint("网络错误");
            }
        });
}

void RegisterViewController::getFinishRegister()
{
    // Without an accepted registration there is nothing to pass on.
    if (!model) {
        return;
    }
    auto basics = std::make_shared<BasicsViewController>();
    basics->setTitle("基本资料");
    basics->setModel(model->data);
    // `logged` is weak; if that screen is gone, a null is passed on.
    basics->setLogged(logged.lock());
    if (auto nav = navigationController()) {
        nav->pushViewController(basics, true);
    }
}

void RegisterViewController::BackToLogin()
{
    // Returns to the first screen on the navigation stack.
    if (auto nav = navigationController()) {
        nav->popToRootViewController(true);
    }
}
