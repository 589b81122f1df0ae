/*
 * Runs the questionnaire's photo step. The step's picture list, imageList_, is the single source
 * for what is drawn: every change rebuilds the whole card list through selectPhotoImageBack. That
 * rebuild also recomputes top_ and places the scroll view. The add card opens the platform
 * multi-photo picker for only the pictures still allowed. The picked assets come back through
 * assetPickerController, are turned into full-screen images and appended. A delete button removes
 * the picture whose index its tag carries.
 */
#include "impressions/questionnaire/PhotoView.h"

#include "foundation/controls/ViewUtils.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::shared_ptr<PhotoView> PhotoView::initWithFrame(ui::Rect frame)
{
    // loadLayout must come first: the scroll view it makes is used by the bounce setting and by
    // the first layout below.
    auto view = std::make_shared<PhotoView>(frame);
    view->loadLayout();
    // The frame is set before selectPhotoImageBack because that layout centres and sizes the list
    // from the step's width and height.
    view->setFrame(frame);
    view->setBackgroundColor(platform::Color::clear());
    view->photoScrollView_->setBounces(false);
    view->selectPhotoImageBack();
    return view;
}

std::weak_ptr<PhotoView> PhotoView::weakSelf()
{
    // Works only because initWithFrame creates the step with make_shared; the weak pointer lets
    // the picker and the image callback outlive the step without keeping it.
    return std::static_pointer_cast<PhotoView>(sharedView());
}

void PhotoView::loadLayout()
{
    photoScrollView_ = std::make_shared<ui::ScrollView>();
    photoScrollView_->setShowsVerticalScrollIndicator(false);
    addSubview(photoScrollView_);
}

void PhotoView::selectPhotoImageBack()
{
    auto& list = *photoScrollView_;
    // Emptying the list first makes each call a full rebuild from imageList_, so card positions
    // and button tags always match the current indices.
    list.removeAllSubviews();
    ui::View* raw = this;
    const size_t n = imageList_.size();
    for (size_t i = 0; i < n; ++i) {
        // Card i sits kCardPitch (210) points below card i - 1, leaving a 10-point gap under each
        // 200-point card.
        auto card = std::make_shared<ui::ImageView>(ui::Rect(0, kCardPitch * double(i), kCardWidth, kCardHeight));
        card->setContentMode(platform::ContentMode::AspectFill);
        card->setClipsToBounds(true);
        card->setCornerRadius(6);
        card->setUserInteractionEnabled(true);
        card->setImage(imageList_[i]);
        auto remove = ui::Button::create(ui::ButtonType::Custom, ui::Rect(270, 10, 30, 30));
        remove->setImage(platform::Image::named("home_edit_addpic_delete.png"));
        // The tag is the picture's index in imageList_, which deleteBtnClick reads back.
        remove->setTag(int(i));
        // The spoken label counts from 1 while the tag counts from 0.
        remove->setAccessibilityLabel("删除照片" + std::to_string(i + 1));
        // The button lives inside the step: while it is tapped the step is there.
        remove->addTarget([raw](ui::Control& sender) { static_cast<PhotoView*>(raw)->deleteBtnClick(sender); },
                          ui::ControlEventTouchUpInside);
        card->addSubview(remove);
        list.addSubview(card);
    }

    // The add card always comes after the last picture; with no pictures it is at the top, at y 0.
    const double addY = kCardPitch * double(n);
    auto addCard = std::make_shared<ui::ImageView>(ui::Rect(0, addY, kCardWidth, kCardHeight));
    addCard->setImageNamed("addpic_bg.png");
    addCard->setCornerRadius(6);
    addCard->setClipsToBounds(true);
    addCard->setUserInteractionEnabled(true);
    auto add = ui::Button::create(ui::ButtonType::Custom, ui::Rect(107, 20, 96, 106));
    add->setImage(platform::Image::named("home_edit_addpic.png"));
    add->setAccessibilityLabel("添加照片");
    add->addTarget([raw](ui::Control& sender) { static_cast<PhotoView*>(raw)->addBtnClick(sender); },
                   ui::ControlEventTouchUpInside);
    addCard->addSubview(add);
    auto caption = std::make_shared<ui::Label>(ui::Rect(103, 162, 105, 30));
    caption->setText("点击上传照片");
    caption->setTextColor(platform::Color::white());
    caption->setTextAlignment(platform::TextAlignment::Center);
    caption->setFont(platform::Font::systemFont(15));
    addCard->addSubview(caption);
    list.addSubview(addCard);

    // Worked example with two pictures: cards at 0 and 210, the add card at 420, content 620 high.
    // top_ is then kTopMany, so y = 42 - 42 = 0. With no pictures the content is 200 high and y =
    // 42 + 76 = 118.
    list.setContentSize(ui::Size{kCardWidth, addY + kCardHeight});
    top_ = n < 2 ? kTopFew : kTopMany;
    // Centres the 310-point list, so a 375-point step gives x 32.5; a narrower step pins it to 0.
    // The height below is clamped so it never goes negative.
    const double x = std::max(0.0, (width() - kCardWidth) / 2);
    // The constraint ties the list to a line kTopAnchor below the step's top.
    const double y = kTopAnchor + top_;
    list.setFrame(ui::Rect(x, y, kCardWidth, std::max(0.0, height() - y)));
}

