#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

// The full-screen picture viewer: one picture, or a paging list of pictures
// and picture URLs, each zoomable between 1x and 4x by pinching and by double
// taps. A single tap runs the caller's closing callback (the caller removes
// the viewer); a long press offers to save the picture to the photo album.
class TvShowImageView : public ui::View, public ui::ScrollViewDelegate {
public:
    using Item = std::variant<platform::ImagePtr, std::string>;
    // Writes a picture to the photo album; answers an error text or nothing.
    using AlbumWriter =
        std::function<void(const platform::ImagePtr& image, std::function<void(std::optional<std::string>)> done)>;

    static constexpr double kShowDuration = 0.4;
    static constexpr double kDoubleTapScale = 3.0;
    // Thumbnails are tagged 9999 + their index.
    static constexpr int64_t kThumbnailTagBase = 9999;

    // The single viewer.
    TvShowImageView(ui::Rect frame, platform::ImagePtr image);
    // The list viewer, first showing the item of the tapped thumbnail.
    TvShowImageView(ui::Rect frame, int64_t clickTag, std::vector<Item> items);
    static std::shared_ptr<TvShowImageView> create(ui::Rect frame, platform::ImagePtr image);
    static std::shared_ptr<TvShowImageView> create(ui::Rect frame, int64_t clickTag, std::vector<Item> items);

    std::string className() const override { return "TvShowImageView"; }

    void show(ui::View& parent, std::function<void()> didFinish);
    // The viewer full screen: a black backdrop of `frame` added to `host`,
    // the viewer shown on it. A single tap shows the status bar again, fades
    // viewer and backdrop out over 0.3 s and removes them.
    static std::shared_ptr<TvShowImageView> showOnBackdrop(ui::View& host, ui::Rect frame, platform::ImagePtr image);
    static std::shared_ptr<TvShowImageView> showOnBackdrop(ui::View& host, ui::Rect frame, int64_t clickTag,
                                                           std::vector<Item> items);
    const std::function<void()>& removeImg() const { return removeImg_; }
    void setRemoveImg(std::function<void()> callback) { removeImg_ = std::move(callback); }

    int64_t page() const { return page_; }
    bool doubleClick() const { return doubleClick_; }
    bool isMultiType() const { return multiType_; }
    const std::shared_ptr<ui::ScrollView>& pagingScrollView() const { return scrollView_; }
    // The zoom scroll view of a page (null when there is none).
    std::shared_ptr<ui::ScrollView> zoomScrollView(int64_t page) const;
    std::shared_ptr<ui::ImageView> imageViewOfPage(int64_t page) const;

    void disappear();
    void changeBig(ui::GestureRecognizer& tap);
    void imglongTapClick(ui::GestureRecognizer& press);
    static ui::Rect zoomRectForScale(double scale, ui::Point center, const ui::ScrollView& scrollView);

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // The album the save offer writes to (by default PNG files under Documents/PhotoAlbum).
    static void setAlbumWriter(AlbumWriter writer);

private:
    void commonSetUp(ui::Rect frame);
    static std::shared_ptr<ui::View> addBackdrop(ui::View& host, ui::Rect frame);
    void closeWithBackdrop(const std::shared_ptr<ui::View>& backdrop);
    void installGestures();
    void configScrollViewWith(int64_t clickTag, const std::vector<Item>& items);
    std::shared_ptr<ui::ImageView> makeImageView(int tag);
    void saveImage(const std::shared_ptr<ui::ImageView>& imageView);

    ui::Rect selfFrame_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<std::shared_ptr<ui::ScrollView>> zoomViews_;
    int64_t page_ = 0;
    bool doubleClick_ = true;
    bool multiType_ = false;
    std::function<void()> removeImg_;
    bool needsGestures_ = true;
};
