#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The coming-soon page of impressions: on a background picture, a white card
// with a picture drawn anew on every appearance ("0.jpg" to "9.jpg"), the
// column title and its slogan, and a button that announces the opening and
// does nothing. It sends nothing and keeps nothing.
class NewImpressionVc : public ui::ViewController, public routes::NewImpressionVc {
public:
    static constexpr const char* kFontName = "STKaiti-SC-Regular";

    std::string className() const override { return "NewImpressionVc"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // The picture name a random number picks: "%d.jpg" of the number modulo 10.
    static std::string pictureName(uint32_t random);

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::View> bgView;
    std::shared_ptr<ui::ImageView> showImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> sloganLabel;
    std::shared_ptr<ui::Button> openButton;
    // The name of the picture on show.
    std::string shownPicture;
};
