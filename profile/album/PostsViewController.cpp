/*
 * Screen for composing an album post: a text area with a live character counter, and a grid of up
 * to posts_grid::kMostPhotos photos from the photo library or the camera. Photos join array_img in
 * the order they arrive. updateImage lays out array_imvs, whose last view is always the add
 * button, using the measures in posts_grid. Publishing first uploads the chosen photos' images,
 * then posts the text with the string the upload returned; on success it calls block and pops the
 * screen. Callbacks hold weak references, so an answer that arrives after the screen is gone does
 * nothing.
 */
#include "profile/album/PostsViewController.h"

#include <algorithm>
#include <cstdio>

#include "foundation/input/TextLimit.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextUtil.h"
#include "platform/ui/Window.h"

namespace {

// Stored in photoSourceType when the sheet's library or camera choice is made; nothing shown here
// reads them back.
constexpr uint64_t kSourceLibrary = 4;
constexpr uint64_t kSourceCamera = 2;

// Grey shared by the placeholder text, the counter and the limit hint.
const platform::Color kGrey154 = platform::Color::rgb(154, 154, 154);

}  // namespace

// ---- Grid measures ------------------------------------------------------------------------------

namespace posts_grid {

// Side of one grid square, sized so four squares fit across with 90/720 of the width left for
// margins and gaps. With W = 720 it is (720 - 90) / 4 = 157.5.
double cellSide(double W)
{
    return (W - 90 * W / 720) / 4;
}

namespace {

// Row `row` (from 0), column `column` (from 0) of the grid, with the given size.
ui::Rect place(int row, size_t column, ui::Size size, double W, double H)
{
    // Sizes scale with a 720 × 1280 reference screen. Columns step by a square plus a 15-unit gap,
    // and rows sit at fixed tops below 0, 1 or 2 squares. With W = 720, H = 1280: row 1, column 1
    // gives x = 30 + 172.5 = 202.5, y = 157.5 + 50 = 207.5.
    const double c = cellSide(W);
    const double top[] = {30 * H / 1280, c + 50 * H / 1280, 2 * c + 70 * H / 1280};
    return {30 * W / 720 + double(column) * (c + 15 * W / 720), top[row], size.width, size.height};
}

ui::Size addSize(double W, double H)
{
    return {140 * W / 720, 140 * H / 1280};
}

}  // namespace

// Photos 0–3 fill the first row, 4–7 the second, and 8 the first place of the third row. Any
// larger index also lands there.
ui::Rect photoFrame(size_t i, double W, double H)
{
    const double c = cellSide(W);
    if (i <= 3) {
        return place(0, i, {c, c}, W, H);
    }
    if (i <= 7) {
        return place(1, i - 4, {c, c}, W, H);
    }
    return place(2, 0, {c, c}, W, H);
}

ui::Rect initialAddFrame(double W, double H)
{
    // The add button's frame before any photo is chosen.
    return {30 * W / 720, 30 * W / 720, 140 * W / 720, 140 * H / 1280};
}

// Given n photos shown, the add button takes the next free place and the areas grow one row at a
// time. On a 720 × 1280 screen (c = 157.5): n = 0 gives the add button at (30, 30) with area 262
// and strip 186. n = 3 puts it at x = 547.5 in row 0 with area 285.5 and strip 199.5. From n = 9
// on, the grid is full and the button is hidden.
Layout layoutFor(size_t n, double W, double H)
{
    const double c = cellSide(W);
    const ui::Size add = addSize(W, H);
    const double a = add.height;
    const double u = H / 1280;
    if (n == 0) {
        return {place(0, 0, add, W, H), false, 262 * u, 186 * u};
    }
    if (n <= 3) {
        return {place(0, n, add, W, H), false, c + 128 * u, c + 42 * u};
    }
    if (n == 4) {
        return {place(1, 0, add, W, H), false, c + 148 * u + a, c + 72 * u + a};
    }
    if (n <= 7) {
        return {place(1, n - 4, add, W, H), false, 2 * c + 148 * u, 2 * c + 62 * u};
    }
    if (n == 8) {
        return {place(2, 0, add, W, H), false, 3 * c + 148 * u, 3 * c + 62 * u};
    }
    return {place(2, 1, add, W, H), true, 3 * c + 148 * u + 10, 3 * c + 62 * u + 20};
}

}  // namespace posts_grid

