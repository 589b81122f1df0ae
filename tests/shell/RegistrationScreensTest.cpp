#include <gtest/gtest.h>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/Sandbox.h"
#include "platform/im/ImClient.h"
#include "platform/services/Location.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "profile/pickers/OccupationViewController.h"
#include "shell/account/BasicsViewController.h"
#include "shell/account/IndicatorViewController.h"
#include "shell/account/LoginViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "shell/account/PomarProtocolViewController.h"
#include "shell/account/RegisterViewController.h"
#include "shell/launch/TvTabBarViewController.h"
#include "shell/account/WelcomeViewController.h"
#include "tests/shell/AccountScreenTest.h"

using namespace account_testing;

namespace {

class RegistrationTest : public AccountScreenTest {
protected:
    std::shared_ptr<RegisterViewController> openRegistration(uint64_t lastVc = 0)
    {
        auto screen = std::make_shared<RegisterViewController>();
        screen->setLastVc(lastVc);
        showInNavigation(screen);
        return screen;
    }
    void fill(ui::TextField& field, const std::string& text)
    {
        if (!field.text().empty()) {
            driver.clearText(field);
        }
        if (!text.empty()) {
            driver.type(field, text);
        }
        field.resignFirstResponder();
        driver.settle();
    }
    // Asks for a code and lets the reply arrive.
    void requestCode(RegisterViewController& screen)
    {
        size_t before = requestsTo("home/register/newIndex").size();
        driver.tap(*screen.securityMessage);
        waitUntil([&] { return requestsTo("home/register/newIndex").size() > before; });
        finishRequests();
    }
};

TEST_F(RegistrationTest, TheCodeRequestNeedsAMobileNumber)
{
    struct Case {
        const char* phone;
        const char* message;
    };
    const Case cases[] = {
        {"", "请输入手机号码"},
        {"1391234567", "请输入正确的手机号码"},
        {"139123456789", "请输入正确的手机号码"},
        {"00000000000", "请输入正确的手机号码"},
        {"12912345678", "请输入正确的手机号码"},
        {"1391234567a", "请输入正确的手机号码"},
    };
    auto screen = openRegistration();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        fill(*screen->registerUser, c.phone);
        driver.tap(*screen->securityMessage);
        EXPECT_EQ(dismissAlert(), c.message);
    }
    finishRequests();
    EXPECT_TRUE(requestsTo("home/register/newIndex").empty());
}

TEST_F(RegistrationTest, ACodeStartsTheCountdownAndOnlyThatCodeIsAccepted)
{
    replyJson("home/register/newIndex", R"({"success": 2, "message": "4821"})");
    auto screen = openRegistration();
    fill(*screen->registerUser, "13912345678");
    requestCode(*screen);
    auto sent = requestsTo("home/register/newIndex");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].parameter("no"), "13912345678");
    EXPECT_EQ(screen->securityMessageBtnClickNum, 1);
    driver.advance(0.5);
    EXPECT_EQ(screen->securityMessage->currentTitle(), "60s");
    EXPECT_FALSE(screen->securityMessage->isUserInteractionEnabled());
    driver.advance(61);
    EXPECT_EQ(screen->securityMessage->currentTitle(), "获取验证码");

    struct Case {
        const char* code;
        const char* password;
        const char* message;
    };
    const Case cases[] = {
        {"", "secret", "请输入手机验证码"},
        {"4822", "secret", "输入验证码错误，请重新输入"},
        {"4821 ", "secret", "输入验证码错误，请重新输入"},
        {"4821", "", "请输入密码"},
        {"4821", "      ", "请输入密码"},
        {"4821", "p", "请输入6-20个字符"},
        {"4821", "secre", "请输入6-20个字符"},
        {"4821", "123456789012345678901", "请输入6-20个字符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        fill(*screen->verField, c.code);
        fill(*screen->PwdField, c.password);
        driver.tap("完成注册");
        EXPECT_EQ(dismissAlert(), c.message);
    }
    finishRequests();
    EXPECT_TRUE(requestsTo("home/register/newConfirm").empty());
}

