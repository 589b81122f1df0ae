/*
 * Builds a picker for several library pictures: a navigation container whose root page shows them
 * as a grid of square tap tiles. On load, the picker turns the image-picker environment's library
 * pictures into assets, or leaves the list empty when only videos are asked for. It then wires the
 * page and its "取消" and "完成" buttons back to itself through weak pointers. A tap reaches
 * toggleAsset, which edits the pick-order list and has the page redraw only its marks and count.
 * close reports to the delegate at most once and dismisses; full-screen images are made on a
 * background queue and delivered on the main queue.
 */
#include "platform/ui/MultiPhotoPicker.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/DispatchQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Four tiles per row, with 2 points between tiles and around the grid's edges.
constexpr int kColumns = 4;
// The tag by which updateMarks finds a tile's old number badge and removes it before drawing the
// new state.
constexpr int kMarkTag = 77;
constexpr double kTileGap = 2;
const Color kPickedColor = Color::rgb(31, 185, 34);

// The grid of the library's pictures.
class MultiPhotoPickerPage : public ViewController {
public:
    std::string className() const override { return "MultiPhotoPickerPage"; }
    std::weak_ptr<MultiPhotoPicker> picker;

    // The grid fills the page and resizes with it; the 44-point status strip is pinned to the
    // bottom and lies over the grid.
    void viewDidLoad() override
    {
        auto& v = *view();
        v.setBackgroundColor(Color::white());
        setEdgesForExtendedLayout(RectEdgeNone);
        grid_ = std::make_shared<ScrollView>(v.bounds());
        grid_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        grid_->setAlwaysBounceVertical(true);
        v.addSubview(grid_);
        status_ = std::make_shared<Label>(Rect(0, v.bounds().height() - 44, v.bounds().width(), 44));
        status_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
        status_->setBackgroundColor(Color::rgb(247, 247, 247).withAlpha(0.95));
        status_->setTextAlignment(TextAlignment::Center);
        status_->setFont(platform::Font::systemFont(14));
        v.addSubview(status_);
    }

    // Rebuilt on each appearance, so the tiles always match the picker's current assets.
    void viewWillAppear(bool) override { refresh(); }

    // Rebuilds every tile from scratch, then calls updateMarks for the picked state. It does
    // nothing before the picker is set or before the view has loaded.
    void refresh()
    {
        auto p = picker.lock();
        if (!p || !grid_) {
            return;
        }
        grid_->removeAllSubviews();
        tiles_.clear();
        double width = view()->bounds().width();
        // Four squares and five gaps share the width: on a 320-point page each side is (320 - 10)
        // / 4 = 77.5.
        double side = (width - kTileGap * (kColumns + 1)) / kColumns;
        const auto& assets = p->assets();
        // The loop below then adds nothing, and the row count is 0.
        if (assets.empty()) {
            auto empty = std::make_shared<Label>(Rect(0, 120, width, 30));
            empty->setTextAlignment(TextAlignment::Center);
            empty->setTextColor(Color::gray());
            empty->setText("没有照片");
            grid_->addSubview(empty);
        }
        for (size_t i = 0; i < assets.size(); ++i) {
            // Tile i sits in column i % 4 and row i / 4; with side 77.5, i = 5 lands at x = 2 + 1
            // * 79.5 = 81.5, y = 81.5.
            double x = kTileGap + double(i % kColumns) * (side + kTileGap);
            double y = kTileGap + double(i / kColumns) * (side + kTileGap);
            auto tile = Button::create(ButtonType::Custom, Rect(x, y, side, side));
            tile->setClipsToBounds(true);
            // The picture fills its square without being squeezed.
            auto picture = std::make_shared<ImageView>(Rect(0, 0, side, side));
            picture->setImage(assets[i]->image);
            picture->setContentMode(platform::ContentMode::AspectFill);
            picture->setClipsToBounds(true);
            // Touches pass through the picture to the tile button underneath.
            picture->setUserInteractionEnabled(false);
            tile->addSubview(picture);
            tile->setAccessibilityLabel("照片" + std::to_string(i + 1));
            // The tap holds the picker weakly, so a tap after the picker is gone does nothing. The
            // captured i is the tile's place in assets().
            std::weak_ptr<MultiPhotoPicker> weak = picker;
            tile->addAction(ControlEventTouchUpInside, [weak, i](Control&) {
                if (auto alive = weak.lock()) {
                    alive->toggleAsset(i);
                }
            });
            grid_->addSubview(tile);
            tiles_.push_back(tile);
        }
        // Rounds up: 5 assets make 2 rows. The extra 44 points let the last row scroll clear of
        // the status strip.
        size_t rows = (assets.size() + kColumns - 1) / kColumns;
        grid_->setContentSize({width, kTileGap + double(rows) * (side + kTileGap) + 44});
        updateMarks();
    }