// ---- Text rules ---------------------------------------------------------------------------------

namespace posts_text {

std::string counterText(size_t count)
{
    char text[32];
    // Counts above kLimit are shown as kLimit. For example, a count of 12 reads "12/200".
    std::snprintf(text, sizeof text, "%ld/200", long(std::min(count, kLimit)));
    return text;
}

}  // namespace posts_text

// ---- Screen -------------------------------------------------------------------------------------

PostsViewController::~PostsViewController() = default;

std::shared_ptr<PostsViewController> PostsViewController::self()
{
    // The shared pointer that owns this screen. Callbacks take weak copies of it so they do not
    // keep the screen alive.
    return std::static_pointer_cast<PostsViewController>(sharedController());
}

void PostsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(220, 224, 227));
    setTitle("发表动态");
    std::weak_ptr<PostsViewController> weak = self();
    postItem = ui::BarButtonItem::withTitle(
        "发表",
        [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) {
                screen->post();
            }
        },
        ui::BarButtonItemStyle::Plain);
    navigationItem().setRightBarButtonItem(postItem);

    // Answers a notification named "IMG_SIZE_8". showSelectImageSize acts on it only while this
    // screen is starting an upload.
    sizeObserver_ = platform::NotificationCenter::defaultCenter().observe(this, "IMG_SIZE_8", [weak](const auto&) {
        if (auto screen = weak.lock()) {
            screen->showSelectImageSize();
        }
    });

    buildTextArea();
    buildPhotoArea();

    // Created once here and reused by openCamera for each camera pick.
    imagePicker = std::make_shared<ui::ImagePickerController>();
    imagePicker->setPickerDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(self()));
}

void PostsViewController::buildTextArea()
{
    const double W = ui::Screen::width();
    const double H = ui::Screen::height();
    view_top_bg = std::make_shared<ui::View>(ui::Rect(0, 0, W, 309 * H / 1280));
    view_top_bg->setBackgroundColor(platform::Color::white());
    view()->addSubview(view_top_bg);

    // The placeholder is set as real text in grey. The text delegate clears it when editing begins
    // and puts it back when editing ends with nothing typed.
    textView_content = std::make_shared<ui::TextView>(ui::Rect(0, 8, W, 250 * H / 1280 - 8));
    textView_content->setFont(platform::Font::systemFont(15));
    textView_content->setTextColor(kGrey154);
    textView_content->setText(posts_text::kPlaceholder);
    textView_content->setDelegate(std::weak_ptr<ui::TextViewDelegate>(self()));
    view_top_bg->addSubview(textView_content);

    const double counterWidth = 170 * W / 720;
    // The counter sits under the text view against its right edge.
    label_num = std::make_shared<ui::Label>(ui::Rect(textView_content->x() + W - counterWidth,
                                                     textView_content->bottom(), counterWidth, 49 * H / 1280));
    label_num->setTextAlignment(platform::TextAlignment::Center);
    label_num->setFont(platform::Font::systemFont(15));
    label_num->setTextColor(kGrey154);
    label_num->setText("0/200");
    view_top_bg->addSubview(label_num);
}

void PostsViewController::buildPhotoArea()
{
    const double W = ui::Screen::width();
    const double H = ui::Screen::height();
    view_bottom_bg = std::make_shared<ui::View>(ui::Rect(0, view_top_bg->bottom() + 20 * H / 1280, W, 262 * H / 1280));
    view_bottom_bg->setBackgroundColor(platform::Color::white());
    view()->addSubview(view_bottom_bg);

    scv_imvs = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, W, 186 * W / 720));
    scv_imvs->setBackgroundColor(platform::Color::white());
    view_bottom_bg->addSubview(scv_imvs);

    auto add = std::make_shared<ui::ImageView>(posts_grid::initialAddFrame(W, H));
    add->setImage(platform::Image::named("status_btn_add_normal"));
    add->setUserInteractionEnabled(true);
    add->setAccessibilityLabel("添加照片");
    std::weak_ptr<PostsViewController> weak = self();
    view_utils::setTapActionWithBlock(*add, [weak] {
        if (auto screen = weak.lock()) {
            screen->addMorePhotos();
        }
    });
    // array_imvs starts with only the add button. updateImage inserts photo views before it, so
    // the button stays last.
    array_imvs = {add};
    scv_imvs->addSubview(add);

    // The line and the hint stay under the strip as it grows.
    line = std::make_shared<ui::View>(ui::Rect(30 * W / 720, scv_imvs->bottom(), 658 * W / 720, 1));
    line->setBackgroundColor(platform::Color::rgb(153, 153, 154).withAlpha(0.6));
    view_bottom_bg->addSubview(line);

    label_limit = std::make_shared<ui::Label>(
        ui::Rect(30 * W / 720, line->bottom() + 8 * H / 1280, 300 * W / 720, 60 * H / 1280));
    label_limit->setText("最多只能上传9张");
    label_limit->setFont(platform::Font::systemFont(15));
    label_limit->setTextColor(kGrey154);
    view_bottom_bg->addSubview(label_limit);
}

