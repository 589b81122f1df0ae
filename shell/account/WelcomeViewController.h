#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The first-run introduction: four full-screen pictures to swipe through;
// the lower part of the last one leads to the landing screen and records
// that the introduction has been seen.
class WelcomeViewController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    std::string className() const override { return "WelcomeViewController"; }
    // Light status bar text over the dark full-screen picture.
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

    static constexpr int kPageCount = 4;
    // Height of the area at the bottom of the last page that leads on.
    static constexpr double kButtonHeight = 200;

    void viewDidLoad() override;
    void GotoMainVc(ui::Button& sender);

    // The word of the picture set for a screen height ("iPhone4", "iPhone5s",
    // "iPhone6", "iPhone6plus").
    static std::string pictureSetWord(double screenHeight);
    // "introductory<page>_<set word>", pages counted from 1.
    static std::string pictureName(int page, double screenHeight);
    // A picture file of the resources read by its path (not through the
    // named-picture cache); a placeholder when the file is missing.
    static platform::ImagePtr pictureFromFile(const std::string& name, ui::Size size);

    // A picture is decoded when its page first comes into view (the first one at once).
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::vector<std::shared_ptr<ui::ImageView>> pages;

private:
    void showPicture(int index);
};
