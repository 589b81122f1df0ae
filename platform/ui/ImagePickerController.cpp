/*
 * Offers one picture or movie to an image picker's delegate, drawn from a process-wide
 * ImagePickerEnvironment. ImagePickerController is a navigation controller whose root is a single
 * ImagePickerPage; configurePage copies the source type, editing and capture state into that page
 * and wires its bar buttons and movie button back to choose, cancel and the capture methods
 * through a weak pointer. The environment keeps camera and library availability, the picture, the
 * library list and a movie path under one mutex, drawing a default landscape or writing a short
 * sample movie when none was set. Movie actions copy the environment's movie into a fresh numbered
 * file and report its path.
 */
#include "platform/ui/ImagePickerController.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/video/MovieWriter.h"

namespace ui {

namespace {

// The one screen of the picker: the offered picture over a dark ground.
class ImagePickerPage : public ViewController {
public:
    std::string className() const override { return "ImagePickerPage"; }
    // Set by configurePage and handed to the image view in viewWillAppear.
    platform::ImagePtr picture;
    std::string caption;
    // The filming button of a camera that offers movies (hidden otherwise).
    bool offersMovie = false;
    // Only an initial title; configurePage and the capture methods overwrite it.
    std::string movieTitle = "录像";
    // Run by the movie button; configurePage sets it to choose a movie or toggle capture depending
    // on the source.
    std::function<void()> onMovie;

    // Does nothing before the view loads, since the subviews exist only after viewDidLoad;
    // viewWillAppear calls it again so values set earlier still show.
    void refresh()
    {
        if (!isViewLoaded()) {
            return;
        }
        movieButton_->setHidden(!offersMovie);
        movieButton_->setTitle(movieTitle);
        label_->setText(caption);
    }

