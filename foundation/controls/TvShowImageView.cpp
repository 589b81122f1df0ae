/*
 * A full-screen black picture viewer. It shows either one zoomable picture or a row of pages, each
 * a zoomable picture that is given directly or loaded from a URL. Every picture sits in its own
 * tagged zoom scroll view, which is how page lookups, zooming and saving find it. In paging mode
 * those zoom views sit inside a paging scroll view whose offset sets `page_`. `show` fades the
 * viewer in and stores the closing callback that a single tap runs. Saving goes through a
 * replaceable album writer that reports back on the main run loop.
 */
#include "foundation/controls/TvShowImageView.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

void writeToDocumentsAlbum(const platform::ImagePtr& image, std::function<void(std::optional<std::string>)> done)
{
    // Names the files 1.png, 2.png and so on, in the order of saves within this process.
    static std::atomic<int> counter{0};
    std::optional<std::string> error;
    if (!image || image->isPlaceholder()) {
        error = "no picture to save";
    } else {
        std::error_code ec;
        const std::string folder = platform::Sandbox::documents() + "/PhotoAlbum";
        // A folder that cannot be created is not reported here; the write then fails and sets the
        // error below.
        std::filesystem::create_directories(folder, ec);
        std::ofstream out(folder + "/" + std::to_string(++counter) + ".png", std::ios::binary);
        const std::string bytes = image->pngData();
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // A failed stream or a picture with no PNG bytes both count as failure.
        if (!out || bytes.empty()) {
            error = "the photo album cannot be written";
        }
    }
    // `done` always runs later on the main run loop, including in the missing-picture case.
    platform::RunLoop::main().post([done = std::move(done), error] { done(error); });
}

TvShowImageView::AlbumWriter& albumWriter()
{
    // One writer serves every viewer; `setAlbumWriter` replaces it for all of them.
    static TvShowImageView::AlbumWriter writer = writeToDocumentsAlbum;
    return writer;
}

}  // namespace

void TvShowImageView::setAlbumWriter(AlbumWriter writer)
{
    // An empty writer restores the default, so the writer that is called is never empty.
    albumWriter() = writer ? std::move(writer) : AlbumWriter(writeToDocumentsAlbum);
}

TvShowImageView::TvShowImageView(ui::Rect frame, platform::ImagePtr image) : View(frame)
{
    commonSetUp(frame);
    multiType_ = false;
    // The zoom view fills the viewer and holds the image view at the viewer's bounds. A scale of 1
    // therefore shows the whole picture, and zoom ranges from 1 to 4 times.
    auto zoom = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, frame.width(), frame.height()));
    zoom->setBackgroundColor(platform::Color::black());
    zoom->setContentSize(frame.size);
    zoom->setDelegate(static_cast<ui::ScrollViewDelegate*>(this));
    zoom->setMaximumZoomScale(4.0);
    zoom->setMinimumZoomScale(1.0);
    // `zoomScrollView` finds this view by 20000 + `page_`. `page_` stays 0 in this mode, because
    // there is no paging view to update it.
    zoom->setTag(20000);
    addSubview(zoom);
    zoomViews_.push_back(zoom);
    auto imageView = makeImageView(20001);
    imageView->setImage(std::move(image));
    zoom->addSubview(imageView);
}

TvShowImageView::TvShowImageView(ui::Rect frame, int64_t clickTag, std::vector<Item> items) : View(frame)
{
    commonSetUp(frame);
    multiType_ = true;
    configScrollViewWith(clickTag, items);
}

// Gestures are installed only after the viewer is held by a shared pointer, because they capture a
// weak pointer taken from `sharedView()`.
std::shared_ptr<TvShowImageView> TvShowImageView::create(ui::Rect frame, platform::ImagePtr image)
{
    auto viewer = std::make_shared<TvShowImageView>(frame, std::move(image));
    viewer->installGestures();
    return viewer;
}

std::shared_ptr<TvShowImageView> TvShowImageView::create(ui::Rect frame, int64_t clickTag, std::vector<Item> items)
{
    auto viewer = std::make_shared<TvShowImageView>(frame, clickTag, std::move(items));
    viewer->installGestures();
    return viewer;
}