bool PhotoView::acceptsAsset(const ui::PhotoAsset& asset)
{
    // Pictures always pass; a video passes only when it lasts at least kShortestVideo seconds.
    return !(asset.isVideo && asset.duration < kShortestVideo);
}

void PhotoView::addBtnClick(ui::Control&)
{
    // With seven pictures chosen the picker allows two more.
    const int allowed = kMostPictures - int(imageList_.size());
    // With every picture chosen there is nothing to pick: a picker allowing none would only refuse.
    if (allowed <= 0) {
        return;
    }
    // The picker needs a screen to be presented from; a step not yet on a screen does nothing.
    ui::ViewController* screen = view_utils::ViewController(*this);
    if (!screen) {
        return;
    }
    auto picker = std::make_shared<ui::MultiPhotoPicker>();
    picker->maximumNumberOfSelection = allowed;
    picker->assetsFilter = ui::AssetsFilter::AllPhotos;
    picker->showEmptyGroups = false;
    picker->selectionFilter = &PhotoView::acceptsAsset;
    // The picker gets a weak delegate, so an open picker does not keep the step alive.
    picker->setPickerDelegate(std::weak_ptr<ui::MultiPhotoPickerDelegate>(weakSelf()));
    screen->presentViewController(picker, true);
}

void PhotoView::assetPickerController(ui::MultiPhotoPicker&, const std::vector<ui::PhotoAssetPtr>& assets)
{
    std::weak_ptr<PhotoView> weak = weakSelf();
    // The images arrive later, so the step is reached through a weak pointer. Null images are
    // skipped, and the rest are appended in the order given before the list is rebuilt.
    ui::MultiPhotoPicker::fullScreenImages(assets, [weak](std::vector<platform::ImagePtr> images) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        for (auto& image : images) {
            if (image) {
                self->imageList_.push_back(std::move(image));
            }
        }
        self->selectPhotoImageBack();
    });
}

void PhotoView::deleteBtnClick(ui::Control& sender)
{
    const int index = sender.tag();
    // A tag that no longer names a picture is ignored rather than erasing the wrong one.
    if (index < 0 || size_t(index) >= imageList_.size()) {
        return;
    }
    // The card goes with its button: keep the step until the list is rebuilt.
    auto keep = sharedView();
    // The list is rebuilt after the erase, so the pictures after the removed one get new tags one
    // lower.
    imageList_.erase(imageList_.begin() + index);
    selectPhotoImageBack();
}
