/*
 * Builds and runs the remembered-account login screen. viewDidLoad calls AllController, which
 * creates the form table, fills the icon list and adds the avatar, phone line, buttons and links;
 * viewDidLayoutSubviews later positions them. The table shows one row, and its cell holds the
 * password field and its eye toggle, both created once and reused. The login button sends the
 * stored phone number with the hashed password. An accepted reply with a usable record goes to
 * LoginCompletion; otherwise the reply's message is shown in an alert built before the request.
 */
#include "shell/account/LoggedUserViewController.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/routes/AppNotifications.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/account/AccountForm.h"
#include "shell/account/ForgetPassWordViewController.h"
#include "shell/account/LoginCompletion.h"
#include "shell/account/LoginViewController.h"

using namespace account_form;

void LoggedUserViewController::viewDidLoad()
{
    // AllController must run first, because the keyboard lambda and the layout both read the views
    // it creates.
    AllController();
    navigationItem().setTitle("登录");
    // The lambda reads loginButton_ through this when it is called, so it depends on CreateLogin
    // having already set the button.
    fitToKeyboard(loggedtable, [this](ui::View&) -> ui::View* { return loginButton_.get(); });
}

void LoggedUserViewController::AllController()
{
    loggedtable = addFormTable();
    getDataSource();
    CreateLogin();
}

void LoggedUserViewController::getDataSource()
{
    LoggedPwImage = {"login_password.png"};
}

void LoggedUserViewController::CreateLogin()
{
    // The stored current user supplies both the avatar URL and the phone number. A missing record
    // or field falls back to an empty string for each.
    FriendDataPtr record = TvuserInfoTool::getLoginUserData();

    avatar_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 80, 80));
    avatar_->setContentMode(platform::ContentMode::AspectFill);
    avatar_->setCornerRadius(40);
    avatar_->setClipsToBounds(true);
    image_view_remote::TvSetImageWithUrl(avatar_, record && record->img ? *record->img : "",
                                         platform::Image::named("PlaceHolder"));
    loggedtable->addSubview(avatar_);

    countryCode_ = std::make_shared<ui::Label>();
    countryCode_->setText("+86");
    countryCode_->setFont(platform::Font::boldSystemFont(17));
    loggedtable->addSubview(countryCode_);

    userphone = std::make_shared<ui::Label>();
    userphone->setFont(platform::Font::boldSystemFont(17));
    userphone->setText(record && record->tel ? *record->tel : "");
    loggedtable->addSubview(userphone);

    loginButton_ = mainButton("登录", 17, 8);
    onTouch(*loginButton_, &LoggedUserViewController::getToLoginbtn);
    loggedtable->addSubview(loginButton_);

    forgetLink_ = titledButton("忘记密码", platform::Font::systemFont(12), kTextGrey);
    onTouch(*forgetLink_, &LoggedUserViewController::goToForgetPW);
    loggedtable->addSubview(forgetLink_);

    switchLink_ = titledButton("切换其他账号", platform::Font::systemFont(12), kThemeYellow);
    onTouch(*switchLink_, &LoggedUserViewController::goToLoginView);
    loggedtable->addSubview(switchLink_);

    // The underscores form a text underline beneath the switch link; layout places them 2 points
    // above the link's centre line.
    underline_ = std::make_shared<ui::Label>();
    underline_->setText("________");
    underline_->setTextColor(kThemeYellow);
    loggedtable->addSubview(underline_);
}

void LoggedUserViewController::viewDidLayoutSubviews()
{
    // Layout can run before viewDidLoad has built the table. This guard skips it until then, so
    // the subview pointers used below are never read while still null.
    if (!loggedtable) {
        return;
    }
    const double w = view()->bounds().width();
    const double h = view()->bounds().height();
    avatar_->setFrame(ui::Rect(w / 2 - 40, 38, 80, 80));
    const double phoneCentreY = avatar_->bottom() + 30;
    placeCentred(*countryCode_, w / 2 - 55, phoneCentreY, {fittingSize(*countryCode_).width, 24});
    placeCentred(*userphone, w / 2 + 20, phoneCentreY, {fittingSize(*userphone).width, 24});
    // The button is w - 30 wide and starts 14 points from the left. On a 375-point screen its
    // centre is 14 + 172.5 = 186.5, so it runs from x 14 to 359 and sits 70 points below the
    // page's middle.
    placeCentred(*loginButton_, 14 + (w - 30) / 2, h / 2 + 70, {w - 30, 50});
    placeCentred(*forgetLink_, loginButton_->centerX(), loginButton_->bottom() + 30, fittingSize(*forgetLink_));
    placeCentred(*switchLink_, w / 2, h - 20, fittingSize(*switchLink_));
    placeCentred(*underline_, switchLink_->centerX(), h - 22, fittingSize(*underline_));
}

int LoggedUserViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 1;
}

int LoggedUserViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return 1;
}