void TvShowImageView::commonSetUp(ui::Rect frame)
{
    selfFrame_ = frame;
    setBackgroundColor(platform::Color::black());
    // The viewer stays invisible until `show` fades it in. The first double tap zooms in.
    setAlpha(0);
    page_ = 0;
    doubleClick_ = true;
}

void TvShowImageView::installGestures()
{
    // `create` and `show` both call this; the flag makes it install the gestures only once.
    if (!needsGestures_) {
        return;
    }
    needsGestures_ = false;
    std::weak_ptr<TvShowImageView> weak = std::static_pointer_cast<TvShowImageView>(sharedView());
    auto single = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) {
            self->disappear();
        }
    });
    auto twice = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (auto self = weak.lock()) {
            self->changeBig(g);
        }
    });
    twice->setNumberOfTapsRequired(2);
    // The single tap waits for the double tap to fail, so a double tap zooms without also closing
    // the viewer.
    single->requireGestureRecognizerToFail(twice);
    addGestureRecognizer(single);
    addGestureRecognizer(twice);
    std::vector<std::shared_ptr<ui::ImageView>> imageViews;
    for (const auto& zoom : zoomViews_) {
        for (const auto& sub : zoom->subviews()) {
            if (auto iv = std::dynamic_pointer_cast<ui::ImageView>(sub)) {
                std::weak_ptr<ui::ImageView> weakImage = iv;
                iv->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(
                    [weak](ui::GestureRecognizer& g) {
                        if (auto self = weak.lock()) {
                            self->imglongTapClick(g);
                        }
                    }));
            }
        }
    }
}

std::shared_ptr<ui::ImageView> TvShowImageView::makeImageView(int tag)
{
    auto imageView = std::make_shared<ui::ImageView>(bounds());
    imageView->setUserInteractionEnabled(true);
    imageView->setTag(tag);
    imageView->setContentMode(platform::ContentMode::AspectFit);
    return imageView;
}

void TvShowImageView::configScrollViewWith(int64_t clickTag, const std::vector<Item>& items)
{
    // Page i's zoom view starts at x = i·w; with w = 375, page 2 starts at 750. Zoom tags are 100
    // + i and image tags 1000 + i, always 900 apart, which `viewForZoomingInScrollView` relies on.
    const double w = selfFrame_.width();
    const double h = selfFrame_.height();
    scrollView_ = std::make_shared<ui::ScrollView>(selfFrame_);
    scrollView_->setBackgroundColor(platform::Color::black());
    scrollView_->setPagingEnabled(true);
    scrollView_->setDelegate(static_cast<ui::ScrollViewDelegate*>(this));
    scrollView_->setContentSize({w * double(items.size()), 0});
    addSubview(scrollView_);
    for (size_t i = 0; i < items.size(); ++i) {
        auto zoom = std::make_shared<ui::ScrollView>(ui::Rect(double(i) * w, 0, w, h));
        zoom->setBackgroundColor(platform::Color::black());
        zoom->setContentSize({w, h});
        zoom->setDelegate(static_cast<ui::ScrollViewDelegate*>(this));
        zoom->setMinimumZoomScale(1.0);
        zoom->setMaximumZoomScale(4.0);
        zoom->setTag(100 + int(i));
        auto imageView = makeImageView(1000 + int(i));
        if (const auto* picture = std::get_if<platform::ImagePtr>(&items[i])) {
            imageView->setImage(*picture);
        } else {
            std::weak_ptr<ui::ImageView> weakImage = imageView;
            // Shared by the progress and completion closures, so completion can remove the spinner
            // that progress created.
            auto indicator = std::make_shared<std::weak_ptr<ui::ActivityIndicatorView>>();
            image_view_remote::TvSetImageWithUrl(
                imageView, std::get<std::string>(items[i]), nullptr, {},
                [weakImage, indicator](int64_t, int64_t) {
                    platform::RunLoop::main().post([weakImage, indicator] {
                        auto iv = weakImage.lock();
                        // Progress reports are handled on the main run loop. A spinner is added
                        // only while none is alive, so repeated reports add just one.
                        if (!iv || !indicator->expired()) {
                            return;
                        }
                        auto spinner = std::make_shared<ui::ActivityIndicatorView>(
                            ui::ActivityIndicatorStyle::WhiteLarge);
                        spinner->setFrame(ui::Rect(0, 0, 60, 60));
                        spinner->setCenter(iv->center());
                        iv->addSubview(spinner);
                        spinner->startAnimating();
                        *indicator = spinner;
                    });
                },
                [indicator](const platform::ImagePtr&, const std::optional<platform::ImageLoadError>&,
                            platform::ImageCacheType, const std::string&) {
                    if (auto spinner = indicator->lock()) {
                        spinner->stopAnimating();
                        spinner->removeFromSuperview();
                    }
                });
        }
        zoom->addSubview(imageView);
        scrollView_->addSubview(zoom);
        zoomViews_.push_back(zoom);
    }
    // The first page shown is `clickTag` minus `kThumbnailTagBase`. Example: with w = 375 and
    // first = 2, the offset is 750. `page_` is set here because no deceleration event follows.
    const int64_t first = clickTag - kThumbnailTagBase;
    scrollView_->setContentOffset({double(first) * w, 0}, true);
    page_ = first;
}