TEST_F(RegistrationTest, BeforeAnyCodeEveryCodeIsWrongAndARefusalShowsTheServicesText)
{
    replyJson("home/register/newIndex", R"({"success": 0, "message": "该手机号已注册"})");
    auto screen = openRegistration();
    fill(*screen->registerUser, "13912345678");
    fill(*screen->verField, "1234");
    fill(*screen->PwdField, "secret");
    driver.tap("完成注册");
    EXPECT_EQ(dismissAlert(), "输入验证码错误，请重新输入");
    requestCode(*screen);
    EXPECT_EQ(dismissAlert(), "该手机号已注册");
    EXPECT_EQ(screen->securityMessageBtnClickNum, 0);
}

TEST_F(RegistrationTest, AfterThreeCodesTheFourthTapWaivesTheCode)
{
    replyJson("home/register/newIndex", R"({"success": 1, "message": "1111"})");
    replyJson("home/register/newConfirm", kLoginReply);
    auto screen = openRegistration();
    fill(*screen->registerUser, "13912345678");
    for (int i = 0; i < 3; ++i) {
        requestCode(*screen);
        driver.advance(61);
    }
    EXPECT_EQ(screen->securityMessageBtnClickNum, 3);
    driver.tap(*screen->securityMessage);
    driver.settle();
    finishRequests();
    EXPECT_EQ(requestsTo("home/register/newIndex").size(), 3u);
    EXPECT_EQ(screen->securityMessage->currentTitle(), "屏蔽验证码");
    EXPECT_FALSE(screen->securityMessage->isUserInteractionEnabled());
    EXPECT_EQ(screen->verField->text(), "******");
    EXPECT_TRUE(shows("请输入密码继续"));

    fill(*screen->verField, "9");
    fill(*screen->PwdField, "secret");
    driver.tap("完成注册");
    waitUntil([&] { return TvuserInfoTool::isLogin(); });
}

// The code counts for the number it went to; so does the waiver of three codes.
TEST_F(RegistrationTest, ACodeOrTheWaiverCountsOnlyForTheNumberItWentTo)
{
    replyJson("home/register/newIndex", R"({"success": 1, "message": "1111"})");
    auto screen = openRegistration();
    fill(*screen->registerUser, "13912345678");
    requestCode(*screen);
    fill(*screen->registerUser, "13912345679");
    fill(*screen->verField, "1111");
    fill(*screen->PwdField, "secret");
    driver.tap("完成注册");
    EXPECT_EQ(dismissAlert(), "输入验证码错误，请重新输入");

    // Three codes to the first number, then the waiver, asked with the other number: a code is sent.
    fill(*screen->registerUser, "13912345678");
    for (int i = 0; i < 2; ++i) {
        driver.advance(61);
        requestCode(*screen);
    }
    EXPECT_EQ(screen->securityMessageBtnClickNum, 3);
    fill(*screen->registerUser, "13912345679");
    driver.advance(61);
    requestCode(*screen);
    EXPECT_EQ(requestsTo("home/register/newIndex").size(), 4u);
    EXPECT_EQ(screen->securityMessageBtnClickNum, 1) << "the count starts again for the new number";
    // Waived for the first number, the code is not waived for the other.
    fill(*screen->registerUser, "13912345678");
    for (int i = 0; i < 3; ++i) {
        driver.advance(61);
        requestCode(*screen);
    }
    driver.advance(61);
    driver.tap(*screen->securityMessage);
    EXPECT_EQ(screen->verField->text(), "******");
    fill(*screen->registerUser, "13912345679");
    driver.tap("完成注册");
    EXPECT_EQ(dismissAlert(), "输入验证码错误，请重新输入");
    finishRequests();
    EXPECT_TRUE(requestsTo("home/register/newConfirm").empty());
}

