#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// "关于我们": the logo, the version, the link to the user agreement and the
// maker's contact lines.
class AboutViewController : public ui::ViewController {
public:
    // The maker's contact details shown in the contact lines.
    static constexpr const char* kWeChatAccount = "Lunavy";
    static constexpr const char* kTelephone = "400-000-1234";
    static constexpr const char* kEmail = "hello@lunavy.app";
    static constexpr const char* kCompany = "Lunavy工作室";
    static constexpr const char* kAddressLine1 = "示例市星河区云帆路88号";
    static constexpr const char* kAddressLine2 = "云帆大厦B座1208室";

    AboutViewController();
    std::string className() const override { return "AboutViewController"; }

    void viewDidLoad() override;

    void AboutUs();
    void getToUserAgreement();

    // "版本号：" and the application's short version string.
    static std::string versionText();

    std::shared_ptr<ui::ImageView> logo;
    std::shared_ptr<ui::Label> versionLabel;
    std::shared_ptr<ui::Button> agreementLink;
    std::shared_ptr<ui::Label> underline;
    std::shared_ptr<ui::Label> contactLines[5];
};
