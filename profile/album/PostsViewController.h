#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circles/records/PostPhoto.h"
#include "foundation/alerts/FMActionSheet.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

// The measures of the publisher's photo grid, laid out in proportion to a
// 720 x 1280 design on a screen of W by H points.
namespace posts_grid {

constexpr size_t kMostPhotos = 9;

// The side of a photo view: (W - 90W/720) / 4.
double cellSide(double W);
// The frame of photo view `i` (from 0): four in the first row, four in the
// second and one in the third, 15W/720 apart.
ui::Rect photoFrame(size_t i, double W, double H);
// The add button's frame before the first rebuild.
ui::Rect initialAddFrame(double W, double H);

struct Layout {
    ui::Rect addFrame;
    bool addHidden = false;
    double areaHeight = 0;   // the photo area
    double stripHeight = 0;  // the photo strip
};
// The add button and the two heights with `n` photos held.
Layout layoutFor(size_t n, double W, double H);

}  // namespace posts_grid

namespace posts_text {

constexpr const char* kPlaceholder = "输入内容...";
constexpr size_t kLimit = 200;

// The text counts whole characters (limitTyping), up to 200.
// The counter for a text of `count` characters: "%ld/200", "200/200" above the limit.
std::string counterText(size_t count);

}  // namespace posts_text

// The publisher of a post to the own album: a text of at most 200 characters
// and one to nine photos from the camera or the photo library, previewed
// (and deleted) full-screen. Publishing uploads the photos ("img/uploads"),
// then sends the post ("friend/album/add") with the stored addresses; after
// an accepted post `block` gets YES one second later and the screen pops.
class PostsViewController : public ui::ViewController,
                            public ui::TextViewDelegate,
                            public ui::ImagePickerControllerDelegate,
                            public ui::MultiPhotoPickerDelegate,
                            public FMActionSheetDelegate {
public:
    using PhotoList = std::vector<PostPhotoPtr>;

    PostsViewController() = default;
    ~PostsViewController() override;

    std::string className() const override { return "PostsViewController"; }

    std::shared_ptr<ui::TextView> textView_content;
    std::shared_ptr<ui::Label> label_num;
    std::shared_ptr<ui::View> view_bottom_bg;
    std::shared_ptr<ui::View> view_top_bg;
    std::shared_ptr<ui::ScrollView> scv_imvs;
    // The photo views in grid order, then the add button (always last).
    std::vector<std::shared_ptr<ui::ImageView>> array_imvs;
    // Every photo held, in the order added (the grid's and the upload's order);
    // the two source lists below hold the same photos by where they came from.
    PhotoList array_img;
    std::shared_ptr<ui::ImagePickerController> imagePicker;
    // The same list as `array_img`.
    PhotoList& array_choosedPhotos = array_img;
    PhotoList array_photoFromAlbum;
    PhotoList array_photoFromCamera;
    // 0 until the photo sheet was used; 4 after its library row, 2 after its camera row.
    uint64_t photoSourceType = 0;
    std::function<void(bool)> block;

    // Views that are not properties of their own.
    std::shared_ptr<ui::BarButtonItem> postItem;
    std::shared_ptr<ui::View> line;
    std::shared_ptr<ui::Label> label_limit;

    void setBlock(std::function<void(bool)> callback) { block = std::move(callback); }

    void viewDidLoad() override;

    // Publishing.
    void post();
    void postMineActivity(const std::string& imgs);
    void backToBeforeVc();
    // Photos.
    void addImage(const platform::ImagePtr& image);
    void updateImage();
    void clickOnImageView(const ui::View& imageView);
    // Removes from `array` every photo (the same object) that `notInArray` lacks;
    // an empty `notInArray` empties it.
    static void deleteItemInArray(PhotoList& array, const PhotoList& notInArray);
    void addMorePhotos();

    // Photos of a library pick still being made (they count against the nine).
    size_t photosInFlight() const { return photosInFlight_; }
    // The photo sheet while it is shown.
    const std::shared_ptr<FMActionSheet>& photoSheet() const { return sheet_; }

    // Photo sheet.
    void actionSheetClickedButtonAtIndex(FMActionSheet& sheet, int index) override;
    std::optional<platform::Font> buttonTextFontAtIndex(FMActionSheet& sheet, int index) override;
    std::optional<platform::Color> buttonTextColorAtIndex(FMActionSheet& sheet, int index) override;
    std::optional<platform::Color> buttonBackgroundColorAtIndex(FMActionSheet& sheet, int index) override;

    // Pickers.
    void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                    const ui::ImagePickerMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void assetPickerController(ui::MultiPhotoPicker& picker, const std::vector<ui::PhotoAssetPtr>& assets) override;

    // Text.
    void textViewDidBeginEditing(ui::TextView& view) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool textViewShouldEndEditing(ui::TextView& view) override;

private:
    std::shared_ptr<PostsViewController> self();
    void buildTextArea();
    void buildPhotoArea();
    void openPhotoLibrary();
    void openCamera();
    // The upload ended without a post: indicator down, button back, the hint.
    void uploadEnded(const std::string& hint);
    void showSelectImageSize();
    // The photos of a library pick, made off the main thread, join here.
    void libraryPhotosMade(const std::vector<platform::ImagePtr>& images);

    std::shared_ptr<FMActionSheet> sheet_;
    platform::ObserverToken sizeObserver_;
    size_t photosInFlight_ = 0;
    // True only while this screen's own upload starts (the refusal is posted then).
    bool startingUpload_ = false;
};
