/*
 * Holds what both reply photo views share: photos from the album and from the camera in two lists,
 * the merged chosen list, the pickers and the preview. A choice on the source sheet opens a
 * picker, whose delegate callbacks add photos to the matching list and call the view's
 * updateImage. The preview's remaining photos come back through applyRemainingPhotos, which
 * filters both lists. Callbacks that may outlive the view reach it through weak copies of
 * collectionSelf.
 */
#include "circles/compose/PostPhotoCollection.h"

#include <algorithm>

#include "circles/compose/ImageDetailViewController.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"

namespace photo_order {

PostPhotoList mergedPhotos(const PostPhotoList& album, const PostPhotoList& camera, uint64_t photoSourceType)
{
    // The source used last goes at the end: after a library pick, album [a1, a2] and camera [c1]
    // merge as [c1, a1, a2]; otherwise album photos come first.
    const PostPhotoList& first = photoSourceType == kPhotoSourceLibrary ? camera : album;
    const PostPhotoList& second = photoSourceType == kPhotoSourceLibrary ? album : camera;
    PostPhotoList merged(first);
    merged.insert(merged.end(), second.begin(), second.end());
    return merged;
}

void deleteItemInArray(PostPhotoList& source, const PostPhotoList& remaining)
{
    // An empty remainder clears the list at once.
    if (remaining.empty()) {
        source.clear();
        return;
    }
    // Photos are matched by pointer, so only the very objects the preview handed back are kept.
    std::erase_if(source, [&remaining](const PostPhotoPtr& photo) {
        return std::find(remaining.begin(), remaining.end(), photo) == remaining.end();
    });
}

int remainingAllowance(int64_t most, size_t chosen)
{
    // What the library picker may still add, never negative: most 3 with 1 chosen gives 2, with 4
    // chosen gives 0.
    return int(std::max<int64_t>(0, most - int64_t(chosen)));
}

}  // namespace photo_order

void PostPhotoCollection::refillChosenList()
{
    array_img = photo_order::mergedPhotos(array_photoFromAlbum, array_photoFromCamera, photoSourceType);
}

void PostPhotoCollection::applyRemainingPhotos(const PostPhotoList& remaining)
{
    photo_order::deleteItemInArray(array_photoFromAlbum, remaining);
    photo_order::deleteItemInArray(array_photoFromCamera, remaining);
    // array_img is emptied here; updateImage in both reply views refills it from the filtered
    // lists.
    array_img.clear();
    updateImage();
}

void PostPhotoCollection::makeImagePicker()
{
    // The camera picker is made once and reused each time the camera opens; its delegate is held
    // weakly.
    if (!imagePicker) {
        imagePicker = std::make_shared<ui::ImagePickerController>();
        imagePicker->setPickerDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(collectionSelf()));
    }
}

void PostPhotoCollection::showPhotoSourceSheet(int64_t mostImgsCount)
{
    ui::ViewController* screen = owningScreen();
    if (!screen) {
        return;
    }
    std::weak_ptr<PostPhotoCollection> weak = collectionSelf();
    auto sheet = ui::AlertController::create("选择照片", "", ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::create("从相册选取", ui::AlertActionStyle::Default,
                                             [weak, mostImgsCount](ui::AlertAction&) {
                                                 if (auto self = weak.lock()) {
                                                     self->openPhotoLibrary(mostImgsCount);
                                                 }
                                             }));
    sheet->addAction(ui::AlertAction::create("拍照", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
        if (auto self = weak.lock()) {
            self->openCamera();
        }
    }));
    sheet->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
    screen->presentViewController(sheet, true);
}

void PostPhotoCollection::openPhotoLibrary(int64_t mostImgsCount)
{
    // Recording the source makes the next merge put album photos last.
    photoSourceType = kPhotoSourceLibrary;
    ui::ViewController* screen = owningScreen();
    if (!screen) {
        return;
    }
    auto picker = std::make_shared<ui::MultiPhotoPicker>();
    // The cap counts the chosen list as it stood at the last updateImage.
    picker->maximumNumberOfSelection = photo_order::remainingAllowance(mostImgsCount, array_img.size());
    picker->assetsFilter = ui::AssetsFilter::AllPhotos;
    picker->showEmptyGroups = false;
    picker->setPickerDelegate(std::weak_ptr<ui::MultiPhotoPickerDelegate>(collectionSelf()));
    screen->presentViewController(picker, true);
}

void PostPhotoCollection::openCamera()
{
    ui::ViewController* screen = owningScreen();
    if (!screen) {
        return;
    }
    // A device without a camera says so instead of opening an empty picker.
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        showHint("当前设备不支持拍照");
        return;
    }
    photoSourceType = kPhotoSourceCamera;
    makeImagePicker();
    imagePicker->setSourceType(ui::ImagePickerSourceType::Camera);
    imagePicker->setAllowsEditing(false);
    screen->presentViewController(imagePicker, true);
}

void PostPhotoCollection::assetPickerController(ui::MultiPhotoPicker&, const std::vector<ui::PhotoAssetPtr>& assets)
{
    // Full-screen images are made off the main thread; the photos join on the main queue.
    std::weak_ptr<PostPhotoCollection> weak = collectionSelf();
    ui::MultiPhotoPicker::fullScreenImages(assets, [weak](std::vector<platform::ImagePtr> images) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        for (auto& image : images) {
            // Assets whose image could not be made are skipped.
            if (!image) {
                continue;
            }
            auto photo = std::make_shared<PostPhoto>();
            photo->image_thum = image;
            // One full-screen image serves as both the thumbnail and the preview image.
            photo->image_ratioThum = image;
            self->array_photoFromAlbum.push_back(std::move(photo));
        }
        // A single updateImage after every photo from the pick is added.
        self->updateImage();
    });
}

void PostPhotoCollection::addImage(const platform::ImagePtr& image)
{
    if (!image) {
        return;
    }
    auto photo = std::make_shared<PostPhoto>();
    // This adds to the camera list only and does not refresh the strip; the caller runs
    // updateImage.
    photo->isSelected = marksCameraPhotosSelected();
    photo->image_thum = image;
    photo->image_ratioThum = image;
    array_photoFromCamera.push_back(std::move(photo));
}

void PostPhotoCollection::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                     const ui::ImagePickerMedia& media)
{
    // Keeps the collection alive until the picker is dismissed.
    auto keep = collectionSelf();
    addImage(media.originalImage);
    updateImage();
    picker.dismissViewController(true);
}

void PostPhotoCollection::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

void PostPhotoCollection::openPreview(size_t index)
{
    ui::ViewController* screen = owningScreen();
    // The preview is pushed, so without a navigation controller nothing opens.
    ui::NavigationController* nav = screen ? screen->navigationController() : nullptr;
    if (!nav) {
        return;
    }
    auto preview = std::make_shared<ImageDetailViewController>();
    preview->setArray_photos(array_choosedPhotos);
    preview->setIndex(int64_t(index));
    std::weak_ptr<PostPhotoCollection> weak = collectionSelf();
    // The block holds the collection weakly; if the view is gone, the photos handed back are
    // dropped.
    preview->setDeletePhotoBlock([weak](const PostPhotoList& remaining) {
        if (auto self = weak.lock()) {
            self->applyRemainingPhotos(remaining);
        }
    });
    nav->pushViewController(preview, true);
}