TEST_F(RegistrationTest, ARegistrationSendsTheCityLogsInAndOpensTheBasicInformationStep)
{
    auto& location = platform::LocationEnvironment::shared();
    location.setPosition(platform::Location{{31.2304, 121.4737}});
    location.setPlacemarks({platform::Placemark{"人民广场", "上海市", "上海市", "中国"}});
    replyJson("home/register/newIndex", R"({"success": 1, "message": "4821"})");
    replyJson("home/register/newConfirm", kLoginReply);
    replyJson("baiduPushInfo/add", R"({"code": 1})");

    auto screen = openRegistration(1);
    waitUntil([&] { return screen->localCity.has_value(); });
    EXPECT_EQ(*screen->localCity, "上海市");
    fill(*screen->registerUser, "13912345678");
    requestCode(*screen);
    fill(*screen->verField, "4821");
    fill(*screen->PwdField, "secret");
    driver.tap("完成注册");
    waitUntil([&] { return TvuserInfoTool::isLogin(); });
    finishRequests();

    auto sent = requestsTo("home/register/newConfirm");
    ASSERT_EQ(sent.size(), 1u);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"no", "13912345678"}, {"pwd", "secret"}, {"gender", "1"}, {"userName", ""}, {"city", "上海市"},
        {"code", "4821"}};
    std::vector<std::pair<std::string, std::string>> wire;
    for (const auto& field : sent[0].formParameters) {
        if (field.first != "ts" && field.first != "sign") {
            wire.push_back(field);
        }
    }
    EXPECT_EQ(wire, expected);

    EXPECT_EQ(TvuserInfoTool::getLoginUserData()->message.value_or(""), kToken);
    EXPECT_EQ(postedFlag("registerSuccessful"), std::optional<bool>(true));
    EXPECT_TRUE(shows("注册成功"));
    EXPECT_EQ(requestsTo("baiduPushInfo/add").size(), 1u);
    waitUntil([&] { return postedFlag("loginStateChange").has_value(); });
    EXPECT_TRUE(platform::ImClient::shared().autoFetchBuddies());

    driver.advance(1.1);
    auto* basics = dynamic_cast<BasicsViewController*>(driver.topScreen());
    ASSERT_TRUE(basics) << driver.dump();
    EXPECT_EQ(basics->title(), "基本资料");
    EXPECT_EQ(basics->model->pomar.value_or(""), kPomar);
    EXPECT_EQ(basics->model->message.value_or(""), kToken);
}

TEST_F(RegistrationTest, AnAcceptedRegistrationWithoutARecordIsARefusalAndStoresNothing)
{
    replyJson("home/register/newIndex", R"({"success": 1, "message": "4821"})");
    replyJson("home/register/newConfirm", R"({"success": 1, "message": "注册异常", "data": {"userName": "x"}})");
    auto screen = openRegistration(1);
    fill(*screen->registerUser, "13912345678");
    requestCode(*screen);
    fill(*screen->verField, "4821");
    fill(*screen->PwdField, "secret");
    driver.tap("完成注册");
    waitUntil([&] { return driver.isAlertShown(); });
    EXPECT_EQ(dismissAlert(), "注册异常");
    finishRequests();
    driver.advance(1.5);
    EXPECT_FALSE(TvuserInfoTool::isLogin());
    EXPECT_TRUE(TvuserInfoTool::GetUserInfo().is_null());
    EXPECT_FALSE(postedFlag("registerSuccessful").has_value());
    EXPECT_FALSE(dynamic_cast<BasicsViewController*>(driver.topScreen()));
    EXPECT_TRUE(requestsTo("baiduPushInfo/add").empty());
}

TEST_F(RegistrationTest, WithoutAPlaceOrAgreementTheCityIsEmptyAndNothingIsSent)
{
    platform::LocationEnvironment::shared().setServicesEnabled(false);
    replyJson("home/register/newIndex", R"({"success": 1, "message": "4821"})");
    replyJson("home/register/newConfirm", kLoginReply);
    auto screen = openRegistration();
    EXPECT_TRUE(shows("定位服务当亲可能尚未打开，请设置打开！"));
    fill(*screen->registerUser, "13912345678");
    requestCode(*screen);
    fill(*screen->verField, "4821");
    fill(*screen->PwdField, "secret");

    // Unticking the agreement stops the registration.
    driver.tap(*screen->agreementBox());
    driver.tap("完成注册");
    EXPECT_EQ(dismissAlert(), "请同意协议");
    finishRequests();
    EXPECT_TRUE(requestsTo("home/register/newConfirm").empty());

    driver.tap(*screen->agreementBox());
    driver.tap("完成注册");
    waitUntil([&] { return !requestsTo("home/register/newConfirm").empty(); });
    EXPECT_EQ(requestsTo("home/register/newConfirm")[0].parameter("city"), "");
}

