#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "circles/records/PostPhoto.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "platform/ui/ViewController.h"

using PostPhotoList = std::vector<PostPhotoPtr>;

// The photo source a composer used last.
constexpr uint64_t kPhotoSourceLibrary = 4;
constexpr uint64_t kPhotoSourceCamera = 2;

namespace photo_order {

// The chosen photos in strip order: the source used last comes last (after
// the library the camera photos go first; otherwise the library photos do).
PostPhotoList mergedPhotos(const PostPhotoList& album, const PostPhotoList& camera, uint64_t photoSourceType);
// Removes from `source` every photo (by identity) that is not in `remaining`;
// an empty `remaining` empties it.
void deleteItemInArray(PostPhotoList& source, const PostPhotoList& remaining);
// How many more photos the library picker may offer (never below 0).
int remainingAllowance(int64_t most, size_t chosen);

}  // namespace photo_order

// What the reply composer, its stand-alone strip and the topic composer share:
// photos collected from the photo library and the camera in two lists,
// merged into the chosen list on every change, previewed with delete.
class PostPhotoCollection : public ui::MultiPhotoPickerDelegate, public ui::ImagePickerControllerDelegate {
public:
    PostPhotoCollection() = default;
    PostPhotoCollection(const PostPhotoCollection&) = delete;
    PostPhotoCollection& operator=(const PostPhotoCollection&) = delete;
    ~PostPhotoCollection() override = default;

    // The chosen photos (the list the thumbnails show, previewed and uploaded);
    // `array_choosedPhotos` names the same list.
    PostPhotoList array_img;
    PostPhotoList& array_choosedPhotos = array_img;
    PostPhotoList array_photoFromAlbum;
    PostPhotoList array_photoFromCamera;
    // 0 none yet, kPhotoSourceLibrary or kPhotoSourceCamera (set when the picker opens).
    uint64_t photoSourceType = 0;
    // The camera picker, made once with the collection as its delegate.
    std::shared_ptr<ui::ImagePickerController> imagePicker;

    // Rebuilds the thumbnails from the chosen list.
    virtual void updateImage() = 0;
    // The preview's hand-back: drops the photos that are not in `remaining`
    // from both source lists and rebuilds.
    void applyRemainingPhotos(const PostPhotoList& remaining);

    void assetPickerController(ui::MultiPhotoPicker& picker, const std::vector<ui::PhotoAssetPtr>& assets) override;
    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

protected:
    // The screen that presents the pickers and pushes the preview.
    virtual ui::ViewController* owningScreen() const = 0;
    // This collection as a shared object (views and screens are shared).
    virtual std::shared_ptr<PostPhotoCollection> collectionSelf() = 0;
    // Whether the photos taken with the camera are marked selected.
    virtual bool marksCameraPhotosSelected() const { return false; }

    // Refills the chosen list from the source lists.
    void refillChosenList();
    void makeImagePicker();
    // The sheet "选择照片" with the library, the camera and "取消".
    void showPhotoSourceSheet(int64_t mostImgsCount);
    void openPhotoLibrary(int64_t mostImgsCount);
    void openCamera();
    // Pushes the preview of the chosen photos opened on `index`.
    void openPreview(size_t index);
    // One photo as taken (`addImage:`).
    void addImage(const platform::ImagePtr& image);
};
