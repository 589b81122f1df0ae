/*
 * Builds the coming-soon impression page in code. viewDidLoad stacks a scroll view, a background
 * picture, and a white shadowed card holding a picture, the title and the slogan, with a button
 * under the card. The scroll height is taken from the button's bottom, and the background is
 * stretched to it when it is shorter. viewWillAppear then picks a random picture for the card on
 * each appearance.
 */
#include "impressions/older/NewImpressionVc.h"

#include <vector>

#include "platform/core/Random.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

std::string NewImpressionVc::pictureName(uint32_t random)
{
    // The ten names are rebuilt on every call; nothing is cached between appearances.
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        names.push_back(std::to_string(i) + ".jpg");
    }
    // The modulo keeps the index within 0 to 9 for any number; for example 123 gives "3.jpg" and
    // 4294967295 gives "5.jpg".
    return names[random % 10];
}

void NewImpressionVc::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const ui::Rect screen = ui::Screen::bounds();
    const double W = screen.width();
    const double H = screen.height();
    setEdgesForExtendedLayout(ui::RectEdgeNone);

    scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, W, H - 64 - 49));
    scrollView->setBackgroundColor(platform::Color::white());
    scrollView->setBounces(false);
    scrollView->setScrollEnabled(true);
    scrollView->setShowsVerticalScrollIndicator(false);
    view()->addSubview(scrollView);

    // The background starts with the scroll view's frame, so its height equals the visible height
    // until the content-size step below may stretch it.
    imageView = std::make_shared<ui::ImageView>(scrollView->frame());
    imageView->setImageNamed("home_edit_bg");
    imageView->setUserInteractionEnabled(true);
    scrollView->addSubview(imageView);

    bgView = std::make_shared<ui::View>(ui::Rect(13, 40, W - 26, 410));
    bgView->setBackgroundColor(platform::Color::white());
    bgView->setShadow(platform::Color::black(), 0.2, ui::Size{1, 1}, 3);
    imageView->addSubview(bgView);

    showImageView = std::make_shared<ui::ImageView>(ui::Rect(13, 13, bgView->width() - 26, 250));
    showImageView->setClipsToBounds(true);
    showImageView->setContentMode(platform::ContentMode::AspectFill);
    bgView->addSubview(showImageView);

    titleLabel = std::make_shared<ui::Label>(ui::Rect(15, showImageView->bottom() + 20, 120, 30));
    titleLabel->setTextColor(platform::Color::black());
    titleLabel->setText("Pomar印象");
    titleLabel->setFont(platform::Font::named(kFontName, 19));
    bgView->addSubview(titleLabel);

    sloganLabel = std::make_shared<ui::Label>(ui::Rect(15, titleLabel->bottom(), 230, 80));
    sloganLabel->setTextColor(platform::Color::black());
    sloganLabel->setNumberOfLines(2);
    sloganLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    sloganLabel->setText("让那些牛逼又好看的个人简介不再成为写手和设计师的专利");
    sloganLabel->setFont(platform::Font::named(kFontName, 17));
    bgView->addSubview(sloganLabel);

    // The button's y comes from the card's bottom in the background's coordinates: 40 + 410 + 45 =
    // 495, so its bottom is 535.
    openButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, bgView->bottom() + 45, 230, 40));
    // The button is centred horizontally on the background; the 0 passed as x above is replaced
    // here.
    openButton->setCenterX(imageView->bounds().width() / 2);
    openButton->setBackgroundColor(platform::Color::rgb(114, 207, 219));
    openButton->setCornerRadius(20);
    openButton->setTitle("即将开启,敬请期待");
    openButton->setTitleColor(platform::Color::white());
    openButton->titleLabel()->setFont(platform::Font::named(kFontName, 15));
    imageView->addSubview(openButton);

    // The content reaches 30 points past the button's bottom: 535 + 30 = 565.
    scrollView->setContentSize(ui::Size{W, openButton->bottom() + 30});
    // If the background is taller (H 812 gives 812 − 64 − 49 = 699), the content grows to 699.
    // Otherwise (H 568 gives 455), the background is stretched to 565 so it stays behind the
    // button.
    if (imageView->height() > scrollView->contentSize().height) {
        scrollView->setContentSize(ui::Size{W, imageView->height()});
    } else {
        imageView->setHeight(scrollView->contentSize().height);
    }
}

void NewImpressionVc::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // A new random number on each appearance, so the card's picture may change every time the page
    // shows; the name is kept in shownPicture.
    shownPicture = pictureName(platform::arc4random());
    showImageView->setImage(platform::Image::named(shownPicture));
}

void NewImpressionVc::didReceiveMemoryWarning()
{
    // Only forwards the warning; the page holds nothing of its own to release.
    ui::ViewController::didReceiveMemoryWarning();
}
