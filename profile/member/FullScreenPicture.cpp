/*
 * Lays a black backdrop on the host and runs the picture viewer inside it. The viewer's dismissal
 * callback fades both views out and removes them.
 */
#include "profile/member/FullScreenPicture.h"

#include <memory>

#include "foundation/controls/TvShowImageView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"

namespace member_profile {

void showFullScreenPicture(ui::View& host, ui::Rect bounds, const platform::ImagePtr& image)
{
    auto black = std::make_shared<ui::View>(bounds);
    black->setBackgroundColor(platform::Color::black());
    host.addSubview(black);

    auto viewer = TvShowImageView::create(black->bounds(), image);
    // The callback and the animation blocks capture only weak references, so they own neither view
    // and skip any view that is already gone.
    std::weak_ptr<TvShowImageView> weakViewer = viewer;
    std::weak_ptr<ui::View> weakBlack = black;
    viewer->show(*black, [weakViewer, weakBlack] {
        // The status bar reappears without animation before the 0.3-second fade starts.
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

}  // namespace member_profile
