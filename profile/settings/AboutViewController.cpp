/*
 * Builds the about page in one pass when the view loads: a rounded logo, the version line, a
 * tappable agreement title with a drawn underline, and five contact lines stacked from a fixed
 * distance above the bottom. Sizes and vertical places come from the screen's bounds. Each view is
 * centred on the page's middle after its frame is set. Tapping the title presents the agreement
 * screen inside a new navigation container.
 */
#include "profile/settings/AboutViewController.h"

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kGrey = platform::Color::rgb(145, 145, 145);
const platform::Color kLinkYellow = platform::Color::rgb(248, 215, 28);

std::shared_ptr<ui::Label> centredLabel(const ui::Rect& frame, const std::string& text, const platform::Font& font,
                                        const platform::Color& color)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}

}  // namespace

AboutViewController::AboutViewController()
{
    setHidesBottomBarWhenPushed(true);
}

std::string AboutViewController::versionText()
{
    return "版本号：" + platform::BundleInfo::value("CFBundleShortVersionString");
}

void AboutViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle("关于我们");
    AboutUs();
}

void AboutViewController::AboutUs()
{
    const ui::Rect screen = ui::Screen::bounds();
    const double W = screen.width();
    const double H = screen.height();
    auto page = view();
    page->setBackgroundColor(platform::Color::rgb(255, 255, 255));
    // The middle comes from the view's own width while sizes come from the screen, so the two
    // agree only when the view spans the screen.
    const double middle = page->bounds().width() / 2;
    // Setting the centre keeps a view's width and top but replaces its x. The x written into each
    // frame below, such as W / 3 for the version label, therefore never shows.
    auto centre = [middle](const std::shared_ptr<ui::View>& v) { v->setCenterX(middle); };

    // The logo is a square a fifth of the screen width wide, its top a fifth of the way down. For
    // example, on a 375 by 812 screen it is 75 points wide at y 162.4.
    logo = std::make_shared<ui::ImageView>(ui::Rect(0, H / 5, W / 5, W / 5));
    logo->setImage(platform::Image::named("logo"));
    logo->setCornerRadius(16);
    logo->setClipsToBounds(true);
    centre(logo);
    page->addSubview(logo);

    versionLabel = centredLabel(ui::Rect(W / 3, H / 3, 120, 20), versionText(), platform::Font::systemFont(15), kGrey);
    centre(versionLabel);
    page->addSubview(versionLabel);

    agreementLink = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, H - 290, W - 20, 20));
    agreementLink->setTitle("Lunavy用户协议");
    agreementLink->titleLabel()->setFont(platform::Font::systemFont(14));
    agreementLink->setTitleColor(kLinkYellow);
    // The tap action holds the page only weakly, so a tap after the page is gone does nothing and
    // the button keeps no cycle with its owner.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    agreementLink->addTarget(
        [weak](ui::Control&) {
            if (auto about = std::static_pointer_cast<AboutViewController>(weak.lock())) {
                about->getToUserAgreement();
            }
        },
        ui::ControlEventTouchUpInside);
    centre(agreementLink);
    page->addSubview(agreementLink);

    const ui::Rect link = agreementLink->frame();
    // The underscore label's bottom sits 2 points above the button's bottom (maxY - 17 + 15). It
    // lies on top of the button but takes no touches, so taps still reach the button.
    underline = centredLabel(ui::Rect(0, link.maxY() - 17, link.width(), 15), "____________",
                             platform::Font::systemFont(14), kLinkYellow);
    underline->setUserInteractionEnabled(false);
    centre(underline);
    page->addSubview(underline);

    const std::string lines[5] = {
        std::string("微信号：") + kWeChatAccount + "  电话：" + kTelephone,
        std::string("邮箱：") + kEmail,
        kCompany,
        kAddressLine1,
        kAddressLine2,
    };
    // The third line is 30 high and bold, the others 20, and only the first adds a 5-point gap.
    // Tops therefore run H-229, H-204, H-184, H-154, H-134.
    double top = H - 229;
    for (int i = 0; i < 5; ++i) {
        const double height = i == 2 ? 30 : 20;
        const platform::Font font = i == 2 ? platform::Font::boldSystemFont(15) : platform::Font::systemFont(14);
        contactLines[i] = centredLabel(ui::Rect(0, top, W - 20, height), lines[i], font, kGrey);
        centre(contactLines[i]);
        page->addSubview(contactLines[i]);
        top += height + (i == 0 ? 5 : 0);
    }
}

void AboutViewController::getToUserAgreement()
{
    auto agreement = routes::open<routes::PomarProtocolViewController>();
    // The title is set only when the route yields a screen; the presentation below is attempted
    // either way.
    if (agreement) {
        agreement.screen()->setTitle("Lunavy协议");
    }
    agreement.present(*this, true, [](std::shared_ptr<ui::ViewController> page) -> std::shared_ptr<ui::ViewController> {
        return NqNavigationController::create(std::move(page));
    });
}