// ---- Photo sheet ------------------------------------------------------------------------------------

void PostsViewController::addMorePhotos()
{
    // Photos of a library pick still being made: the add button waits for them.
    if (photosInFlight_ > 0 || (sheet_ && sheet_->isShow())) {
        // This guard also stops a second sheet from opening over one that is already showing.
        return;
    }
    // Closes the keyboard before the sheet appears.
    view()->endEditing(true);
    sheet_ = FMActionSheet::create("选择图像", {"从相册选取", "拍照"}, "取消",
                                   std::weak_ptr<FMActionSheetDelegate>(self()));
    sheet_->titleFont = platform::Font::systemFont(20);
    sheet_->titleBackgroundColor = platform::Color::white();
    sheet_->titleColor = platform::Color::rgb(0, 122, 255);
    sheet_->lineColor = platform::Color::lightGray();
    sheet_->show();
}

std::optional<platform::Font> PostsViewController::buttonTextFontAtIndex(FMActionSheet&, int)
{
    return platform::Font::systemFont(17);
}

std::optional<platform::Color> PostsViewController::buttonTextColorAtIndex(FMActionSheet&, int index)
{
    // Index 2, the button after the two choices, is drawn in red; the others are black.
    return index == 2 ? platform::Color::red() : platform::Color::black();
}

std::optional<platform::Color> PostsViewController::buttonBackgroundColorAtIndex(FMActionSheet&, int)
{
    return platform::Color::white();
}

void PostsViewController::actionSheetClickedButtonAtIndex(FMActionSheet&, int index)
{
    // Holds the screen alive until the picker it opens has been presented. Any index other than 0
    // or 1 does nothing.
    auto keep = self();
    if (index == 0) {
        photoSourceType = kSourceLibrary;
        openPhotoLibrary();
    } else if (index == 1) {
        photoSourceType = kSourceCamera;
        openCamera();
    }
}

void PostsViewController::openPhotoLibrary()
{
    // Photos still being decoded count as taken, so the picker offers only the room that remains.
    // For example, with nine places, 3 held and 2 in flight, it allows 4 more.
    const size_t held = array_img.size() + photosInFlight_;
    auto picker = std::make_shared<ui::MultiPhotoPicker>();
    // Clamped so that a full grid gives 0 rather than wrapping around.
    picker->maximumNumberOfSelection = int(posts_grid::kMostPhotos - std::min(held, posts_grid::kMostPhotos));
    picker->assetsFilter = ui::AssetsFilter::AllPhotos;
    picker->showEmptyGroups = false;
    picker->setPickerDelegate(std::weak_ptr<ui::MultiPhotoPickerDelegate>(self()));
    presentViewController(picker, true);
}

void PostsViewController::openCamera()
{
    // A device without a camera: the choice is remembered, nothing opens.
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        return;
    }
    imagePicker->setSourceType(ui::ImagePickerSourceType::Camera);
    // With editing allowed, the finished pick carries an edited image, which the delegate prefers
    // over the original.
    imagePicker->setAllowsEditing(true);
    presentViewController(imagePicker, true);
}

// ---- Pickers --------------------------------------------------------------------------------------

void PostsViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                     const ui::ImagePickerMedia& media)
{
    auto keep = self();
    // Falls back to the original image when no edited one came back. A null result is then dropped
    // by addImage.
    addImage(media.editedImage ? media.editedImage : media.originalImage);
    picker.dismissViewController(true);
}

void PostsViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

void PostsViewController::addImage(const platform::ImagePtr& image)
{
    // Null images and picks beyond the grid's room are ignored. Photos still in flight count
    // against the room.
    if (!image || array_img.size() + photosInFlight_ >= posts_grid::kMostPhotos) {
        return;
    }
    auto photo = std::make_shared<PostPhoto>();
    // The same image serves as both the grid thumbnail and the image uploaded later by post().
    photo->image_thum = image;
    photo->image_ratioThum = image;
    array_photoFromCamera.push_back(photo);
    array_img.push_back(std::move(photo));
    updateImage();
}

void PostsViewController::assetPickerController(ui::MultiPhotoPicker&, const std::vector<ui::PhotoAssetPtr>& picked)
{
    // A pick takes only the room that the photos held and those still being
    // made leave of nine, whichever pick is made first.
    const size_t taken = array_photoFromAlbum.size() + array_photoFromCamera.size() + photosInFlight_;
    // Becomes 0, not a wrapped value, once nine or more places are taken. The pick is then cut to
    // its first `room` assets.
    const size_t room = taken < posts_grid::kMostPhotos ? posts_grid::kMostPhotos - taken : 0;
    const std::vector<ui::PhotoAssetPtr> assets(picked.begin(),
                                                picked.begin() + static_cast<std::ptrdiff_t>(std::min(room, picked.size())));
    if (assets.empty()) {
        return;
    }
    // Each photo's full-screen image is decoded off the main thread; the
    // photos join the library list on the main queue.
    photosInFlight_ += assets.size();
    const size_t count = assets.size();
    std::weak_ptr<PostsViewController> weak = self();
    ui::MultiPhotoPicker::fullScreenImages(assets, [weak, count](std::vector<platform::ImagePtr> images) {
        if (auto screen = weak.lock()) {
            // Clamped so the in-flight count cannot go below zero.
            screen->photosInFlight_ -= std::min(screen->photosInFlight_, count);
            screen->libraryPhotosMade(images);
        }
    });
}

void PostsViewController::libraryPhotosMade(const std::vector<platform::ImagePtr>& images)
{
    // Images that failed to decode are skipped and counted, and the user sees a single hint for
    // all of them.
    size_t unreadable = 0;
    for (const auto& image : images) {
        if (!image) {
            ++unreadable;
            continue;
        }
        // Checked for each photo, because the room may have shrunk since the pick, for example
        // through a camera photo added meanwhile.
        if (array_photoFromAlbum.size() + array_photoFromCamera.size() + photosInFlight_ >= posts_grid::kMostPhotos) {
            break;
        }
        auto photo = std::make_shared<PostPhoto>();
        photo->image_thum = image;
        photo->image_ratioThum = image;
        array_photoFromAlbum.push_back(photo);
        array_img.push_back(std::move(photo));
    }
    // Runs even when nothing was added, so the grid always matches the lists.
    updateImage();
    if (unreadable > 0) {
        showHint("有照片无法读取");
    }
}

// ---- Grid ---------------------------------------------------------------------------------------------