    // Builds a full-size image view, a 30 point caption strip 60 points above the bottom and an 80
    // by 40 movie button centred 110 points above the bottom; the autoresizing masks keep them
    // placed when the page resizes.
    void viewDidLoad() override
    {
        auto& v = *view();
        v.setBackgroundColor(Color::black());
        image_ = std::make_shared<ImageView>(v.bounds());
        image_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        image_->setContentMode(platform::ContentMode::AspectFit);
        v.addSubview(image_);
        label_ = std::make_shared<Label>(Rect(0, v.bounds().height() - 60, v.bounds().width(), 30));
        label_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
        label_->setTextAlignment(platform::TextAlignment::Center);
        label_->setTextColor(Color::white());
        label_->setFont(platform::Font::systemFont(14));
        v.addSubview(label_);
        movieButton_ = Button::create(ButtonType::Custom, Rect(v.bounds().width() / 2 - 40, v.bounds().height() - 110, 80, 40));
        movieButton_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
        movieButton_->setTitleColor(Color::white());
        movieButton_->setBackgroundColor(Color::rgb(220, 60, 50));
        movieButton_->setCornerRadius(20);
        // onMovie is read at tap time, so setting it later still takes effect.
        movieButton_->addAction(ControlEventTouchUpInside, [this](Control&) {
            if (onMovie) {
                onMovie();
            }
        });
        v.addSubview(movieButton_);
    }
    // The container may load this view before it knows the picture.
    void viewWillAppear(bool) override
    {
        image_->setImage(picture);
        refresh();
    }

private:
    std::shared_ptr<Button> movieButton_;
    std::shared_ptr<ImageView> image_;
    std::shared_ptr<Label> label_;
};

// A landscape photograph: sky, sun and a green hill.
platform::ImagePtr defaultPicture()
{
    // Drawn anew on each call, so callers wanting one shared image must hold on to it.
    platform::Canvas canvas({640, 480}, 1);
    canvas.fillLinearGradient(Rect(0, 0, 640, 480), {0, 0}, Color::rgb(98, 160, 222), {0, 480},
                              Color::rgb(196, 226, 246));
    canvas.fillEllipse(Rect(430, 70, 110, 110), Color::rgb(255, 214, 92));
    canvas.fillPath(platform::Path()
                        .moveTo({0, 330})
                        .curveTo({160, 230}, {360, 250}, {640, 340})
                        .lineTo({640, 480})
                        .lineTo({0, 480})
                        .close(),
                    Color::rgb(96, 170, 92));
    return canvas.makeImage();
}

}  // namespace

ImagePickerEnvironment& ImagePickerEnvironment::shared()
{
    // Never freed: what goes at exit may still reach it.
    static auto* environment = new ImagePickerEnvironment;
    return *environment;
}

void ImagePickerEnvironment::setCameraAvailable(bool available)
{
    // Every accessor takes mutex_, so the environment can be read and changed from more than one
    // thread.
    std::lock_guard lock(mutex_);
    camera_ = available;
}

bool ImagePickerEnvironment::cameraAvailable() const
{
    std::lock_guard lock(mutex_);
    return camera_;
}

void ImagePickerEnvironment::setLibraryAvailable(bool available)
{
    std::lock_guard lock(mutex_);
    library_ = available;
}

bool ImagePickerEnvironment::libraryAvailable() const
{
    std::lock_guard lock(mutex_);
    return library_;
}

void ImagePickerEnvironment::setPicture(platform::ImagePtr picture)
{
    std::lock_guard lock(mutex_);
    picture_ = std::move(picture);
}

platform::ImagePtr ImagePickerEnvironment::picture() const
{
    std::lock_guard lock(mutex_);
    // Without a set picture each call draws a new default, so two calls give equal-looking but
    // distinct images.
    return picture_ ? picture_ : defaultPicture();
}

void ImagePickerEnvironment::setLibraryPictures(std::vector<platform::ImagePtr> pictures)
{
    std::lock_guard lock(mutex_);
    libraryPictures_ = std::move(pictures);
}

// An unavailable library yields an empty list even if pictures were set; a set list, even an empty
// one, is returned as is. Otherwise six images: the offered picture followed by five 480 by 640
// gradients, one per colour below.
std::vector<platform::ImagePtr> ImagePickerEnvironment::libraryPictures() const
{
    std::lock_guard lock(mutex_);
    if (!library_) {
        return {};
    }
    if (libraryPictures_) {
        return *libraryPictures_;
    }
    // The offered picture and a few plain ones in colours of their own.
    std::vector<platform::ImagePtr> pictures{picture_ ? picture_ : defaultPicture()};
    const Color colours[] = {Color::rgb(236, 112, 99), Color::rgb(245, 176, 65), Color::rgb(88, 214, 141),
                             Color::rgb(93, 173, 226), Color::rgb(165, 105, 189)};
    for (const Color& c : colours) {
        platform::Canvas canvas({480, 640}, 1);
        canvas.fillLinearGradient(Rect(0, 0, 480, 640), {0, 0}, c, {480, 640}, Color::white());
        canvas.fillEllipse(Rect(140, 220, 200, 200), Color::white().withAlpha(0.6));
        pictures.push_back(canvas.makeImage());
    }
    return pictures;
}

void ImagePickerEnvironment::setMovie(const std::string& path)
{
    std::lock_guard lock(mutex_);
    movie_ = path;
}

// The inner scope releases the mutex before the file check and write, so a slow write does not
// block other calls. Without a set movie the sample is written once to the temporary folder and
// reused while that file exists; the path is returned either way.
std::string ImagePickerEnvironment::movieSource() const
{
    {
        std::lock_guard lock(mutex_);
        if (!movie_.empty()) {
            return movie_;
        }
    }
    const std::string path = platform::Sandbox::tmp() + "/ImagePicker/landscape.mp4";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        writeSampleMovie(path);
    }
    return path;
}

bool ImagePickerEnvironment::writeSampleMovie(const std::string& path)
{
    // A second and a half of the landscape of the default picture, the sun
    // rising over the hill, with a soft tone: 160 x 120, ten pictures a second.
    std::error_code ec;
    // Folder errors are ignored here; writeMovie reports failures through `error`.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    platform::MovieSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.frameRate = 10;
    // 15 frames at 10 a second make 1.5 seconds.
    spec.frames = 15;
    spec.toneHertz = 330;
    std::string error;
    const bool written = platform::writeMovie(path, spec, [](int index, uint32_t* pixels) {
        platform::Canvas canvas({160, 120}, 1);
        canvas.fillLinearGradient(Rect(0, 0, 160, 120), {0, 0}, Color::rgb(98, 160, 222), {0, 120},
                                  Color::rgb(196, 226, 246));
        // The sun's top rises 2.5 pixels a frame, from 60 at frame 0 to 25 at frame 14.
        canvas.fillEllipse(Rect(104, 60 - index * 2.5, 28, 28), Color::rgb(255, 214, 92));
        canvas.fillPath(platform::Path()
                            .moveTo({0, 82})
                            .curveTo({40, 57}, {90, 62}, {160, 85})
                            .lineTo({160, 120})
                            .lineTo({0, 120})
                            .close(),
                        Color::rgb(96, 170, 92));
        const auto picture = canvas.makeImage();
        // Copies the whole 160 by 120 picture, 19200 pixels, into the frame buffer writeMovie
        // provides.
        std::copy(picture->pixels().begin(), picture->pixels().end(), pixels);
    }, &error);
    if (!written) {
        platform::debugLog("ImagePicker: cannot write the sample movie: %s", error.c_str());
    }
    return written;
}

