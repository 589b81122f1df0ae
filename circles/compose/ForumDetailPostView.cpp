/*
 * Builds two photo collectors for topic replies: the reply composer (bar plus strip) and the
 * stand-alone strip, both on top of PostPhotoCollection, which owns the album and camera lists and
 * the pickers. A pick or a preview deletion ends in the view's updateImage. That method refills
 * the merged chosen list, lays out the tiles through rebuildStrip and the reply_strip geometry,
 * then hands the list to photosCountBlock. Photo tiles and the add tile share array_imvs: photo
 * tiles in slot order, the add tile last, an order rebuildStrip depends on. Callbacks that can
 * outlive a view hold it only weakly.
 */
#include "circles/compose/ForumDetailPostView.h"

#include <algorithm>

#include "foundation/controls/ViewUtils.h"
#include "foundation/text/BlankText.h"
#include "platform/graphics/Image.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/PopupSheet.h"
#include "platform/ui/Window.h"

namespace {

// Height of the reply bar; the composer's strip starts right below it, so this is also that
// strip's top.
constexpr double kBarHeight = 55;
const char* const kLimitHint = "最多只能选择三张";

// Grey centred hint under the strip, used by both views; each caller sets its own position.
std::shared_ptr<ui::Label> limitHintLabel(ui::Rect frame)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(kLimitHint);
    label->setFont(platform::Font::systemFont(12));
    label->setTextColor(platform::Color::rgb(155, 155, 155));
    label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}

// The add tile: "status_btn_add_normal", one tap with one finger runs `tapped`.
std::shared_ptr<ui::ImageView> addTileView(double side, std::function<void()> tapped)
{
    auto tile = std::make_shared<ui::ImageView>(ui::Rect(0, 0, side, side));
    tile->setImage(platform::Image::named("status_btn_add_normal"));
    tile->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*tile, std::move(tapped));
    return tile;
}

// Rebuilds a strip from its chosen list: photo tiles reused or made in slot
// order before the add tile, the rest hidden, the add tile placed for the count.
void rebuildStrip(ui::View& strip, const PostPhotoList& chosen, std::vector<std::shared_ptr<ui::ImageView>>& tiles,
                  double top, const std::function<std::shared_ptr<ui::ImageView>(ui::Rect)>& makeTile)
{
    // Tile positions scale with the screen size, not the strip's; only the centred add tile uses
    // the strip's width.
    const double W = ui::Screen::width();
    const double H = ui::Screen::height();
    for (size_t i = 0; i < chosen.size(); ++i) {
        // Slots below tiles.size() - 1 already have a photo tile, because the add tile holds the
        // last place; those are refilled and shown rather than made again. Example: tiles [p0, p1,
        // add] and i = 2 gives 3 < 3, false, so a new tile is made.
        if (i + 1 < tiles.size()) {
            tiles[i]->setImage(chosen[i]->image_thum);
            tiles[i]->setHidden(false);
        } else {
            auto tile = makeTile(reply_strip::tileFrame(i, W, H, top));
            tile->setImage(chosen[i]->image_thum);
            // Inserting before the last element keeps the add tile at the back, which the hiding
            // loop and the add-tile step below rely on.
            tiles.insert(tiles.end() - 1, tile);
            strip.addSubview(tile);
        }
    }
    // Photo tiles past the chosen count are hidden, not removed, so a later larger pick reuses
    // them; with one photo and tiles [p0, p1, add], only p1 is hidden.
    for (size_t j = chosen.size(); j + 1 < tiles.size(); ++j) {
        tiles[j]->setHidden(true);
    }
    auto add = reply_strip::addTile(chosen.size(), W, H, top, strip.width());
    tiles.back()->setFrame(add.frame);
    tiles.back()->setHidden(add.hidden);
}

// A photo tile: aspect-fill, clipped, one tap with one finger runs `tapped` with the tile.
std::shared_ptr<ui::ImageView> photoTile(ui::Rect frame, std::function<void(const ui::View&)> tapped)
{
    auto tile = std::make_shared<ui::ImageView>(frame);
    tile->setContentMode(platform::ContentMode::AspectFill);
    tile->setClipsToBounds(true);
    tile->setUserInteractionEnabled(true);
    // The action captures a raw pointer rather than the shared one, so the tap action the tile
    // holds does not keep the tile itself alive.
    ui::ImageView* raw = tile.get();
    view_utils::setTapActionWithBlock(*tile, [raw, tapped = std::move(tapped)] { tapped(*raw); });
    return tile;
}

}  // namespace