TEST_F(RegistrationTest, ThePasswordShowsUntilTheEyeIsTappedAndTheAgreementOpensModally)
{
    auto screen = openRegistration();
    EXPECT_FALSE(screen->PwdField->isSecureTextEntry());
    driver.tap(*screen->showHide);
    EXPECT_TRUE(screen->PwdField->isSecureTextEntry());
    driver.tap(*screen->showHide);
    EXPECT_FALSE(screen->PwdField->isSecureTextEntry());

    driver.tap("Lunavy用户协议");
    driver.settle();
    auto* page = dynamic_cast<PomarProtocolViewController*>(driver.topScreen());
    ASSERT_TRUE(page) << driver.dump();
    EXPECT_EQ(page->title(), "Lunavy协议");
    EXPECT_EQ(page->webView->url(), "http://api.lunavy.app/a2a/h/i/pomar/agreement");
    driver.tap("返回");
    driver.settle();
    EXPECT_EQ(driver.topScreen(), screen.get());
}

TEST_F(RegistrationTest, TheAgreementRowKeepsItsTextsApartAtEveryScreenWidth)
{
    const ui::Size sizes[] = {{320, 568}, {375, 667}, {414, 736}};
    for (ui::Size size : sizes) {
        SCOPED_TRACE(size.width);
        ui::Screen::setBounds(ui::Rect(0, 0, size.width, size.height));
        window->setFrame(ui::Screen::bounds());
        auto screen = openRegistration();
        driver.settle();
        auto label = driver.find("我已阅读并同意");
        auto link = std::dynamic_pointer_cast<ui::Button>(driver.find("Lunavy用户协议"));
        auto underline = driver.find("___________");
        ASSERT_TRUE(label && link && underline) << driver.dump();
        ui::View* root = screen->view().get();
        ui::Rect labelText = label->convertRectToView(label->bounds(), root);
        ui::Rect linkText = link->titleLabel()->convertRectToView(link->titleLabel()->bounds(), root);
        ui::Rect line = underline->convertRectToView(underline->bounds(), root);
        EXPECT_LE(labelText.maxX(), linkText.minX()) << "the link starts after the label's text";
        EXPECT_NEAR(labelText.midY(), linkText.midY(), 1);
        EXPECT_LE(linkText.maxX(), size.width);
        EXPECT_GE(line.minX(), linkText.minX() - 0.5) << "the underline starts under the link";
        EXPECT_LE(line.maxX(), linkText.maxX() + 0.5) << "the underline ends under the link";
        EXPECT_GT(line.midY(), linkText.minY());
        // The link still answers a tap.
        driver.tap(*link);
        driver.settle();
        EXPECT_NE(dynamic_cast<PomarProtocolViewController*>(driver.topScreen()), nullptr);
        driver.tap("返回");
        driver.settle();
    }
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
}

TEST_F(RegistrationTest, CancelHidesTheStatusBarAgainOnlyWhenOpenedFromTheLandingScreen)
{
    for (uint64_t lastVc : {0u, 1u}) {
        SCOPED_TRACE(lastVc);
        auto bottom = std::make_shared<ui::ViewController>();
        showInNavigation(bottom);
        ui::Application::shared().setStatusBarHidden(false);
        auto screen = std::make_shared<RegisterViewController>();
        screen->setLastVc(lastVc);
        bottom->navigationController()->pushViewController(screen, false);
        driver.settle();
        driver.tap("取消");
        driver.settle();
        EXPECT_EQ(driver.topScreen(), bottom.get());
        EXPECT_EQ(ui::Application::shared().isStatusBarHidden(), lastVc == 0);
    }
}

class BasicsTest : public AccountScreenTest {
protected:
    std::shared_ptr<BasicsViewController> openBasics()
    {
        FriendData record;
        record.pomar = kPomar;
        record.message = kToken;
        record.tel = "13912345678";
        TvuserInfoTool::saveLoginUserData(record);
        auto screen = std::make_shared<BasicsViewController>();
        screen->setTitle("基本资料");
        screen->setModel(std::make_shared<FriendData>(record));
        showInNavigation(screen);
        return screen;
    }
    // Opens the album from the avatar and leaves the picker with `button`.
    void leaveAlbumPickerWith(BasicsViewController& screen, const std::string& button)
    {
        driver.tap(*screen.userimage);
        driver.settle();
        driver.tapAlertButton("从相册选择");
        driver.settle();
        driver.tap(button);
        driver.settle();
    }
};

