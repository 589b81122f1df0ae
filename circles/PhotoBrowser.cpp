/*
 * Finds the screen and window that show the tapped thumbnail, picks the view the backdrop goes on,
 * hides the status bar and hands the picture list and the thumbnail's tag to the image viewer.
 * Without a screen or a window nothing opens.
 */
#include "circles/PhotoBrowser.h"

#include "foundation/controls/TvShowImageView.h"
#include "foundation/controls/ViewUtils.h"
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
    // The window is the fallback host. Navigation uses the navigation container when there is one;
    // any other choice uses the tab bar container when there is one.
    ui::View* host = window;
    if (over == BackdropHost::Navigation) {
        if (ui::NavigationController* nav = screen->navigationController()) {
            host = nav->view().get();
        }
    } else if (ui::TabBarController* tabs = screen->tabBarController()) {
        host = tabs->view().get();
    }
    ui::Application::shared().setStatusBarHidden(true, true);
    // Each URL becomes one viewer item, in the same order, so the thumbnail's tag can pick the
    // starting picture.
    std::vector<TvShowImageView::Item> items(originalUrls.begin(), originalUrls.end());
    TvShowImageView::showOnBackdrop(*host, window->bounds(), thumbnail.tag(), std::move(items));
}

}  // namespace circles