// Back to the defaults: no camera, library available, drawn default picture and library list,
// sample movie.
void ImagePickerEnvironment::reset()
{
    std::lock_guard lock(mutex_);
    camera_ = false;
    library_ = true;
    picture_ = nullptr;
    libraryPictures_.reset();
    movie_.clear();
}

// The root page is the ImagePickerPage that configurePage and the capture methods look for.
ImagePickerController::ImagePickerController() : NavigationController(std::make_shared<ImagePickerPage>()) {}

ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    auto& environment = ImagePickerEnvironment::shared();
    // Any type other than Camera, including the saved photos album, answers with library
    // availability.
    return type == ImagePickerSourceType::Camera ? environment.cameraAvailable() : environment.libraryAvailable();
}

namespace {

// The page shows what is set here when it appears; a picker shown again
// with another source or other media types shows those.
void configurePage(ImagePickerController& picker, const platform::ImagePtr& shown)
{
    auto page = picker.viewControllers().empty()
                    ? nullptr
                    : std::dynamic_pointer_cast<ImagePickerPage>(picker.viewControllers().front());
    // A root that is not an ImagePickerPage leaves the picker unconfigured.
    if (!page) {
        return;
    }
    const auto source = picker.sourceType();
    const bool camera = source == ImagePickerSourceType::Camera;
    page->picture = shown;
    // Capturing takes precedence over editing for the caption; with neither it is empty.
    page->caption = picker.isCapturingVideo() ? "录像中" : picker.allowsEditing() ? "移动和缩放" : "";
    page->offersMovie = picker.offersMovies();
    page->movieTitle = !camera ? "视频" : picker.isCapturingVideo() ? "停止" : "录像";
    page->setTitle(camera ? "相机" : source == ImagePickerSourceType::SavedPhotosAlbum ? "相机胶卷" : "照片");
    // The closures hold the picker weakly: the page is owned through the picker's stack, so a
    // strong capture would keep both alive in a cycle, and a tap after the picker is gone does
    // nothing.
    std::weak_ptr<ImagePickerController> self =
        std::static_pointer_cast<ImagePickerController>(picker.sharedController());
    page->navigationItem().setLeftBarButtonItem(BarButtonItem::withTitle("取消", [self](BarButtonItem&) {
        if (auto picker = self.lock()) {
            picker->cancel();
        }
    }));
    page->navigationItem().setRightBarButtonItem(
        BarButtonItem::withTitle(camera ? "拍照" : "选取", [self](BarButtonItem&) {
            if (auto picker = self.lock()) {
                picker->choose();
            }
        }));
    page->onMovie = [self] {
        auto picker = self.lock();
        if (!picker) {
            return;
        }
        if (picker->sourceType() != ImagePickerSourceType::Camera) {
            picker->chooseMovie();
        } else if (picker->isCapturingVideo()) {
            picker->stopVideoCapture();
        } else {
            picker->startVideoCapture();
        }
    };
    page->refresh();
}

}  // namespace

void ImagePickerController::viewDidLoad()
{
    shown_ = ImagePickerEnvironment::shared().picture();
    // The page is configured before the base viewDidLoad runs.
    configurePage(*this, shown_);
    NavigationController::viewDidLoad();
}

void ImagePickerController::viewWillAppear(bool animated)
{
    // Reads the environment again on each appearance, so a picture changed between presentations
    // is shown and is what choose later reports.
    shown_ = ImagePickerEnvironment::shared().picture();
    configurePage(*this, shown_);
    NavigationController::viewWillAppear(animated);
}

