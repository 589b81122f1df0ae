#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// The questionnaire's photo step: the chosen pictures as a vertical list of
// cards, each with a delete button, and below them the add card that opens
// the multi-photo picker for the pictures still allowed (nine in all).
// Picked pictures are made full-screen off the main thread and join the
// list on the main queue, in the order picked.
class PhotoView : public ui::View, public ui::MultiPhotoPickerDelegate {
public:
    static constexpr int kMostPictures = 9;
    static constexpr double kCardWidth = 310;
    static constexpr double kCardHeight = 200;
    static constexpr double kCardPitch = 210;
    // The list's top while it holds fewer than two pictures, and from two on.
    static constexpr double kTopFew = 76;
    static constexpr double kTopMany = -42;
    // The line the top offset is measured from, below the step's top edge.
    static constexpr double kTopAnchor = 42;
    // Videos shorter than this are not offered.
    static constexpr double kShortestVideo = 5;

    // The step from its layout with the given frame: clear background, the
    // list empty and laid out, the card list without bouncing.
    static std::shared_ptr<PhotoView> initWithFrame(ui::Rect frame);

    explicit PhotoView(ui::Rect frame) : ui::View(frame) {}
    std::string className() const override { return "PhotoView"; }

    // The chosen pictures in the order chosen.
    const std::vector<platform::ImagePtr>& imageList() const { return imageList_; }
    void setImageList(std::vector<platform::ImagePtr> list) { imageList_ = std::move(list); }
    // The top offset of the card list.
    double top() const { return top_; }
    const std::shared_ptr<ui::ScrollView>& photoScrollView() const { return photoScrollView_; }

    // Lays the card list out from the pictures.
    void selectPhotoImageBack();
    // The add card: opens the picker for the pictures still allowed; with
    // all nine chosen it opens nothing.
    void addBtnClick(ui::Control& sender);
    void deleteBtnClick(ui::Control& sender);
    // Whether the picker may offer the asset: everything but a short video.
    static bool acceptsAsset(const ui::PhotoAsset& asset);

    void assetPickerController(ui::MultiPhotoPicker& picker, const std::vector<ui::PhotoAssetPtr>& assets) override;

private:
    void loadLayout();
    std::weak_ptr<PhotoView> weakSelf();

    std::vector<platform::ImagePtr> imageList_;
    double top_ = kTopFew;
    std::shared_ptr<ui::ScrollView> photoScrollView_;
};
