#include "circles/PhotoBrowser.h"

#include "foundation/controls/TvShowImageView.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace circles {

void openPhotoBrowser(ui::View& thumbnail, const std::vector<std::string>& originalUrls, BackdropHost over)
{
    ui::ViewController* screen = view_utils::ViewController(thumbnail);
    ui::Window* window = thumbnail.window();
    if (!screen || !window) {
        return;
    }
    ui::View* host = window;
    if (over == BackdropHost::Navigation) {
        if (ui::NavigationController* nav = screen->navigationController()) {
            host = nav->view().get();
        }
    } else if (ui::TabBarController* tabs = screen->tabBarController()) {
        host = tabs->view().get();
    }
    auto black = std::make_shared<ui::View>(window->bounds());
    black->setBackgroundColor(platform::Color::black());
    host->addSubview(black);
    ui::Application::shared().setStatusBarHidden(true, true);

    std::vector<TvShowImageView::Item> items(originalUrls.begin(), originalUrls.end());
    auto viewer = TvShowImageView::create(black->frame(), thumbnail.tag(), std::move(items));
    std::weak_ptr<TvShowImageView> weakViewer = viewer;
    std::weak_ptr<ui::View> weakBlack = black;
    viewer->show(*black, [weakViewer, weakBlack] {
        ui::Application::shared().setStatusBarHidden(false, false);
        ui::animate(
            0.3,
            [weakViewer, weakBlack] {
                if (auto v = weakViewer.lock()) {
                    v->setAlpha(0);
                }
                if (auto b = weakBlack.lock()) {
                    b->setAlpha(0);
                }
            },
            [weakViewer, weakBlack](bool) {
                if (auto v = weakViewer.lock()) {
                    v->removeFromSuperview();
                }
                if (auto b = weakBlack.lock()) {
                    b->removeFromSuperview();
                }
            });
    });
}

}  // namespace circles
