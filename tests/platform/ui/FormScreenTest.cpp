/*
 * Drives a sample login screen end to end through the UI test driver. It covers typing with
 * refused characters, a disabled button, an alert that covers the form, a successful login, the
 * text dump of the view tree and a PNG render. The screen makes itself the phone field's delegate
 * to filter digits and length. It enables its button from a text-change notification observer.
 * SetUp shows the screen inside a navigation controller.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

// A small login form: two fields, a button enabled once both are filled, an
// alert for a malformed phone number and a greeting on success.
class SampleFormScreen : public ViewController, public TextFieldDelegate {
public:
    // This name is what the driver reports in screenStackNames and in the dump's
    // "<SampleFormScreen>" tag.
    std::string className() const override { return "SampleFormScreen"; }

    void viewDidLoad() override
    {
        setTitle("账号登录");
        view()->setBackgroundColor(Color::rgb(242, 242, 242));
        phone = std::make_shared<TextField>(Rect(20, 100, 335, 40));
        phone->setPlaceholder("手机号");
        phone->setKeyboardType(KeyboardType::NumberPad);
        phone->setBorderStyle(TextBorderStyle::RoundedRect);
        phone->setDelegate(sharedAs<TextFieldDelegate>());
        password = std::make_shared<TextField>(Rect(20, 150, 335, 40));
        password->setPlaceholder("密码");
        password->setSecureTextEntry(true);
        password->setBorderStyle(TextBorderStyle::RoundedRect);
        login = Button::create(ButtonType::Custom, Rect(20, 210, 335, 44));
        login->setTitle("登录");
        login->setBackgroundColor(Color::rgb(248, 215, 28));
        login->setEnabled(false);
        // The button action and the observer hold only a weak pointer, so they do not keep the
        // screen alive; once it is gone, lock yields null and the call is skipped.
        std::weak_ptr<ViewController> weak = sharedController();
        login->addAction(ControlEventTouchUpInside, [weak](Control&) {
            if (auto self = std::static_pointer_cast<SampleFormScreen>(weak.lock())) {
                self->submit();
            }
        });
        greeting = std::make_shared<Label>(Rect(20, 270, 335, 30));
        greeting->setTextAlignment(TextAlignment::Center);
        view()->addSubview(phone);
        view()->addSubview(password);
        view()->addSubview(login);
        view()->addSubview(greeting);
        // Fires for any text field's change, not only this form's, and enables login only while
        // both fields are non-empty; the token is kept in changes.
        changes = platform::NotificationCenter::defaultCenter().observe(
            this, kTextFieldTextDidChangeNotification, [weak](const platform::Notification&) {
                if (auto self = std::static_pointer_cast<SampleFormScreen>(weak.lock())) {
                    self->login->setEnabled(!self->phone->text().empty() && !self->password->text().empty());
                }
            });
    }

    bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& text) override
    {
        // An edit is refused if any character is not a digit; deletions carry empty text and pass
        // this loop.
        for (char c : text) {
            if (c < '0' || c > '9') {
                return false;
            }
        }
        // New length is the current UTF-16 length, minus the replaced range, plus the inserted
        // text. Example: with 11 digits present, inserting one at the end with range length 0
        // gives 12, which is refused.
        return utf16Length(field.text()) - range.length + utf16Length(text) <= 11;
    }

    void submit()
    {
        // Ends editing before validating, so the phone field is no longer first responder after a
        // successful submit, as the end-to-end test checks.
        view()->endEditing(true);
        // Anything other than exactly 11 UTF-16 units gets the alert and leaves the greeting
        // unchanged.
        if (utf16Length(phone->text()) != 11) {
            AlertView::create("提示", "手机号格式不正确", {}, std::string("确定"))->show();
            return;
        }
        greeting->setText("欢迎 " + phone->text());
    }

    std::shared_ptr<TextField> phone, password;
    std::shared_ptr<Button> login;
    std::shared_ptr<Label> greeting;
    platform::ObserverToken changes;
};

class FormScreenTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        form = std::make_shared<SampleFormScreen>();
        show(std::make_shared<NavigationController>(form));
    }
    std::shared_ptr<SampleFormScreen> form;
};

TEST_F(FormScreenTest, FormIsDrivenEndToEnd)
{
    SCOPED_TRACE(driver.dump());
    // The letters a, b and c are each refused, so only 1380 and 013 remain, giving 1380013.
    driver.type("手机号", "1380abc013");  // letters are refused one by one
    EXPECT_EQ(form->phone->text(), "1380013");

    // tryTap reports failure with a reason instead of failing the test; login is still disabled
    // because the password is empty.
    DriverResult early = driver.tryTap("登录");
    EXPECT_FALSE(early);
    EXPECT_NE(early.reason.find("disabled"), std::string::npos) << early.reason;

    driver.type("密码", "secret");
    driver.tap("登录");
    // The alert pushes no screen, so the navigation stack still holds only the form.
    EXPECT_EQ(driver.screenStackNames(), (std::vector<std::string>{"SampleFormScreen"}));
    ASSERT_TRUE(driver.isAlertShown());
    EXPECT_TRUE(driver.hasText("手机号格式不正确"));
    // The alert covers the form.
    DriverResult covered = driver.tryTap(*form->phone);
    EXPECT_FALSE(covered);
    EXPECT_NE(covered.reason.find("covered"), std::string::npos) << covered.reason;
    driver.tapAlertButton("确定");

    driver.clearText(*form->phone);
    // The digits kept are 13800138000, exactly 11, so the next submit greets instead of alerting.
    driver.type(*form->phone, "138001380009");  // the twelfth digit is refused
    driver.tap("登录");
    EXPECT_FALSE(driver.isAlertShown());
    EXPECT_TRUE(driver.hasText("欢迎 13800138000"));
    EXPECT_FALSE(form->phone->isFirstResponder());
}

TEST_F(FormScreenTest, TreeDumpIsOneReadableLinePerView)
{
    driver.type("手机号", "13800138000");
    std::string dump = driver.dump();
    SCOPED_TRACE(dump);
    // Each entry is matched as a substring anywhere in the dump, so "Label (" only checks that
    // some label line appears.
    const char* expectedLines[] = {
        "-- window level 0 (key)",
        "Window (0,0 375x667)",
        "NavigationContainerView (0,0 375x667) gestures=Pan <NavigationController>",
        "View (0,0 375x667) <SampleFormScreen>",
        "TextField (20,100 335x40) \"13800138000\" placeholder=\"手机号\" editing first-responder",
        "TextField (20,150 335x40) placeholder=\"密码\" secure",
        "Button (20,210 335x44) \"登录\" disabled",
        "NavigationBar (0,20 375x44) translucent",
        "Label (",
    };
    for (const char* expected : expectedLines) {
        EXPECT_NE(dump.find(expected), std::string::npos) << expected;
    }
    // Nested views are indented under their parents.
    EXPECT_NE(dump.find("\n      TextField (20,100"), std::string::npos);
}

TEST_F(FormScreenTest, ScreenRendersToAPngWithItsAlert)
{
    driver.type("手机号", "138");
    driver.type("密码", "x");
    driver.tap("登录");
    // The render is written under the test home unless LUNAVY_KEEP_RENDERS names a directory where
    // it should be kept.
    std::string path = home() + "/form.png";
    if (const char* keep = std::getenv("LUNAVY_KEEP_RENDERS")) {
        path = std::string(keep) + "/form.png";
    }
    ASSERT_TRUE(renderScreenToPng(path));
    auto image = platform::Image::fromFile(path);
    ASSERT_TRUE(image);
    // 750 by 1334 pixels is twice the 375 by 667 point window, so the screen renders at 2x.
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
    // The form's background shows (under the alert's dimming) away from the alert box.
    platform::Color corner = image->pixelAt(20, 1300);
    // The expected red is the background's 242 scaled by 0.6 for the dimming: 242 / 255 × 0.6 ≈
    // 0.569, allowing ±0.03.
    EXPECT_NEAR(corner.r, 242 / 255.0 * 0.6, 0.03);
    // The alert box in the middle is nearly white.
    platform::Color middle = image->pixelAt(375, 667);
    EXPECT_GT(middle.r, 0.9);
}

}  // namespace