namespace reply_strip {

double tileSide(double W)
{
    // Four tiles share the width left after margins of 60/720 W and 30/720 W; at W = 720 that is
    // (720 - 60 - 30) / 4 = 157.5.
    return (W - 60 * W / 720 - 30 * W / 720) * 0.25;
}

ui::Rect tileFrame(size_t i, double W, double H, double top)
{
    const double s = tileSide(W);
    // Tiles start 30/720 W from the left with 15/720 W gaps and sit 30/1280 H below top; at W =
    // 720, H = 1280, top = 55, tile 1 is at (202.5, 85).
    return {30 * W / 720 + double(i) * (s + 15 * W / 720), top + 30 * H / 1280, s, s};
}

AddTile addTile(size_t n, double W, double H, double top, double viewWidth)
{
    const double s = tileSide(W);
    // With nothing chosen the add tile is centred in the view instead of taking slot 0.
    if (n == 0) {
        return {{(viewWidth - s) / 2, top + 30 * H / 1280, s, s}, false};
    }
    if (n < size_t(kMostPhotos)) {
        return {tileFrame(n, W, H, top), false};
    }
    // At three or more it takes the frame of slot 3, never one further along, and is hidden, so
    // the strip offers no more adding.
    return {tileFrame(std::min<size_t>(n, size_t(kMostPhotos)), W, H, top), true};
}

}  // namespace reply_strip

// ---- ForumDetailPostView ------------------------------------------------------------

ForumDetailPostView::ForumDetailPostView(ui::Rect frame) : ui::View(frame)
{
    setUpView();
}

void ForumDetailPostView::setUpView()
{
    const double W = ui::Screen::width();
    setBackgroundColor(platform::Color::white());

    // Flexible width and top margin keep the bar at the bottom of the view at full width when the
    // view is resized.
    containerView = std::make_shared<ui::View>(ui::Rect(0, 0, W, kBarHeight));
    containerView->setBackgroundColor(platform::Color::rgb(241, 241, 241));
    containerView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    addSubview(containerView);

    auto line = std::make_shared<ui::View>(ui::Rect(0, 0, W, 0.5));
    line->setBackgroundColor(platform::Color::rgb(202, 202, 202));
    containerView->addSubview(line);

    imageChooseBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(10, 8, 40, 40));
    imageChooseBtn->setImage(platform::Image::named("community_detail_comment_pic"));
    imageChooseBtn->setImage(platform::Image::named("community_detail_comment_pic_pressed"),
                             ui::ControlStateHighlighted);
    imageChooseBtn->setAutoresizingMask(ui::FlexibleTopMargin);
    imageChooseBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { addImageForReply(); });
    containerView->addSubview(imageChooseBtn);

    photosCountLabel = std::make_shared<ui::Label>(
        ui::Rect(imageChooseBtn->right() - 5, imageChooseBtn->top(), 18, 18));
    photosCountLabel->setBackgroundColor(platform::Color::red());
    photosCountLabel->setTextColor(platform::Color::white());
    photosCountLabel->setFont(platform::Font::systemFont(11));
    photosCountLabel->setTextAlignment(platform::TextAlignment::Center);
    photosCountLabel->setCornerRadius(9);
    photosCountLabel->setClipsToBounds(true);
    photosCountLabel->setHidden(true);
    containerView->addSubview(photosCountLabel);

    // The delegate set below lets growingTextView move the bar as the input grows between one and
    // five lines.
    textView = std::make_shared<ui::ExpandingTextView>(ui::Rect(64, 10, W - 124, 35));
    textView->setHeight(45);
    textView->setScrollable(true);
    textView->setContentInset({0, 5, 0, 5});
    textView->setMinNumberOfLines(1);
    textView->setMaxNumberOfLines(5);
    textView->setCornerRadius(5);
    textView->setFont(platform::Font::systemFont(15));
    textView->setBackgroundColor(platform::Color::white());
    textView->setPlaceholder("都别闹，听朕说一句");
    textView->setDelegate(static_cast<ui::ExpandingTextViewDelegate*>(this));
    textView->setAutoresizingMask(ui::FlexibleHeight);
    containerView->addSubview(textView);

    // Placed from the bar's width so that, with the flexible left margin, it stays at the right
    // edge.
    doneBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(containerView->width() - 55, 13, 50, 30));
    doneBtn->setTitle("发送");
    doneBtn->setTitleColor(platform::Color::black());
    doneBtn->setTitleColor(platform::Color::lightGray(), ui::ControlStateHighlighted);
    doneBtn->setTitleColor(platform::Color::red(), ui::ControlStateDisabled);
    doneBtn->setCornerRadius(5);
    doneBtn->titleLabel()->setFont(platform::Font::boldSystemFont(17));
    doneBtn->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleLeftMargin);
    doneBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { resignTextView(); });
    containerView->addSubview(doneBtn);

    const double s = reply_strip::tileSide(W);
    auto add = addTileView(s, [this] { addMorePhotos(); });
    // Initial add tile, centred below the bar; it is array_imvs' only and therefore last element,
    // as rebuildStrip expects.
    add->setFrame({(width() - s) / 2, kBarHeight + 30 * W / 720, s, s});
    array_imvs = {add};
    addSubview(add);

    // The hint sits 10 points below the add tile, centred on the view.
    photoCountLabel = limitHintLabel({0, add->bottom() + 10, 100, 20});
    photoCountLabel->setCenterX(width() / 2);
    addSubview(photoCountLabel);
}