TEST_F(BasicsTest, TheFinalButtonNeedsAnAvatarAndANickname)
{
    auto screen = openBasics();
    driver.type(*screen->nickname, "小月亮");
    screen->nickname->resignFirstResponder();
    driver.tap("太棒了，现在开启发现之旅");
    EXPECT_EQ(dismissAlert(), "请上传头像");
    screen->isUploadHeadAvatar = true;
    // No nickname, or one of blanks (spaces, an ideographic space, a zero-width space).
    for (const char* blank : {"", "   ", "\u3000", " \u200B "}) {
        SCOPED_TRACE(blank);
        driver.clearText(*screen->nickname);
        driver.type(*screen->nickname, blank);
        screen->nickname->resignFirstResponder();
        driver.tap("太棒了，现在开启发现之旅");
        EXPECT_EQ(dismissAlert(), "请输入昵称");
    }
    finishRequests();
    EXPECT_TRUE(requestsTo("home/info/change/userInfo").empty());
}

TEST_F(BasicsTest, TheSheetOffersWhatTheDeviceHasAndTheEditedPictureIsUploaded)
{
    struct Case {
        bool camera;
        std::vector<std::string> buttons;
        const char* choice;
        ui::ImagePickerSourceType source;
    };
    const Case cases[] = {
        {false, {"取消", "从相册选择"}, "从相册选择", ui::ImagePickerSourceType::SavedPhotosAlbum},
        {true, {"取消", "拍照", "从相册选择"}, "拍照", ui::ImagePickerSourceType::Camera},
        {true, {"取消", "拍照", "从相册选择"}, "从相册选择", ui::ImagePickerSourceType::PhotoLibrary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        server().clearRequests();
        replyJson("home/info/change/head", R"({"success": 1, "message": "http://img.lunavy.app/h/1.jpg"})");
        ui::ImagePickerEnvironment::shared().setCameraAvailable(c.camera);
        ui::ImagePickerEnvironment::shared().setPicture(
            platform::Image::solid(platform::Color::rgb(200, 80, 80), {120, 80}, 1));
        auto screen = openBasics();
        driver.tap(*screen->userimage);
        driver.settle();
        auto sheet = driver.findOf<ui::ActionSheet>();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), "选择图像");
        std::vector<std::string> buttons;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) {
            buttons.push_back(sheet->buttonTitleAtIndex(i));
        }
        EXPECT_EQ(buttons, c.buttons);
        driver.tapAlertButton(c.choice);
        driver.settle();
        auto* picker = dynamic_cast<ui::ImagePickerController*>(window->rootViewController()->presentedViewController());
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->sourceType(), c.source);
        EXPECT_TRUE(picker->allowsEditing());
        picker->choose();
        driver.settle();
        finishRequests();
        EXPECT_FALSE(window->rootViewController()->presentedViewController());
        auto sent = requestsTo("home/info/change/head");
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].parts.size() >= 1, true);
        bool headPart = false;
        for (const auto& part : sent[0].parts) {
            headPart |= part.name == "head" && !part.data.empty();
        }
        EXPECT_TRUE(headPart);
        EXPECT_TRUE(screen->isUploadHeadAvatar);
        EXPECT_EQ(screen->model->img.value_or(""), "http://img.lunavy.app/h/1.jpg");
        // The square crop of the 120 x 80 picture is shown.
        ASSERT_TRUE(screen->userimage->image());
        EXPECT_EQ(screen->userimage->image()->pixelWidth(), 80);
        EXPECT_EQ(screen->userimage->image()->pixelHeight(), 80);
        EXPECT_TRUE(shows("上传成功"));
        driver.advance(2);
    }
}

