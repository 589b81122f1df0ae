#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"

namespace ui {

class MultiPhotoPicker;

// A picture of the photo library.
struct PhotoAsset {
    size_t index = 0;  // place in the library
    platform::ImagePtr image;
    // The photo's file (PNG or JPEG) when the library keeps it encoded: the
    // full-screen image is decoded from it, and `image` may stay unset.
    std::string path;
    // A video of the library, with its length in seconds (0 for a photo).
    bool isVideo = false;
    double duration = 0;
    // The picture scaled to fit the screen (never enlarged); made on demand,
    // decoding the file when there is one. Null for a file that does not
    // decode. Slow for a large photo: call it off the main thread.
    platform::ImagePtr fullScreenImage() const;
};
using PhotoAssetPtr = std::shared_ptr<const PhotoAsset>;

enum class AssetsFilter { AllPhotos, AllVideos, AllAssets };

class MultiPhotoPickerDelegate {
public:
    virtual ~MultiPhotoPickerDelegate() = default;
    // The picked assets in the order they were picked (`didFinishPickingAssets`).
    virtual void assetPickerController(MultiPhotoPicker& picker, const std::vector<PhotoAssetPtr>& assets) {}
    virtual void assetPickerControllerDidCancel(MultiPhotoPicker& picker) {}
    // A pick past the maximum was refused.
    virtual void assetPickerControllerDidMaximum(MultiPhotoPicker& picker) {}
};

// Picks several pictures of the photo library (the image-picker
// environment's library pictures) in its own navigation container: a grid
// of thumbnails that are picked and unpicked by a tap, numbered in pick
// order, "取消" and "完成". A pick past the maximum is refused with the hint
// "最多只能选择%d张照片". Done reports the picked assets in pick order and
// closes the picker; cancel reports nothing picked and closes it.
class MultiPhotoPicker : public NavigationController {
public:
    MultiPhotoPicker();
    ~MultiPhotoPicker() override;

    std::string className() const override { return "MultiPhotoPicker"; }

    int maximumNumberOfSelection = 10;
    AssetsFilter assetsFilter = AssetsFilter::AllPhotos;
    bool showEmptyGroups = false;
    // Whether an asset may be picked at all (every asset when unset).
    std::function<bool(const PhotoAsset&)> selectionFilter;

    void setPickerDelegate(std::weak_ptr<MultiPhotoPickerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<MultiPhotoPickerDelegate> pickerDelegate() const { return delegate_.lock(); }

    // The library as listed (read when the picker loads).
    const std::vector<PhotoAssetPtr>& assets() const { return assets_; }
    const std::vector<PhotoAssetPtr>& selectedAssets() const { return selected_; }
    // A tap on the tile of the asset at `index`: picks or unpicks it; answers
    // whether it is picked afterwards.
    bool toggleAsset(size_t index);
    // Finishing once the screen it was presented for went does nothing.
    void finishPicking();
    void cancelPicking();

    // It goes with the screen it was presented for, as if cancelled.
    bool floatsOverPresenter() const override { return true; }
    void presenterWent() override;

    // The hint shown for a refused pick.
    std::string maximumHint() const;

    // Turns assets into full-screen images on a background queue and hands
    // them to `completion` on the main queue, in the assets' order.
    static void fullScreenImages(std::vector<PhotoAssetPtr> assets,
                                 std::function<void(std::vector<platform::ImagePtr>)> completion);

    void viewDidLoad() override;

private:
    void refresh();
    void close(bool report);

    std::weak_ptr<MultiPhotoPickerDelegate> delegate_;
    std::vector<PhotoAssetPtr> assets_;
    std::vector<PhotoAssetPtr> selected_;
    bool closing_ = false;
};

using MultiPhotoPickerPtr = std::shared_ptr<MultiPhotoPicker>;

}  // namespace ui