ui::ViewController* ForumDetailPostView::owningScreen() const
{
    return view_utils::ViewController(*this);
}

std::shared_ptr<PostPhotoCollection> ForumDetailPostView::collectionSelf()
{
    // Aliasing constructor: the pointer shares ownership with the view's own shared pointer but
    // points at the PostPhotoCollection base, so weak copies held by pickers and sheets expire
    // with the view.
    return std::shared_ptr<PostPhotoCollection>(sharedView(), static_cast<PostPhotoCollection*>(this));
}

void ForumDetailPostView::addImageForReply()
{
    // Keeps the view alive for the whole call, even if the delegate lets go of it.
    auto keep = sharedView();
    textView->resignFirstResponder();
    // The state flips before the delegate is told, so the delegate reads the new state to open or
    // close the strip.
    imageChooseBtn->setSelected(!imageChooseBtn->isSelected());
    if (auto delegate = qv_delegate()) {
        delegate->forumPostViewDidClickImageButton(*this, *imageChooseBtn);
    }
}

void ForumDetailPostView::resignTextView()
{
    auto keep = sharedView();
    // Neither text nor photos: nothing to send, and the input keeps the keyboard.
    if (isBlankText(textView->text()) && array_img.empty()) {
        return;
    }
    textView->resignFirstResponder();
    // Sending also clears the photo button's selected state, so the strip counts as closed.
    imageChooseBtn->setSelected(false);
    if (auto delegate = qv_delegate()) {
        delegate->forumPostViewDidClickPostButton(*this, *doneBtn);
    }
}

void ForumDetailPostView::growingTextView(ui::ExpandingTextView& view, double willChangeHeight)
{
    // d is the current input height minus the coming one; the bar's top moves by d and its height
    // shrinks by d, so its bottom edge stays put. Example: growing from 35 to 55 gives d = -20, so
    // the bar moves up 20 and grows by 20.
    const double d = view.height() - willChangeHeight;
    auto frame = containerView->frame();
    frame.origin.y += d;
    frame.size.height -= d;
    containerView->setFrame(frame);
}

void ForumDetailPostView::addMorePhotos()
{
    auto keep = sharedView();
    // The cap is three photos in all; the library picker is given only what is left of it.
    showPhotoSourceSheet(reply_strip::kMostPhotos);
}

void ForumDetailPostView::clickOnImageView(const ui::View& tile)
{
    // A tile's position in array_imvs is its slot, which matches its place in the chosen list
    // because photo tiles are kept in slot order; a view not found does nothing.
    auto it = std::find_if(array_imvs.begin(), array_imvs.end(), [&tile](const auto& v) { return v.get() == &tile; });
    if (it != array_imvs.end()) {
        openPreview(size_t(it - array_imvs.begin()));
    }
}

