#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"

namespace ui {

class Button;
class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// Media types a picker offers and reports.
inline constexpr const char* kMediaTypeImage = "public.image";
inline constexpr const char* kMediaTypeMovie = "public.movie";

// What a picker hands back: the picture as taken or chosen, and the square
// crop the user settled on when editing was allowed (else null); for a movie
// the file it was filmed into (the picture stays null).
struct ImagePickerMedia {
    std::string mediaType = kMediaTypeImage;
    platform::ImagePtr originalImage;
    platform::ImagePtr editedImage;
    std::string mediaURL;
    ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // The picker stays on screen: the delegate dismisses it.
    virtual void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                            const ImagePickerMedia& media)
    {
    }
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) {}
};

// The device's side of picking pictures: whether a camera is there, which
// sources the device offers and the picture the user will take or choose.
// Tests and the runner set it; by default there is no camera and the
// library offers one drawn landscape.
class ImagePickerEnvironment {
public:
    static ImagePickerEnvironment& shared();

    void setCameraAvailable(bool available);
    bool cameraAvailable() const;
    void setLibraryAvailable(bool available);
    bool libraryAvailable() const;
    // The picture the camera takes and the library offers (null: a drawn
    // landscape of 640 x 480 points).
    void setPicture(platform::ImagePtr picture);
    platform::ImagePtr picture() const;
    // The pictures of the photo library, oldest first, as the multi-photo
    // picker lists them (default: the offered picture and a few drawn ones;
    // none while the library is not available).
    void setLibraryPictures(std::vector<platform::ImagePtr> pictures);
    std::vector<platform::ImagePtr> libraryPictures() const;
    // The movie the camera films and the library offers: a file each capture
    // or choice is copied from (empty: a small MPEG-4 sample the environment
    // writes itself).
    void setMovie(const std::string& path);
    // The file a new capture is copied from, written on first use.
    std::string movieSource() const;
    // Writes the environment's sample movie at `path`: a second and a half of
    // a drawn landscape, 160 x 120, H.264 and AAC in an MPEG-4 file.
    static bool writeSampleMovie(const std::string& path);
    void reset();

private:
    mutable std::mutex mutex_;
    bool camera_ = false;
    bool library_ = true;
    platform::ImagePtr picture_;
    std::optional<std::vector<platform::ImagePtr>> libraryPictures_;
    std::string movie_;
};

// The system's picture picker stand-in: a screen in its own navigation
// container showing the picture the environment offers, with "取消" and
// "选取" ("拍照" for the camera). Choosing reports the picture (and its
// square crop when editing is allowed) to the delegate; cancelling reports
// the cancel. The delegate dismisses the picker. A camera picker whose media
// types hold movies also shows "录像": it starts filming, and the same button
// (then "停止") stops and reports the movie as a file of its own in the
// temporary folder; a library picker whose media types hold movies shows
// "视频", which reports the library's movie the same way.
class ImagePickerController : public NavigationController {
public:
    ImagePickerController();
    ~ImagePickerController() override;
    std::string className() const override { return "ImagePickerController"; }

    static bool isSourceTypeAvailable(ImagePickerSourceType type);

    ImagePickerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    // Pictures only by default.
    const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
    bool offersMovies() const;
    void setPickerDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ImagePickerControllerDelegate> pickerDelegate() const { return delegate_.lock(); }

    // What the two buttons do. A choice once the screen it was presented
    // for went does nothing.
    void choose();
    void cancel();

    // It goes with the screen it was presented for, as if cancelled.
    bool floatsOverPresenter() const override { return true; }
    void presenterWent() override;
    // Filming with a camera picker that offers movies: false when it cannot
    // film or already films. Stopping reports the movie; without a running
    // capture it does nothing.
    bool startVideoCapture();
    void stopVideoCapture();
    bool isCapturingVideo() const { return capturing_; }
    // Choosing the library's movie (a library picker that offers movies).
    void chooseMovie();

    // The square crop around the centre of a picture, as the editor offers it.
    static platform::ImagePtr squareCrop(const platform::ImagePtr& image);

    void viewDidLoad() override;
    // A picker shown again offers the environment's picture of that moment
    // (a camera takes a new picture every time).
    void viewWillAppear(bool animated) override;

private:
    // Copies the environment's movie to a new file of the temporary folder
    // named after `prefix` and reports it to the delegate.
    void reportMovie(const std::string& prefix);

    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    std::vector<std::string> mediaTypes_{kMediaTypeImage};
    bool capturing_ = false;
    int captures_ = 0;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    platform::ImagePtr shown_;
};

}  // namespace ui
