#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace ui {

// One photo of the gallery: a picture held in memory, or one loaded from an
// address through the remote image loader when it is first shown.
class GalleryPhoto : public std::enable_shared_from_this<GalleryPhoto> {
public:
    static std::shared_ptr<GalleryPhoto> photoWithImage(platform::ImagePtr image);
    static std::shared_ptr<GalleryPhoto> photoWithURL(const std::string& url);

    // The picture, once known (null while a URL photo has not loaded or failed).
    platform::ImagePtr underlyingImage() const { return image_; }
    const std::string& url() const { return url_; }
    bool loadFailed() const { return failed_; }
    // Loads the picture of a URL photo; `done` runs on the main run loop (at
    // once when the picture is known or the load has failed before).
    void loadUnderlyingImage(std::function<void()> done);

private:
    platform::ImagePtr image_;
    std::string url_;
    bool failed_ = false;
    platform::RemoteImageTaskPtr task_;
};

using GalleryPhotoPtr = std::shared_ptr<GalleryPhoto>;

class PhotoGalleryViewer;

class PhotoGalleryViewerDataSource {
public:
    virtual ~PhotoGalleryViewerDataSource() = default;
    virtual size_t numberOfPhotosInPhotoGallery(PhotoGalleryViewer& gallery) = 0;
    // Null when there is no photo at the index.
    virtual GalleryPhotoPtr photoGallery(PhotoGalleryViewer& gallery, size_t photoAtIndex) = 0;
};

// The full-screen photo gallery: one photo at a time on black, the position
// ("2 / 5") as the title, paging by a swipe left or right (and by the arrow
// buttons when shown), "完成" to dismiss, and an action button. Photos come
// from the data source, asked again by reloadData().
class PhotoGalleryViewer : public ViewController {
public:
    explicit PhotoGalleryViewer(std::weak_ptr<PhotoGalleryViewerDataSource> dataSource);
    std::string className() const override { return "PhotoGalleryViewer"; }

    // Display options (set before the view loads).
    bool displayActionButton = true;
    bool displayNavArrows = false;
    bool displaySelectionButtons = false;
    bool alwaysShowControls = false;
    bool wantsFullScreenLayout = true;
    bool zoomPhotosToFill = true;
    bool enableGrid = true;
    bool startOnGrid = false;

    // Runs when the action button is tapped, with the photo shown.
    std::function<void(const GalleryPhotoPtr& photo)> actionHandler;

    void setCurrentPhotoIndex(size_t index);
    size_t currentIndex() const { return currentIndex_; }
    size_t photoCount() const { return photoCount_; }
    // Asks the data source again and shows the current photo (the last one
    // when the list became shorter).
    void reloadData();
    void showNextPhoto();
    void showPreviousPhoto();
    GalleryPhotoPtr currentPhoto();

    const std::shared_ptr<ImageView>& photoView() const { return photoView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void showCurrentPhoto();

    std::weak_ptr<PhotoGalleryViewerDataSource> dataSource_;
    size_t currentIndex_ = 0;
    size_t photoCount_ = 0;
    std::shared_ptr<ImageView> photoView_;
    std::shared_ptr<Button> previousButton_;
    std::shared_ptr<Button> nextButton_;
};

}  // namespace ui
