/*
 * Builds the showcase grid's header and routes its controls. The constructor sizes a frameless
 * header, builds the controls, then awakeFromNib fills in the menu titles, styles the controls and
 * adds the label's tap. The drop-down button and a tap on the filter label both open the same
 * menu. That menu lists the titles other than the one on the label, and the header holds it only
 * weakly. The apply button pushes the questionnaire onto the owning navigation controller.
 */
#include "impressions/showcase/ImpressionHeadView.h"

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/menus/TvTitleMenuViewController.h"
#include "foundation/controls/ViewUtils.h"
#include "impressions/ImpressionsColors.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// The apply button's fill; awakeFromNib gives the mark label the same colour.
const platform::Color kMarkBlue = platform::Color::rgb(86, 208, 235);
constexpr double kThemeHeight = 205;
// The filter bar starts 16 points below the theme picture, at 221.
constexpr double kBarTop = kThemeHeight + 16;

// The header that owns a control (null when the control left it).
ImpressionHeadView* headOf(ui::View* view)
{
    return view_utils::ancestorOrSelfWithClass<ImpressionHeadView>(view);
}

}  // namespace

ImpressionHeadView::ImpressionHeadView(ui::Rect frame) : ui::CollectionReusableView(frame)
{
    // A header built without a width takes the screen's width and kHeight.
    if (frame.width() <= 0) {
        setFrame(ui::Rect(0, 0, ui::Screen::bounds().width(), kHeight));
    }
    buildControls();
    // Must follow buildControls, because it styles the controls that call creates.
    awakeFromNib();
}

// The layout the header is loaded with: the theme picture across the top
// with the apply button on it, then the mark at the left and the gender
// filter with its arrow at the right.
void ImpressionHeadView::buildControls()
{
    setBackgroundColor(platform::Color::white());
    ThemeImageView = std::make_shared<ui::ImageView>();
    addSubview(ThemeImageView);

    createrButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect());
    createrButton->setTitle("我要申请");
    createrButton->setTitleColor(platform::Color::white(), ui::ControlStateNormal);
    createrButton->titleLabel()->setFont(platform::Font::boldSystemFont(15));
    createrButton->setBackgroundColor(kMarkBlue);
    createrButton->setCornerRadius(17);
    createrButton->addTarget(
        [](ui::Control& sender) {
            // The header is looked up from the sender instead of being captured, so the button
            // holds no reference to it.
            if (auto* head = headOf(&sender)) {
                head->createrBtn();
            }
        },
        ui::ControlEventTouchUpInside);
    addSubview(createrButton);

    markLabel = std::make_shared<ui::Label>();
    markLabel->setText("印象");
    markLabel->setTextColor(platform::Color::white());
    markLabel->setFont(platform::Font::systemFont(13));
    markLabel->setTextAlignment(platform::TextAlignment::Center);
    addSubview(markLabel);

    genderChoosenLabel = std::make_shared<ui::Label>();
    genderChoosenLabel->setText("性别不限");
    genderChoosenLabel->setTextColor(impressions_colors::kTextGrey);
    genderChoosenLabel->setFont(platform::Font::systemFont(14));
    genderChoosenLabel->setTextAlignment(platform::TextAlignment::Right);
    addSubview(genderChoosenLabel);

    funcBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect());
    funcBtn->setImage(platform::Image::named("impression_dropdown"), ui::ControlStateNormal);
    funcBtn->addTarget(
        [](ui::Control& sender) {
            if (auto* head = headOf(&sender)) {
                head->funcBtnClick();
            }
        },
        ui::ControlEventTouchUpInside);
    addSubview(funcBtn);
}

void ImpressionHeadView::layoutSubviews()
{
    ui::CollectionReusableView::layoutSubviews();
    const double W = bounds().width();
    ThemeImageView->setFrame(ui::Rect(0, 0, W, kThemeHeight));
    // For a width of 375, the apply button is at (127.5, 153), the label at x 245 and the arrow
    // button at (339, 217).
    createrButton->setFrame(ui::Rect((W - 120) / 2, kThemeHeight - 52, 120, 34));
    markLabel->setFrame(ui::Rect(10, kBarTop, 44, 24));
    genderChoosenLabel->setFrame(ui::Rect(W - 130, kBarTop, 90, 24));
    funcBtn->setFrame(ui::Rect(W - 36, kBarTop - 4, 32, 32));
}

void ImpressionHeadView::awakeFromNib()
{
    // Three titles, and the menu drops the one on the label, so it always lists two when the label
    // shows one of them; kMenuHeight is sized for those two rows.
    menuTitleArr = {"性别不限", "只看女生", "只看男生"};
    ThemeImageView->setImage(platform::Image::named("home_bg"));
    ThemeImageView->setClipsToBounds(true);
    ThemeImageView->setContentMode(platform::ContentMode::AspectFill);
    markLabel->setBackgroundColor(platform::Color::rgb(86, 208, 235, 1.0));
    markLabel->setCornerRadius(5);
    markLabel->setClipsToBounds(true);
    // Enabled so the tap recognizer added next can fire on the label.
    genderChoosenLabel->setUserInteractionEnabled(true);
    // The handler reaches the header through the label, so it holds the header weakly.
    genderChoosenLabel->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& tap) {
        if (auto* head = headOf(tap.view())) {
            // Keeps the header alive while the menu is built.
            auto keep = head->sharedView();
            head->showDropDownMenu();
        }
    }));
}

void ImpressionHeadView::funcBtnClick()
{
    showDropDownMenu();
}

std::vector<std::string> ImpressionHeadView::menuTitlesBesides(const std::string& shown) const
{
    std::vector<std::string> titles;
    for (const auto& title : menuTitleArr) {
        // Exact text comparison; a label text matching none of the titles leaves all three in the
        // list.
        if (title != shown) {
            titles.push_back(title);
        }
    }
    return titles;
}

void ImpressionHeadView::showDropDownMenu()
{
    auto menu = TvDropdownMenu::menu();
    menu->setOrendation(2);
    menu->setBackGroundImage(platform::Image::named("home_dropdown_popup"));
    auto list = std::make_shared<TvTitleMenuViewController>();
    list->titleDataSourceArr = menuTitlesBesides(genderChoosenLabel->text());
    list->setMenu(menu);
    // The list is sized before the menu takes it as content.
    list->view()->setHeight(kMenuHeight);
    list->view()->setWidth(kMenuWidth);
    menu->setContentController(list);
    menu->showFromWithAnimation(funcBtn);
    // Held weakly, so the header does not extend the menu's life; openMenu reads it.
    menu_ = menu;
}

void ImpressionHeadView::createrBtn()
{
    ui::ViewController* owner = view_utils::ViewController(*this);
    ui::NavigationController* nav = owner ? owner->navigationController() : nullptr;
    auto questionnaire = routes::open<routes::ResumeViewController>();
    questionnaire.push(nav, true);
}