void ImagePickerController::choose()
{
    if (!presenterStays()) {
        return;
    }
    // keep holds the picker alive while the delegate runs, since the delegate may dismiss and
    // release it.
    auto keep = sharedController();
    ImagePickerMedia media;
    // Falls back to the environment if nothing was shown yet; the edited image is a centred square
    // crop only when editing is allowed.
    media.originalImage = shown_ ? shown_ : ImagePickerEnvironment::shared().picture();
    media.editedImage = allowsEditing_ ? squareCrop(media.originalImage) : nullptr;
    media.sourceType = sourceType_;
    if (auto delegate = delegate_.lock()) {
        delegate->imagePickerControllerDidFinishPickingMedia(*this, media);
    }
}

bool ImagePickerController::offersMovies() const
{
    // Movies are offered only when mediaTypes_ contains kMediaTypeMovie.
    return std::find(mediaTypes_.begin(), mediaTypes_.end(), kMediaTypeMovie) != mediaTypes_.end();
}

bool ImagePickerController::startVideoCapture()
{
    // Returns false and changes nothing when already capturing, not on the camera, or when movies
    // are not offered; the page is updated in place since it may already be visible.
    if (capturing_ || sourceType_ != ImagePickerSourceType::Camera || !offersMovies()) {
        return false;
    }
    capturing_ = true;
    if (auto page = viewControllers().empty() ? nullptr
                                              : std::dynamic_pointer_cast<ImagePickerPage>(viewControllers().front())) {
        page->movieTitle = "停止";
        page->caption = "录像中";
        page->refresh();
    }
    return true;
}

void ImagePickerController::stopVideoCapture()
{
    // Stopping without a capture reports nothing; each stop reports a new file.
    if (!capturing_) {
        return;
    }
    capturing_ = false;
    auto keep = sharedController();
    if (auto page = viewControllers().empty() ? nullptr
                                              : std::dynamic_pointer_cast<ImagePickerPage>(viewControllers().front())) {
        page->movieTitle = "录像";
        page->caption = "";
        page->refresh();
    }
    // Every capture is a file of its own, as the camera writes it.
    reportMovie("capture");
}

void ImagePickerController::chooseMovie()
{
    // Only non-camera sources that offer movies can pick one.
    if (sourceType_ == ImagePickerSourceType::Camera || !offersMovies()) {
        return;
    }
    auto keep = sharedController();
    // The library hands over a copy of its movie.
    reportMovie("library");
}

void ImagePickerController::reportMovie(const std::string& prefix)
{
    if (!presenterStays()) {
        return;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(platform::Sandbox::tmp()) / "ImagePicker";
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path target;
    // Numbers come from captures_, shared by both prefixes, and skip existing files: with
    // capture-1.mov present and captures_ at 0, the loop tries 1, then settles on capture-2.mov.
    do {
        target = folder / (prefix + "-" + std::to_string(++captures_) + ".mov");
    } while (fs::exists(target, ec));
    fs::copy_file(ImagePickerEnvironment::shared().movieSource(), target, ec);
    ImagePickerMedia media;
    media.mediaType = kMediaTypeMovie;
    media.mediaURL = target.string();
    media.sourceType = sourceType_;
    if (auto delegate = delegate_.lock()) {
        delegate->imagePickerControllerDidFinishPickingMedia(*this, media);
    }
}

void ImagePickerController::cancel()
{
    // Only notifies the delegate; dismissal is left to it.
    auto keep = sharedController();
    if (auto delegate = delegate_.lock()) {
        delegate->imagePickerControllerDidCancel(*this);
    }
}

void ImagePickerController::presenterWent()
{
    auto keep = sharedController();
    // Capture is dropped without reporting a movie, then the delegate hears a cancel.
    capturing_ = false;
    cancel();
    // Gone also when its delegate is not there to dismiss it.
    dismissLeftPiece();
}

platform::ImagePtr ImagePickerController::squareCrop(const platform::ImagePtr& image)
{
    // Null or empty images come back unchanged. A 640 by 480 image gives a 480 square starting at
    // x 80, y 0, copied one row at a time, with the scale kept.
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) {
        return image;
    }
    int w = image->pixelWidth();
    int h = image->pixelHeight();
    int side = std::min(w, h);
    int x0 = (w - side) / 2;
    int y0 = (h - side) / 2;
    const auto& source = image->pixels();
    std::vector<uint32_t> pixels(size_t(side) * size_t(side));
    for (int y = 0; y < side; ++y) {
        std::copy_n(source.begin() + (size_t(y0 + y) * size_t(w) + size_t(x0)), side,
                    pixels.begin() + size_t(y) * size_t(side));
    }
    return platform::Image::fromPixels(side, side, std::move(pixels), image->scale());
}

}  // namespace ui
