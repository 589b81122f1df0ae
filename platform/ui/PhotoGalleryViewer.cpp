/*
 * Shows a data source's photos one at a time, loading URL photos through the remote image loader
 * when they are first shown. GalleryPhoto holds either an in-memory image or a URL, together with
 * its load task and a failure flag. PhotoGalleryViewer keeps only the current index and the photo
 * count, and asks the data source for the photo each time it shows one. viewDidLoad builds the
 * image view, swipes, bar buttons and optional arrows, then calls reloadData. Every paging path
 * ends in showCurrentPhoto, which updates the title, arrows and image, and starts a load whose
 * result is applied only if the same index is still shown.
 */
#include "platform/ui/PhotoGalleryViewer.h"

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// ---------------------------------------------------------------------------
// GalleryPhoto

std::shared_ptr<GalleryPhoto> GalleryPhoto::photoWithImage(platform::ImagePtr image)
{
    auto photo = std::make_shared<GalleryPhoto>();
    photo->image_ = std::move(image);
    return photo;
}

std::shared_ptr<GalleryPhoto> GalleryPhoto::photoWithURL(const std::string& url)
{
    auto photo = std::make_shared<GalleryPhoto>();
    photo->url_ = url;
    return photo;
}

// Runs done at once when there is nothing to load: the picture is already known, an earlier load
// failed (so a failed URL is not retried), or the photo has no URL.
void GalleryPhoto::loadUnderlyingImage(std::function<void()> done)
{
    if (image_ || failed_ || url_.empty()) {
        if (done) {
            done();
        }
        return;
    }
    // The completion holds the photo only weakly, so a pending load does not keep it alive; done
    // still runs when the photo is gone.
    std::weak_ptr<GalleryPhoto> weak = weak_from_this();
    task_ = platform::RemoteImageLoader::shared().load(
        url_, [weak, done](const platform::ImagePtr& image, const std::optional<platform::ImageLoadError>&,
                           platform::ImageCacheType, const std::string&) {
            if (auto self = weak.lock()) {
                self->image_ = image;
                // A null image marks the photo as failed, and later calls of this method stop at
                // the early return.
                self->failed_ = !image;
                self->task_.reset();
            }
            if (done) {
                done();
            }
        });
}

// ---------------------------------------------------------------------------
// PhotoGalleryViewer

PhotoGalleryViewer::PhotoGalleryViewer(std::weak_ptr<PhotoGalleryViewerDataSource> dataSource)
    : dataSource_(std::move(dataSource))
{
}

void PhotoGalleryViewer::viewDidLoad()
{
    auto& root = *view();
    root.setBackgroundColor(Color::rgb(0, 0, 0));
    if (wantsFullScreenLayout) {
        setEdgesForExtendedLayout(RectEdgeAll);
    }
    photoView_ = std::make_shared<ImageView>(root.bounds());
    photoView_->setContentMode(zoomPhotosToFill ? platform::ContentMode::AspectFill : platform::ContentMode::AspectFit);
    photoView_->setUserInteractionEnabled(true);
    photoView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root.addSubview(photoView_);

    // Every handler captures the controller weakly, so the gestures and buttons owned by its view
    // hold no cycle back to it; self() turns it back into a PhotoGalleryViewer, or null once it is
    // gone.
    std::weak_ptr<ViewController> weakSelf = sharedController();
    auto self = [weakSelf]() { return std::static_pointer_cast<PhotoGalleryViewer>(weakSelf.lock()); };
    auto toNext = std::make_shared<SwipeGestureRecognizer>([self](GestureRecognizer&) {
        if (auto gallery = self()) {
            gallery->showNextPhoto();
        }
    });
    // A swipe to the left brings the next photo, and a swipe to the right the previous one.
    toNext->setDirection(SwipeLeft);
    root.addGestureRecognizer(toNext);
    auto toPrevious = std::make_shared<SwipeGestureRecognizer>([self](GestureRecognizer&) {
        if (auto gallery = self()) {
            gallery->showPreviousPhoto();
        }
    });
    toPrevious->setDirection(SwipeRight);
    root.addGestureRecognizer(toPrevious);

    navigationItem().setLeftBarButtonItem(BarButtonItem::withTitle("完成", [weakSelf](BarButtonItem&) {
        if (auto gallery = weakSelf.lock()) {
            gallery->dismissViewController(true);
        }
    }));
    if (displayActionButton) {
        navigationItem().setRightBarButtonItem(BarButtonItem::systemItem(BarButtonSystemItem::Action, [self](BarButtonItem&) {
            // Nothing happens without an actionHandler; currentPhoto may hand it null when the
            // source is gone or the gallery is empty.
            if (auto gallery = self(); gallery && gallery->actionHandler) {
                gallery->actionHandler(gallery->currentPhoto());
            }
        }));
    }
    if (displayNavArrows) {
        const Rect bounds = root.bounds();
        // Both 60×44 buttons sit on the bottom edge, one in each corner; their autoresizing masks
        // keep them pinned there when the view resizes.
        previousButton_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, bounds.size.height - 44, 60, 44));
        previousButton_->setTitle("‹");
        previousButton_->addAction(ControlEventTouchUpInside, [self](Control&) {
            if (auto gallery = self()) {
                gallery->showPreviousPhoto();
            }
        });
        nextButton_ =
            std::make_shared<Button>(ButtonType::Custom, Rect(bounds.size.width - 60, bounds.size.height - 44, 60, 44));
        nextButton_->setTitle("›");
        nextButton_->addAction(ControlEventTouchUpInside, [self](Control&) {
            if (auto gallery = self()) {
                gallery->showNextPhoto();
            }
        });
        previousButton_->setAutoresizingMask(FlexibleTopMargin | FlexibleRightMargin);
        nextButton_->setAutoresizingMask(FlexibleTopMargin | FlexibleLeftMargin);
        root.addSubview(previousButton_);
        root.addSubview(nextButton_);
    }
    // Reads the count from the data source and shows the current photo, now that photoView_
    // exists.
    reloadData();
}

