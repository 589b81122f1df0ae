#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/PostPhoto.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The full-screen preview of photos picked for a post and not yet sent: one
// photo per page, a delete button, and on every disappearance the photos left
// handed back to the opener through `deletePhotoBlock`. The opener's list is
// never changed.
class ImageDetailViewController : public ui::ViewController,
                                  public ui::ScrollViewDelegate,
                                  public routes::ImageDetailViewController {
public:
    using PhotoList = std::vector<std::shared_ptr<PostPhoto>>;

    std::string className() const override { return "ImageDetailViewController"; }

    PhotoList array_photos;
    int64_t index = 0;
    std::function<void(const PhotoList&)> deletePhotoBlock;

    std::shared_ptr<ui::ScrollView> scv_photos;
    std::vector<std::shared_ptr<ui::ImageView>> array_imvs;
    // The page on screen; -1 once every photo was deleted.
    int64_t showIndex = 0;
    PhotoList array_photosShow;

    void setArray_photos(const PhotoList& photos) override { array_photos = photos; }
    void setIndex(int64_t value) override { index = value; }
    void setDeletePhotoBlock(std::function<void(const PhotoList&)> block) override
    {
        deletePhotoBlock = std::move(block);
    }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void updateImages();
    void deletePhoto();
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    double pageHeight();
    void showTitle(int64_t page, size_t count);
};
