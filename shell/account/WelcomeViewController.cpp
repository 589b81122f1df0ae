/*
 * Builds the first-run introduction as a paged scroll view with one full-screen image view per
 * page. A page's picture is loaded only when that page scrolls into view. The last page holds a
 * transparent button that leads to the landing screen. Picture names join the page number with a
 * word chosen from the screen height, and the files are read straight from the resources' images
 * folder. viewDidLoad has to run before any scrolling, because showPicture indexes the pages it
 * creates.
 */
#include "shell/account/WelcomeViewController.h"

#include <cmath>
#include <filesystem>

#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "shell/account/IndicatorViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "shell/launch/TorvelLite.h"

std::string WelcomeViewController::pictureSetWord(double screenHeight)
{
    // The heights are compared exactly, so any other height, 736 or 812 for instance, falls
    // through to "iPhone6plus".
    if (screenHeight == 480) {
        return "iPhone4";
    }
    if (screenHeight == 568) {
        return "iPhone5s";
    }
    if (screenHeight == 667) {
        return "iPhone6";
    }
    return "iPhone6plus";
}

std::string WelcomeViewController::pictureName(int page, double screenHeight)
{
    // For example, page 2 at height 568 gives "introductory2_iPhone5s".
    return "introductory" + std::to_string(page) + "_" + pictureSetWord(screenHeight);
}

platform::ImagePtr WelcomeViewController::pictureFromFile(const std::string& name, ui::Size size)
{
    const std::string folder = platform::BundleInfo::resourcePath() + "/images/";
    // The plain file is tried first, then the @2x one, and the first file that exists and decodes
    // is returned.
    for (const std::string& file : {folder + name + ".png", folder + name + "@2x.png"}) {
        // With the error_code overload, a filesystem failure counts as a missing file instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::exists(file, error)) {
            if (auto image = platform::Image::fromFile(file)) {
                return image;
            }
        }
    }
    return platform::Image::missing(name);
}

void WelcomeViewController::viewDidLoad()
{
    const ui::Rect screen = ui::Screen::bounds();
    const double w = screen.width();
    const double h = screen.height();
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, h));
    // The content is kPageCount screens wide, and with paging on, a swipe settles on whole pages.
    scrollView->setContentSize({kPageCount * w, h});
    scrollView->setPagingEnabled(true);
    scrollView->setBounces(false);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setDelegate(static_cast<ui::ScrollViewDelegate*>(this));
    view()->addSubview(scrollView);

    // Entry i of pages is page i, which showPicture depends on.
    pages.clear();
    for (int i = 0; i < kPageCount; ++i) {
        auto page = std::make_shared<ui::ImageView>(ui::Rect(i * w, 0, w, h));
        pages.push_back(page);
        scrollView->addSubview(page);
        if (i == kPageCount - 1) {
            // The image view has to take touches, or the button inside it would never get them.
            page->setUserInteractionEnabled(true);
            auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, h - kButtonHeight, w, kButtonHeight));
            button->setBackgroundColor(platform::Color::clear());
            // The closure holds the controller weakly, so the button does not keep it alive.
            std::weak_ptr<WelcomeViewController> weak =
                std::static_pointer_cast<WelcomeViewController>(sharedController());
            button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
                if (auto screen = weak.lock()) {
                    screen->GotoMainVc(static_cast<ui::Button&>(sender));
                }
            });
            page->addSubview(button);
        }
    }
    showPicture(0);
}

void WelcomeViewController::showPicture(int index)
{
    // Nothing happens for an index out of range or a page that already has its picture, so each
    // picture is decoded at most once.
    if (index < 0 || index >= static_cast<int>(pages.size()) || pages[index]->image()) {
        return;
    }
    const ui::Size size = pages[index]->frame().size;
    pages[index]->setImage(pictureFromFile(pictureName(index + 1, size.height), size));
}

void WelcomeViewController::scrollViewDidScroll(ui::ScrollView& scrolled)
{
    const double width = scrolled.bounds().width();
    // A zero width would divide by zero below.
    if (width <= 0) {
        return;
    }
    // With width 320 and offset 480 the position is 1.5, so pages 1 and 2 are loaded; at offset
    // 640 both floor and ceil give 2.
    const double position = scrolled.contentOffset().x / width;
    showPicture(static_cast<int>(std::floor(position)));
    showPicture(static_cast<int>(std::ceil(position)));
}

void WelcomeViewController::GotoMainVc(ui::Button&)
{
    // Replacing the root releases this controller while the method is still running, and keep
    // holds it until the end.
    auto keep = sharedController();
    // The first run is recorded before the window check, so the introduction counts as seen even
    // when no window is found.
    TvuserInfoTool::recordFirstRunning();
    ui::Window* window = view()->window();
    if (!window) {
        return;
    }
    auto landing = NqNavigationController::create(std::make_shared<IndicatorViewController>());
    window->setRootViewController(landing);
    ui::Application::shared().setStatusBarHidden(false, true);
    const ui::Rect screen = ui::Screen::bounds();
    TorvelLite::animationWithWindow(*window, pictureFromFile(pictureName(kPageCount, screen.height()), screen.size));
}