void PhotoGalleryViewer::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    showCurrentPhoto();
}

void PhotoGalleryViewer::setCurrentPhotoIndex(size_t index)
{
    currentIndex_ = index;
    if (isViewLoaded()) {
        showCurrentPhoto();
    }
}

void PhotoGalleryViewer::reloadData()
{
    auto source = dataSource_.lock();
    // Without a data source the gallery counts as empty. When the list shrank, the index moves to
    // the last photo: index 7 with 5 photos becomes 4. An empty list leaves the index unchanged.
    photoCount_ = source ? source->numberOfPhotosInPhotoGallery(*this) : 0;
    if (photoCount_ > 0 && currentIndex_ >= photoCount_) {
        currentIndex_ = photoCount_ - 1;
    }
    if (isViewLoaded()) {
        showCurrentPhoto();
    }
}

void PhotoGalleryViewer::showNextPhoto()
{
    // Stops at the last photo without wrapping: with 5 photos, index 4 stays 4.
    if (currentIndex_ + 1 < photoCount_) {
        ++currentIndex_;
        showCurrentPhoto();
    }
}

void PhotoGalleryViewer::showPreviousPhoto()
{
    // Stops at the first photo; the second test also refuses to step when the index lies past the
    // end, as it may in an empty gallery.
    if (currentIndex_ > 0 && currentIndex_ - 1 < photoCount_) {
        --currentIndex_;
        showCurrentPhoto();
    }
}

GalleryPhotoPtr PhotoGalleryViewer::currentPhoto()
{
    auto source = dataSource_.lock();
    if (!source || currentIndex_ >= photoCount_) {
        return nullptr;
    }
    return source->photoGallery(*this, currentIndex_);
}

void PhotoGalleryViewer::showCurrentPhoto()
{
    // The title counts from one: index 1 of 5 photos reads "2 / 5". An empty gallery gets an empty
    // title.
    setTitle(photoCount_ > 0 ? std::to_string(currentIndex_ + 1) + " / " + std::to_string(photoCount_) : "");
    // The two arrows are created together, so if one is set, both are.
    if (previousButton_) {
        previousButton_->setEnabled(currentIndex_ > 0);
        nextButton_->setEnabled(currentIndex_ + 1 < photoCount_);
    }
    // Before the view loads there is no image view, so only the title and arrows are updated.
    if (!photoView_) {
        return;
    }
    auto photo = currentPhoto();
    // A URL photo that has not loaded yet shows as no image until its load ends, rather than
    // leaving the previous photo on screen.
    photoView_->setImage(photo ? photo->underlyingImage() : nullptr);
    if (!photo || photo->underlyingImage()) {
        return;
    }
    std::weak_ptr<ViewController> weakSelf = sharedController();
    // Remembered so that a load finishing after the user paged on does not replace the photo now
    // shown.
    const size_t shownIndex = currentIndex_;
    std::weak_ptr<GalleryPhoto> weakPhoto = photo;
    photo->loadUnderlyingImage([weakSelf, weakPhoto, shownIndex] {
        auto gallery = std::static_pointer_cast<PhotoGalleryViewer>(weakSelf.lock());
        auto loaded = weakPhoto.lock();
        if (gallery && loaded && gallery->currentIndex_ == shownIndex && gallery->photoView_) {
            gallery->photoView_->setImage(loaded->underlyingImage());
        }
    });
}

}  // namespace ui