TEST_F(BasicsTest, CancellingThePickerOrARefusedUploadLeavesNoAvatar)
{
    replyJson("home/info/change/head", R"({"success": 2, "message": "图片格式不对"})");
    auto screen = openBasics();
    leaveAlbumPickerWith(*screen, "取消");
    EXPECT_FALSE(window->rootViewController()->presentedViewController());
    finishRequests();
    EXPECT_TRUE(requestsTo("home/info/change/head").empty());

    leaveAlbumPickerWith(*screen, "选取");
    finishRequests();
    EXPECT_TRUE(shows("图片格式不对"));
    EXPECT_FALSE(screen->isUploadHeadAvatar);
    driver.waitOutHints();  // the refusal's hint has its time before the next one shows

    // A picture too large for an upload is announced by the uploader.
    platform::NotificationCenter::defaultCenter().post("IMG_SIZE_8");
    driver.settle();
    EXPECT_TRUE(shows("单张上传图片不能超过8M"));
}

TEST_F(BasicsTest, ChoicesSurviveARebuildAndAreStoredAsTextsBeforeTheTabBar)
{
    replyJson("home/info/change/head", R"({"success": 1, "message": "http://img.lunavy.app/h/1.jpg"})");
    replyJson("home/info/change/userInfo", R"({"success": 1, "message": ""})");
    auto screen = openBasics();
    EXPECT_EQ(screen->genderChoose, 2);
    EXPECT_EQ(screen->isSingle, 1);
    driver.tap("男");
    driver.tap(*screen->unSingleEmotionBtn);
    screen->basicstable->reloadData();
    driver.settle();
    EXPECT_EQ(screen->genderChoose, 1);
    EXPECT_EQ(screen->isSingle, 2);
    EXPECT_EQ(screen->unSingleEmotionLbl->textColor(), platform::Color::rgb(248, 215, 28));
    EXPECT_EQ(ui::describeImage(screen->mansignup->currentBackgroundImage()).find("signup_item_selected") !=
                  std::string::npos,
              true);

    leaveAlbumPickerWith(*screen, "选取");
    finishRequests();
    driver.type(*screen->nickname, " 小月 ");
    screen->nickname->resignFirstResponder();
    driver.tap("太棒了，现在开启发现之旅");
    finishRequests();
    auto sent = requestsTo("home/info/change/userInfo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter("userName"), " 小月 ");
    EXPECT_EQ(sent[0].parameter("gender"), "1");
    EXPECT_EQ(sent[0].parameter("emotionStage"), "2");

    auto stored = TvuserInfoTool::GetUserInfo();
    EXPECT_EQ(stored["gender"], "1");
    EXPECT_EQ(stored["emotionStage"], "2");
    EXPECT_EQ(stored["userName"], " 小月 ");
    EXPECT_EQ(stored["img"], "http://img.lunavy.app/h/1.jpg");
    EXPECT_EQ(stored["message"], kToken);
    EXPECT_EQ(platform::ImClient::shared().pushNickname(), " 小月 ");

    driver.advance(1.1);
    EXPECT_TRUE(dynamic_cast<TvTabBarViewController*>(window->rootViewController()));
    EXPECT_TRUE(std::count(posted().begin(), posted().end(), "registerSuccessful"));
    EXPECT_EQ(postedFlag("registerSuccessful"), std::nullopt);
}

// Selecting the stage row itself opens the occupation picker with a callback:
// the picker saves the occupation, the step keeps its name, and the rows keep
// the gender and stage chosen before.
TEST_F(BasicsTest, TheStageRowOpensTheOccupationPickerAndTheChoicesStay)
{
    routes::fill<routes::OccupationViewController>([] {
        return routes::made<routes::OccupationViewController>(std::make_shared<::OccupationViewController>());
    });
    replyJson("occupation/menu",
              R"({"success": 1, "data": [{"id": "200", "occId": "200", "showName": "金融",)"
              R"( "children": [{"id": "202", "occId": "202", "showName": "投资经理"}]}]})");
    replyJson("home/info/change/userInfo", R"({"success": 1, "message": ""})");
    auto screen = openBasics();
    EXPECT_EQ(screen->careerName, "选择你的职业");
    driver.tap("男");
    driver.tap(*screen->unSingleEmotionBtn);
    driver.tap("情感状况");
    driver.settle();
    finishRequests();
    auto* picker = dynamic_cast<OccupationViewController*>(driver.topScreen());
    ASSERT_TRUE(picker) << driver.dump();
    EXPECT_EQ(picker->title(), "我的职业");

    driver.tap("投资经理");
    finishRequests();
    EXPECT_EQ(screen->careerName, "投资经理");
    auto sent = requestsTo("home/info/change/userInfo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter("occId"), "202");
    EXPECT_EQ(TvuserInfoTool::GetUserInfo()["occupation"], "投资经理");
    EXPECT_EQ(TvuserInfoTool::GetUserInfo()["message"], kToken);
    driver.advance(1.1);
    driver.settle();
    EXPECT_EQ(driver.topScreen(), screen.get());
    EXPECT_EQ(screen->genderChoose, 1);
    EXPECT_EQ(screen->isSingle, 2);
    EXPECT_EQ(screen->unSingleEmotionLbl->textColor(), platform::Color::rgb(248, 215, 28));
    EXPECT_EQ(screen->singleEmotionLbl->textColor(), platform::Color::rgb(74, 74, 74));
    EXPECT_NE(ui::describeImage(screen->mansignup->currentBackgroundImage()).find("signup_item_selected"),
              std::string::npos);
    // No row shows the name.
    EXPECT_FALSE(driver.hasText("投资经理"));
    routes::resetAll();
}

class WelcomeTest : public AccountScreenTest {};

TEST_F(WelcomeTest, PictureSetsFollowTheScreenHeight)
{
    struct Case {
        double height;
        const char* name;
    };
    const Case cases[] = {{480, "introductory4_iPhone4"}, {568, "introductory4_iPhone5s"},
                          {667, "introductory4_iPhone6"}, {736, "introductory4_iPhone6plus"},
                          {812, "introductory4_iPhone6plus"}};
    for (const auto& c : cases) {
        EXPECT_EQ(WelcomeViewController::pictureName(4, c.height), c.name);
    }
}

// Only the first picture is decoded at start; the others when the scroll brings them into view.
TEST_F(WelcomeTest, PicturesAreDecodedWhenTheirPageComesIntoView)
{
    auto welcome = std::make_shared<WelcomeViewController>();
    window->setRootViewController(welcome);
    window->makeKeyAndVisible();
    driver.settle();
    auto decoded = [&] {
        std::vector<bool> shown;
        for (const auto& page : welcome->pages) {
            shown.push_back(page->image() != nullptr);
        }
        return shown;
    };
    ASSERT_EQ(welcome->pages.size(), 4u);
    EXPECT_EQ(decoded(), (std::vector<bool>{true, false, false, false}));
    const double width = ui::Screen::bounds().width();
    welcome->scrollView->setContentOffset({width * 0.3, 0});
    driver.settle();
    EXPECT_EQ(decoded(), (std::vector<bool>{true, true, false, false}));
    welcome->scrollView->setContentOffset({width * 3, 0});
    driver.settle();
    EXPECT_EQ(decoded(), (std::vector<bool>{true, true, false, true}));
}

TEST_F(WelcomeTest, OnlyTheLowerPartOfTheLastPageLeadsToTheLandingScreen)
{
    auto welcome = std::make_shared<WelcomeViewController>();
    window->setRootViewController(welcome);
    window->makeKeyAndVisible();
    driver.settle();
    const ui::Rect screen = ui::Screen::bounds();
    welcome->scrollView->setContentOffset({screen.width() * 3, 0});
    driver.settle();
    driver.tapAt({screen.width() / 2, 100});
    driver.settle();
    EXPECT_EQ(window->rootViewController(), welcome.get());
    EXPECT_TRUE(TvuserInfoTool::isFirstRunning());

    driver.tapAt({screen.width() / 2, screen.height() - 100});
    driver.settle();
    EXPECT_FALSE(TvuserInfoTool::isFirstRunning());
    auto* container = dynamic_cast<NqNavigationController*>(window->rootViewController());
    ASSERT_TRUE(container) << driver.dump();
    ASSERT_FALSE(container->nq_viewControllers().empty());
    EXPECT_TRUE(dynamic_cast<IndicatorViewController*>(container->nq_viewControllers().front().get()));

    // The landing screen leads to the login and the registration.
    driver.advance(3);
    driver.tap("登录");
    driver.settle();
    auto* login = dynamic_cast<LoginViewController*>(driver.topScreen());
    ASSERT_TRUE(login) << driver.dump();
    EXPECT_EQ(login->lastViewVc, 0u);
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
}

}  // namespace