void TvShowImageView::show(ui::View& parent, std::function<void()> didFinish)
{
    installGestures();
    parent.addSubview(sharedView());
    // The stored callback is what a single tap runs through `disappear`.
    removeImg_ = std::move(didFinish);
    setAlpha(0);
    ui::animate(kShowDuration, [this] { setAlpha(1); });
}

std::shared_ptr<ui::View> TvShowImageView::addBackdrop(ui::View& host, ui::Rect frame)
{
    auto black = std::make_shared<ui::View>(frame);
    black->setBackgroundColor(platform::Color::black());
    host.addSubview(black);
    return black;
}

void TvShowImageView::closeWithBackdrop(const std::shared_ptr<ui::View>& backdrop)
{
    std::weak_ptr<TvShowImageView> weakViewer = std::static_pointer_cast<TvShowImageView>(sharedView());
    std::weak_ptr<ui::View> weakBlack = backdrop;
    // The closing callback is stored in the viewer itself, so it captures the viewer and the
    // backdrop weakly; a strong capture would keep the viewer alive through its own field. On
    // close it shows the status bar, fades both views out over 0.3 seconds, then removes both.
    show(*backdrop, [weakViewer, weakBlack] {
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

std::shared_ptr<TvShowImageView> TvShowImageView::showOnBackdrop(ui::View& host, ui::Rect frame,
                                                                 platform::ImagePtr image)
{
    auto black = addBackdrop(host, frame);
    // The viewer takes the backdrop's bounds, so it covers the backdrop exactly from its origin.
    auto viewer = create(black->bounds(), std::move(image));
    viewer->closeWithBackdrop(black);
    return viewer;
}

std::shared_ptr<TvShowImageView> TvShowImageView::showOnBackdrop(ui::View& host, ui::Rect frame, int64_t clickTag,
                                                                 std::vector<Item> items)
{
    auto black = addBackdrop(host, frame);
    auto viewer = create(black->bounds(), clickTag, std::move(items));
    viewer->closeWithBackdrop(black);
    return viewer;
}

void TvShowImageView::disappear()
{
    if (removeImg_) {
        // Runs a copy, so the function stays alive even if running it releases the viewer or
        // replaces `removeImg_`.
        auto callback = removeImg_;
        callback();
    }
}

std::shared_ptr<ui::ScrollView> TvShowImageView::zoomScrollView(int64_t page) const
{
    // Returns null for a page with no zoom view, such as page −1 or one past the last.
    const int tag = multiType_ ? int(100 + page) : int(20000 + page);
    for (const auto& zoom : zoomViews_) {
        if (zoom->tag() == tag) {
            return zoom;
        }
    }
    return nullptr;
}

std::shared_ptr<ui::ImageView> TvShowImageView::imageViewOfPage(int64_t page) const
{
    auto zoom = zoomScrollView(page);
    if (!zoom) {
        return nullptr;
    }
    for (const auto& sub : zoom->subviews()) {
        if (auto iv = std::dynamic_pointer_cast<ui::ImageView>(sub)) {
            return iv;
        }
    }
    return nullptr;
}

ui::Rect TvShowImageView::zoomRectForScale(double scale, ui::Point center, const ui::ScrollView& scrollView)
{
    // Example: a 375 × 667 zoom view at scale 2 around the point (200, 300) gives a 187.5 × 333.5
    // rect with its origin at (106.25, 133.25).
    const double w = scrollView.frame().width() / scale;
    const double h = scrollView.frame().height() / scale;
    return ui::Rect(center.x - w / 2, center.y - h / 2, w, h);
}

void TvShowImageView::changeBig(ui::GestureRecognizer& tap)
{
    auto zoom = zoomScrollView(page_);
    if (!zoom) {
        return;
    }
    const ui::Point location = tap.locationInView(this);
    // `doubleClick_` alternates, so odd double taps zoom in and even ones zoom back to the zoom
    // view's frame.
    if (doubleClick_) {
        zoom->zoomToRect(zoomRectForScale(kDoubleTapScale, location, *zoom), true);
    } else {
        zoom->zoomToRect(zoom->frame(), true);
    }
    doubleClick_ = !doubleClick_;
}

std::shared_ptr<ui::View> TvShowImageView::viewForZoomingInScrollView(ui::ScrollView& scrollView)
{
    // The paging view never zooms. Each zoom view zooms the image view tagged 900 above itself;
    // for example, 102 zooms 1002.
    if (multiType_) {
        if (&scrollView == scrollView_.get()) {
            return nullptr;
        }
        return scrollView.viewWithTagShared(scrollView.tag() + 900);
    }
    // With `page_` at 0 this is tag 20001, the single picture's image view.
    return scrollView.viewWithTagShared(int(20001 + page_));
}

void TvShowImageView::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    if (!scrollView_) {
        return;
    }
    // The page index comes from the offset: 750 / 375 = 2. Both neighbours are reset to scale 1,
    // so a page scrolled back into view starts unzoomed; a missing neighbour is skipped.
    page_ = int64_t(scrollView_->contentOffset().x / width());
    for (int64_t neighbour : {page_ + 1, page_ - 1}) {
        if (auto zoom = zoomScrollView(neighbour); zoom && zoom->zoomScale() != 1.0) {
            zoom->setZoomScale(1.0);
        }
    }
}

void TvShowImageView::imglongTapClick(ui::GestureRecognizer& press)
{
    // The recognizer reports several states during one press; only `Began` opens the sheet, so it
    // opens once per press.
    if (press.state() != ui::GestureState::Began) {
        return;
    }
    // The pressed image view is captured, so the picture saved is the one that was pressed.
    auto pressed = press.view() ? std::dynamic_pointer_cast<ui::ImageView>(press.view()->sharedView()) : nullptr;
    auto windows = ui::Window::windows();
    ui::ViewController* root = nullptr;
    // Searches windows from last to first for one with a root controller. With no root controller,
    // no sheet appears.
    for (auto it = windows.rbegin(); it != windows.rend() && !root; ++it) {
        root = (*it)->rootViewController();
    }
    if (!root) {
        return;
    }
    std::weak_ptr<TvShowImageView> weak = std::static_pointer_cast<TvShowImageView>(sharedView());
    auto sheet = ui::AlertController::create("保存图片？", "", ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default, [weak, pressed](ui::AlertAction&) {
        if (auto self = weak.lock()) {
            self->saveImage(pressed);
        }
    }));
    sheet->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
    // Present from the front-most screen of that root.
    while (root->presentedViewController()) {
        root = root->presentedViewController();
    }
    root->presentViewController(sheet, true);
}

void TvShowImageView::saveImage(const std::shared_ptr<ui::ImageView>& imageView)
{
    std::weak_ptr<TvShowImageView> weak = std::static_pointer_cast<TvShowImageView>(sharedView());
    // The progress indicator needs an owning controller. The result hint below is shown either
    // way.
    if (auto* owner = view_utils::ViewController(*this)) {
        showHudInView(*owner, *this, "正在保存...");
    }
    // With no image view the writer gets a null picture, and the default writer reports its
    // no-picture error.
    albumWriter()(imageView ? imageView->image() : nullptr, [weak](std::optional<std::string> error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (auto* owner = view_utils::ViewController(*self)) {
            hideHud(*owner);
        }
        // Shows the writer's error text, or the success message when there is no error.
        showHint(error ? *error : std::string("保存成功"));
    });
}