std::shared_ptr<ui::TableViewCell> LoggedUserViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath)
{
    auto cell = formCell(tableView);
    const double screenWidth = ui::Screen::bounds().width();
    // With one row and one icon the modulo always picks index 0; it keeps the lookup inside the
    // list if rows ever outnumber icons.
    cell->imageView()->setImage(platform::Image::named(LoggedPwImage[size_t(indexPath.row) % LoggedPwImage.size()]));
    // The field is made once and kept in a member, so a reloaded cell gets the same field with the
    // typed password instead of an empty new one.
    if (!loggedpw) {
        loggedpw = formField(ui::Rect(56, 0, screenWidth - 106, 50), "密码");
        loggedpw->setSecureTextEntry(true);
    }
    cell->contentView()->addSubview(loggedpw);
    // The eye button is likewise made once, so its touch handler is attached only a single time
    // however often the cell is rebuilt.
    if (!showHide) {
        showHide = eyeButton("login_password_visible", "login_password_invisible");
        onTouch(*showHide, &LoggedUserViewController::getShowHiden);
    }
    addEyeButton(*cell, showHide, screenWidth);
    return cell;
}

double LoggedUserViewController::heightForHeaderInSection(ui::TableView&, int)
{
    // The tall header keeps the top of the table free for the avatar (y 38 to 118) and the phone
    // line (around y 148) that layout places over it.
    return 220;
}

double LoggedUserViewController::heightForFooterInSection(ui::TableView&, int)
{
    return 135;
}

void LoggedUserViewController::getShowHiden(ui::Button& sender)
{
    // The field is null if no cell has been built yet; the tapped button itself is passed on as
    // the eye to flip.
    flipEye(sender, loggedpw.get(), true);
}

void LoggedUserViewController::getToLoginbtn()
{
    // One alert is made up front and reused. The empty-password check fills in its message at
    // once, and the reply handler captures it so that a refusal shows the server's message in the
    // same alert.
    auto alert = ui::AlertController::create("提示", "", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
    // If no cell has been built yet there is no field, and that counts as an empty password.
    std::string password = loggedpw ? loggedpw->text() : "";
    if (password.empty()) {
        alert->setMessage("请输入密码");
        presentViewController(alert, true);
        return;
    }
    showHudInView(*this, *view(), "");
    // The phone number comes from the label showing the stored number, not from user input; the
    // password is sent only as its MD5 hash.
    platform::Json parameters = {{"staffCode", userphone->text()}, {"password", MyMD5::md5(password)}};
    // The handlers hold the screen weakly, so a screen closed while the request is running is not
    // kept alive and its reply is dropped.
    std::weak_ptr<LoggedUserViewController> weak = self();
    TvHttpTool::requestLoginPOSTWithURL(
        "home/login/index", parameters,
        [weak, alert](const platform::Json& reply) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // A reply with success set but without a record carrying a member number is treated
            // like a refusal. On acceptance the progress overlay is left to run(), which replaces
            // it with the success text for a remembered login.
            if (TvReply::intValue(reply, "success") != 0 && LoginCompletion::hasUsableRecord(reply)) {
                LoginCompletion::run(screen, reply, LoginCompletion::Kind::RememberedLogin);
            } else {
                alert->setMessage(TvReply::text(reply, "message").value_or(""));
                screen->presentViewController(alert, true);
                hideHud(*screen);
            }
        },
        [weak](const platform::HttpError&) {
            // A transport failure only removes the overlay; no alert is shown.
            if (auto screen = weak.lock()) {
                hideHud(*screen);
            }
        });
}

void LoggedUserViewController::backToMainVc()
{
    LoginCompletion::backToMainVc(*this);
}

void LoggedUserViewController::goToForgetPW()
{
    auto screen = std::make_shared<ForgetPassWordViewController>();
    screen->setTitle("忘记密码");
    // This screen opens the forget-password screen with status 2, while the plain login screen
    // passes 1.
    screen->setStatus(2);
    if (auto nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void LoggedUserViewController::goToLoginView()
{
    auto screen = std::make_shared<LoginViewController>();
    // The pushed login screen is told it came from here (1) and receives this screen as its logged
    // link, which it passes on to registration.
    screen->setLastViewVc(1);
    screen->setLogged(self());
    if (auto nav = navigationController()) {
        nav->pushViewController(screen, true);
    }
}

void LoggedUserViewController::getCancelView()
{
    // The strong reference keeps the controller alive through its own dismissal until this method
    // returns.
    auto keep = sharedController();
    // When opened with lastViewAgeVc 1, cancelling only closes the modal. Otherwise it first posts
    // pop-to-root and selects the first tab of a tab-bar root window, then dismisses.
    if (lastViewAgeVc == 1) {
        dismissViewController(true);
        return;
    }
    platform::NotificationCenter::defaultCenter().post(app_notifications::kPopToRoot);
    ui::Window* window = ui::Window::keyWindow();
    if (auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr) {
        tabs->setSelectedIndex(0);
    }
    dismissViewController(true);
}