    // Redraws only the picked state of the existing tiles. Each tile loses its old badge; a picked
    // tile gets a 3-point green border and a badge with its place in pick order.
    void updateMarks()
    {
        auto p = picker.lock();
        if (!p) {
            return;
        }
        const auto& picked = p->selectedAssets();
        for (size_t i = 0; i < tiles_.size(); ++i) {
            auto& tile = tiles_[i];
            if (auto old = tile->viewWithTagShared(kMarkTag)) {
                old->removeFromSuperview();
            }
            // Matches on `index`, which equals the tile's position because viewDidLoad numbers the
            // assets by position.
            auto found = std::find_if(picked.begin(), picked.end(), [i](const PhotoAssetPtr& a) { return a->index == i; });
            bool on = found != picked.end();
            tile->setSelected(on);
            tile->setBorder(on ? 3 : 0, kPickedColor);
            if (on) {
                double side = tile->bounds().width();
                auto mark = std::make_shared<Label>(Rect(side - 26, 4, 22, 22));
                mark->setBackgroundColor(kPickedColor);
                mark->setCornerRadius(11);
                mark->setClipsToBounds(true);
                mark->setTextColor(Color::white());
                mark->setFont(platform::Font::boldSystemFont(13));
                mark->setTextAlignment(TextAlignment::Center);
                // 1-based place in pick order: after picking tiles 3 and then 1, tile 1 shows "2",
                // and unpicking tile 3 renumbers it "1".
                mark->setText(std::to_string(found - picked.begin() + 1));
                mark->setUserInteractionEnabled(false);
                mark->setTag(kMarkTag);
                tile->addSubview(mark);
            }
        }
        // A negative maximum reads as 0, the same as in the hint.
        status_->setText("已选择 " + std::to_string(picked.size()) + "/" +
                         std::to_string(std::max(0, p->maximumNumberOfSelection)) + " 张");
    }

private:
    std::shared_ptr<ScrollView> grid_;
    std::shared_ptr<Label> status_;
    std::vector<std::shared_ptr<Button>> tiles_;
};

}  // namespace

// A file is decoded already fitted to the screen; the result is null when decoding yields no image
// or an image zero pixels wide. An in-memory image is shrunk by the smallest of 1 and the width
// and height ratios, so it never grows: 640x1136 on a 320x568 screen scales by 0.5 to 320x568.
platform::ImagePtr PhotoAsset::fullScreenImage() const
{
    const Size screen = Screen::bounds().size;
    if (!path.empty()) {
        platform::ImagePtr picture = platform::Image::fromFileFitting(path, screen);
        return picture && picture->pixelWidth() > 0 ? picture : nullptr;
    }
    const platform::ImagePtr& source = image;
    if (!source) {
        return nullptr;
    }
    Size size = source->size();
    // An empty side would divide by zero below, so such an image is returned unscaled.
    if (size.width <= 0 || size.height <= 0) {
        return source;
    }
    double scale = std::min({1.0, screen.width / size.width, screen.height / size.height});
    if (scale >= 1.0) {
        return source;
    }
    return source->scaledToSize({size.width * scale, size.height * scale});
}

// The root page is made here; viewDidLoad finds it again as the front view controller.
MultiPhotoPicker::MultiPhotoPicker() : NavigationController(std::make_shared<MultiPhotoPickerPage>()) {}

MultiPhotoPicker::~MultiPhotoPicker() = default;

void MultiPhotoPicker::viewDidLoad()
{
    // Clearing first keeps a second load from duplicating the list.
    assets_.clear();
    if (assetsFilter != AssetsFilter::AllVideos) {
        auto pictures = ImagePickerEnvironment::shared().libraryPictures();
        for (size_t i = 0; i < pictures.size(); ++i) {
            auto asset = std::make_shared<PhotoAsset>();
            // The index is the asset's position, which the grid's tiles and badges depend on.
            asset->index = i;
            asset->image = pictures[i];
            assets_.push_back(std::move(asset));
        }
    }
    // The static cast depends on the front controller being the page made in the constructor.
    auto page = std::static_pointer_cast<MultiPhotoPickerPage>(viewControllers().front());
    auto self = std::static_pointer_cast<MultiPhotoPicker>(sharedController());
    // The page and both bar buttons hold the picker only weakly, so they do not keep it alive.
    std::weak_ptr<MultiPhotoPicker> weak = self;
    page->picker = weak;
    page->setTitle(assets_.empty() && !showEmptyGroups ? "照片" : "所有照片");
    page->navigationItem().setLeftBarButtonItem(BarButtonItem::withTitle("取消", [weak](BarButtonItem&) {
        if (auto picker = weak.lock()) {
            picker->cancelPicking();
        }
    }));
    page->navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("完成", [weak](BarButtonItem&) {
        if (auto picker = weak.lock()) {
            picker->finishPicking();
        }
    }));
    NavigationController::viewDidLoad();
}