void ForumDetailPostView::updateImage()
{
    auto keep = sharedView();
    // The chosen list is rebuilt from the album and camera lists first, so the tiles and the
    // callback see the same order.
    refillChosenList();
    rebuildStrip(*this, array_img, array_imvs, kBarHeight, [this](ui::Rect frame) {
        return photoTile(frame, [this](const ui::View& tile) {
            // Keeps the view alive for the length of the tap.
            auto hold = sharedView();
            clickOnImageView(tile);
        });
    });
    if (photosCountBlock) {
        // A copy is called, so the block may replace photosCountBlock while running without
        // destroying itself.
        auto block = photosCountBlock;
        block(array_img);
    }
}

void ForumDetailPostView::clearChooseImage()
{
    // Only the source lists are cleared; updateImage then refills the chosen list as empty, hides
    // every photo tile and centres the add tile.
    array_photoFromAlbum.clear();
    array_photoFromCamera.clear();
    updateImage();
}

// ---- ForumDetailAddImageView -----------------------------------------------------------

ForumDetailAddImageView::ForumDetailAddImageView(ui::Rect frame) : ui::View(frame)
{
    setupView();
}

void ForumDetailAddImageView::setupView()
{
    const double W = ui::Screen::width();
    setBackgroundColor(platform::Color::white());
    const double s = reply_strip::tileSide(W);
    auto add = addTileView(s, [this] { addMorePhotos(); });
    // This strip has no bar above it, so its add tile starts 30/720 W from the top.
    add->setFrame({(width() - s) / 2, 30 * W / 720, s, s});
    array_imvs = {add};
    addSubview(add);

    // Placed at the origin; the constraints made on the first layout put it 10 points above the
    // bottom edge.
    photoCountLabel = limitHintLabel({0, 0, 100, 20});
    addSubview(photoCountLabel);
}

void ForumDetailAddImageView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // Constraints are added once, on the first layout pass, when the view can be reached as a
    // shared pointer; running this again would add duplicates.
    if (!constrained_) {
        constrained_ = true;
        auto self = sharedView();
        ui::LayoutBuilder::makeConstraints(photoCountLabel, [&self](ui::ConstraintMaker& make) {
            make.centerX().equalTo(self);
            make.bottom().equalTo(self).offset(-10);
            make.height().equalTo(20);
        });
    }
}

ui::ViewController* ForumDetailAddImageView::owningScreen() const
{
    return view_utils::ViewController(*this);
}

std::shared_ptr<PostPhotoCollection> ForumDetailAddImageView::collectionSelf()
{
    return std::shared_ptr<PostPhotoCollection>(sharedView(), static_cast<PostPhotoCollection*>(this));
}

void ForumDetailAddImageView::addMorePhotos()
{
    // The sheet holds the strip weakly, so a choice made after the strip is gone does nothing.
    std::weak_ptr<PostPhotoCollection> weak = collectionSelf();
    auto sheet = ui::PopupSheet::create("选择照片", {"从相册选取", "拍照"}, [weak](ui::PopupSheet&, int index) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Index 0 is the library, capped at three photos in all, index 1 the camera; any other
        // index does nothing.
        if (index == 0) {
            // The cast holds because the weak pointer came from this view's own collectionSelf.
            static_cast<ForumDetailAddImageView&>(*self).openPhotoLibrary(reply_strip::kMostPhotos);
        } else if (index == 1) {
            static_cast<ForumDetailAddImageView&>(*self).openCamera();
        }
    });
    sheet->show();
}

void ForumDetailAddImageView::clickOnImageView(const ui::View& tile)
{
    auto it = std::find_if(array_imvs.begin(), array_imvs.end(), [&tile](const auto& v) { return v.get() == &tile; });
    if (it != array_imvs.end()) {
        openPreview(size_t(it - array_imvs.begin()));
    }
}

void ForumDetailAddImageView::updateImage()
{
    auto keep = sharedView();
    refillChosenList();
    // Top 0 because this strip has no bar above it.
    rebuildStrip(*this, array_img, array_imvs, 0, [this](ui::Rect frame) {
        return photoTile(frame, [this](const ui::View& tile) {
            auto hold = sharedView();
            clickOnImageView(tile);
        });
    });
    if (photosCountBlock) {
        auto block = photosCountBlock;
        block(array_img);
    }
}

void ForumDetailAddImageView::clearChooseImage()
{
    array_photoFromAlbum.clear();
    array_photoFromCamera.clear();
    updateImage();
}