void PostsViewController::updateImage()
{
    const double W = ui::Screen::width();
    const double H = ui::Screen::height();
    // The photos stay in the order they were added, whichever source each came from.
    if (array_imvs.size() > posts_grid::kMostPhotos + 1) {
        return;
    }
    std::weak_ptr<PostsViewController> weak = self();
    // The grid has places for nine photos.
    const size_t shown = std::min(array_img.size(), posts_grid::kMostPhotos);
    for (size_t i = 0; i < shown; ++i) {
        // Views made earlier are reused for the first photos, and a view is created only when
        // there is none at index i yet. The last slot is the add button and is never reused for a
        // photo.
        if (i + 1 < array_imvs.size()) {
            array_imvs[i]->setImage(array_img[i]->image_thum);
            array_imvs[i]->setHidden(false);
            continue;
        }
        auto imageView = std::make_shared<ui::ImageView>(posts_grid::photoFrame(i, W, H));
        imageView->setContentMode(platform::ContentMode::AspectFill);
        imageView->setClipsToBounds(true);
        imageView->setUserInteractionEnabled(true);
        imageView->setImage(array_img[i]->image_thum);
        imageView->setAccessibilityLabel("已选照片" + std::to_string(i + 1));
        // The raw pointer identifies the tapped view. clickOnImageView looks it up in array_imvs
        // before using it.
        ui::ImageView* raw = imageView.get();
        view_utils::setTapActionWithBlock(*imageView, [weak, raw] {
            if (auto screen = weak.lock()) {
                screen->clickOnImageView(*raw);
            }
        });
        // Inserted just before the add button, so the button stays last.
        array_imvs.insert(array_imvs.end() - 1, imageView);
        scv_imvs->addSubview(imageView);
    }
    // Views left over after deletions are hidden, not removed, so later photos can reuse them.
    for (size_t j = shown; j + 1 < array_imvs.size(); ++j) {
        array_imvs[j]->setHidden(true);
    }
    // The add button, the white area, the strip, the line and the hint all follow the count shown.
    const auto layout = posts_grid::layoutFor(shown, W, H);
    array_imvs.back()->setFrame(layout.addFrame);
    array_imvs.back()->setHidden(layout.addHidden);
    view_bottom_bg->setHeight(layout.areaHeight);
    scv_imvs->setHeight(layout.stripHeight);
    line->setY(scv_imvs->bottom());
    label_limit->setY(line->bottom() + 8 * H / 1280);
}

void PostsViewController::clickOnImageView(const ui::View& imageView)
{
    auto found = std::find_if(array_imvs.begin(), array_imvs.end(),
                              [&imageView](const auto& v) { return v.get() == &imageView; });
    // Taps on the add button (the last view) or on a view that is no longer listed open nothing.
    if (found == array_imvs.end() || found + 1 == array_imvs.end()) {
        return;
    }
    // A view's position matches its photo's index in array_img, because each view at index i shows
    // array_img[i].
    const auto index = int64_t(found - array_imvs.begin());
    auto preview = routes::open<routes::ImageDetailViewController>();
    preview->setArray_photos(array_img);
    preview->setIndex(index);
    std::weak_ptr<PostsViewController> weak = self();
    // The preview hands back the photos that remain. Each list drops whatever is not among them,
    // and the grid is then redrawn.
    preview->setDeletePhotoBlock([weak](const PhotoList& remaining) {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        deleteItemInArray(screen->array_photoFromAlbum, remaining);
        deleteItemInArray(screen->array_photoFromCamera, remaining);
        deleteItemInArray(screen->array_img, remaining);
        screen->updateImage();
    });
    preview.push(navigationController(), true);
}

void PostsViewController::deleteItemInArray(PhotoList& array, const PhotoList& notInArray)
{
    // An empty remaining list means every photo was deleted.
    if (notInArray.empty()) {
        array.clear();
        return;
    }
    // Iterates over a copy because erasing from `array` would invalidate the loop over it. Each
    // erase removes the first matching entry.
    const PhotoList copy = array;
    for (const auto& photo : copy) {
        if (std::find(notInArray.begin(), notInArray.end(), photo) == notInArray.end()) {
            array.erase(std::find(array.begin(), array.end(), photo));
        }
    }
}

// ---- Text ---------------------------------------------------------------------------------------------

void PostsViewController::textViewDidBeginEditing(ui::TextView& view)
{
    // Clears the placeholder only. Text the user typed is kept.
    if (view.text() == posts_text::kPlaceholder) {
        view.setText("");
    }
}

bool PostsViewController::shouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                                  const std::string& replacement)
{
    // Input that would take the text past kLimit characters is refused.
    return limitTyping(view, range, replacement, posts_text::kLimit);
}

void PostsViewController::textViewDidChange(ui::TextView& view)
{
    // Text can still go past the limit, for example through input not refused by the check above;
    // the keyboard is then closed. The counter never shows more than kLimit.
    const size_t count = characterCount(view.text());
    if (count > posts_text::kLimit) {
        view.resignFirstResponder();
    }
    label_num->setText(posts_text::counterText(count));
}

void PostsViewController::textViewDidEndEditing(ui::TextView& view)
{
    if (view.text().empty()) {
        view.setText(posts_text::kPlaceholder);
    }
}