// snprintf cuts the text at 63 bytes rather than overflowing the buffer; a negative maximum is
// shown as 0.
std::string MultiPhotoPicker::maximumHint() const
{
    char text[64];
    std::snprintf(text, sizeof text, "最多只能选择%d张照片", std::max(0, maximumNumberOfSelection));
    return text;
}

// Refused for an index past the list or once closing has begun. An asset that is already picked is
// unpicked with no filter or maximum check. A new pick must pass selectionFilter and fit under the
// maximum; with the maximum at 10 and ten picked, the eleventh shows the alert, tells the delegate
// and answers false.
bool MultiPhotoPicker::toggleAsset(size_t index)
{
    if (index >= assets_.size() || closing_) {
        return false;
    }
    // Holds the picker alive while the alert, the delegate and refresh run.
    auto keep = sharedController();
    // Compares pointers, so only the same asset object counts as picked.
    auto found = std::find(selected_.begin(), selected_.end(), assets_[index]);
    if (found != selected_.end()) {
        selected_.erase(found);
        refresh();
        return false;
    }
    if (selectionFilter && !selectionFilter(*assets_[index])) {
        return false;
    }
    // A maximum of 0 or less refuses every pick.
    if (int(selected_.size()) >= maximumNumberOfSelection) {
        AlertView::create("", maximumHint(), {}, std::string("确定"))->show();
        if (auto d = delegate_.lock()) {
            d->assetPickerControllerDidMaximum(*this);
        }
        return false;
    }
    selected_.push_back(assets_[index]);
    refresh();
    return true;
}

// Updates marks and the count only, with no tile rebuild, since the assets have not changed.
void MultiPhotoPicker::refresh()
{
    if (viewControllers().empty()) {
        return;
    }
    if (auto page = std::dynamic_pointer_cast<MultiPhotoPickerPage>(viewControllers().front())) {
        page->updateMarks();
    }
}

// closing_ is set first, so a second close (Done twice, or cancel after Done) and later taps do
// nothing. The delegate receives a copy of the selection made before the call.
void MultiPhotoPicker::close(bool report)
{
    if (closing_) {
        return;
    }
    closing_ = true;
    auto keep = sharedController();
    auto picked = selected_;
    if (auto d = delegate_.lock()) {
        if (report) {
            d->assetPickerController(*this, picked);
        } else {
            d->assetPickerControllerDidCancel(*this);
        }
    }
    // Dismisses only a picker that was presented.
    if (presentingViewController()) {
        dismissViewController(true);
    }
}

// When presenterStays() is false, nothing is reported and close does not run.
void MultiPhotoPicker::finishPicking()
{
    if (!presenterStays()) {
        return;
    }
    close(true);
}

// Reports a cancel and then runs dismissLeftPiece; keep holds the picker alive across both calls.
void MultiPhotoPicker::presenterWent()
{
    auto keep = sharedController();
    close(false);
    dismissLeftPiece();
}

void MultiPhotoPicker::cancelPicking()
{
    close(false);
}

// fullScreenImage can be slow, so the images are made on a global queue. A null asset yields a
// null image, which keeps the results aligned with the input. The images are moved into the
// main-queue task, and a null completion is skipped.
void MultiPhotoPicker::fullScreenImages(std::vector<PhotoAssetPtr> assets,
                                        std::function<void(std::vector<platform::ImagePtr>)> completion)
{
    platform::DispatchQueue::global().async([assets = std::move(assets), completion = std::move(completion)] {
        std::vector<platform::ImagePtr> images;
        images.reserve(assets.size());
        for (const auto& asset : assets) {
            images.push_back(asset ? asset->fullScreenImage() : nullptr);
        }
        platform::DispatchQueue::main().async([images = std::move(images), completion] {
            if (completion) {
                completion(images);
            }
        });
    });
}

}  // namespace ui