bool PostsViewController::textViewShouldEndEditing(ui::TextView&)
{
    // The keyboard goes down with the editing that ends here.
    return true;
}

// ---- Publishing ------------------------------------------------------------------------------------------

void PostsViewController::post()
{
    auto keep = self();
    // Disabled at once so a second tap cannot start a second upload. Every failure path enables it
    // again.
    postItem->setEnabled(false);
    // A post needs at least one chosen photo. Without one the user sees a hint and nothing is
    // sent.
    if (array_choosedPhotos.empty()) {
        showHint("不能发表没图片的动态");
        postItem->setEnabled(true);
        return;
    }
    std::vector<std::shared_ptr<platform::Image>> images;
    images.reserve(array_choosedPhotos.size());
    for (const auto& photo : array_choosedPhotos) {
        // A null entry adds a null image at the same position.
        images.push_back(photo ? photo->image_ratioThum : nullptr);
    }
    showHudInView(*this, *view(), "正在上传");
    auto screen = self();
    // True only while the upload call itself runs, so the size-refusal notification is accepted
    // only if it arrives during that call.
    startingUpload_ = true;
    TvHttpTool::startMultiPartUploadTaskWithURL(
        "img/uploads", images, "imgs", platform::Json(), 0.3f,
        [screen](const platform::HttpTaskPtr&, const std::string& bytes) {
            const auto reply = platform::parseJson(bytes);
            // A reply that is not valid JSON or not an object counts as a failed upload.
            if (reply.is_discarded() || !reply.is_object()) {
                screen->uploadEnded("图片上传失败");
                return;
            }
            const auto message = TvReply::text(reply, "message");
            if (TvReply::isSuccess(reply)) {
                // The stored addresses go on as they came; a reply without them posts nothing.
                const auto found = reply.find("message");
                if (found == reply.end() || !found->is_string()) {
                    screen->uploadEnded("图片上传失败");
                    return;
                }
                // The upload's "message" string is passed on unchanged as the post's "imgs" value.
                screen->postMineActivity(found->get<std::string>());
                return;
            }
            // A refused upload shows the service's own message, or nothing if it gave none.
            screen->uploadEnded(message.value_or(""));
        },
        [screen](const platform::HttpTaskPtr&, const platform::HttpError&) { screen->uploadEnded("网络错误"); },
        [](int64_t, int64_t, float) {});
    startingUpload_ = false;
}

void PostsViewController::uploadEnded(const std::string& hint)
{
    // Every way an upload can end (failure, refusal or network error) comes here, undoing what
    // post() set up.
    hideHud(*this);
    postItem->setEnabled(true);
    showHint(hint);
}

void PostsViewController::showSelectImageSize()
{
    // Only this screen's own upload answers (the refusal is posted while it starts).
    if (!startingUpload_) {
        return;
    }
    hideHud(*this);
    postItem->setEnabled(true);
    showHint("单张上传图片不能超过8M");
}

void PostsViewController::postMineActivity(const std::string& imgs)
{
    // The placeholder is never sent as content; an untouched text area posts an empty string.
    if (textView_content->text() == posts_text::kPlaceholder) {
        textView_content->setText("");
    }
    const platform::Json parameters = {{"content", textView_content->text()}, {"imgs", imgs}};
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        "friend/album/add", parameters,
        [screen](const platform::Json& reply) {
            // The service's message is shown whether the post succeeded or not.
            showHint(TvReply::text(reply, "message").value_or(""));
            if (TvReply::isSuccess(reply)) {
                // Waits one second so the hint can be read before the screen closes.
                platform::RunLoop::main().postDelayed(1.0, [screen] { screen->backToBeforeVc(); });
            } else {
                screen->postItem->setEnabled(true);
            }
            // Hidden on both paths, before the delayed pop.
            hideHud(*screen);
        },
        [screen](const platform::HttpError&) {
            hideHud(*screen);
            screen->postItem->setEnabled(true);
            showHint("网路错误");
        });
}

void PostsViewController::backToBeforeVc()
{
    // Keeps the screen alive while the callback runs, since the callback may drop the last other
    // reference.
    auto keep = self();
    if (block) {
        // Called through a copy so that the callback may replace or clear block without affecting
        // the call in progress.
        auto callback = block;
        // Tells the owner that a post was published.
        callback(true);
    }
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}
