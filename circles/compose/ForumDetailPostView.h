#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/compose/PostPhotoCollection.h"
#include "platform/ui/Button.h"
#include "platform/ui/ExpandingTextView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class ForumDetailPostView;

// What the reply composer tells the topic detail screen; both optional.
class ForumPostViewDelegate {
public:
    virtual ~ForumPostViewDelegate() = default;
    // The photo button was tapped; its selected state tells whether the strip should be open.
    virtual void forumPostViewDidClickImageButton(ForumDetailPostView& view, ui::Button& button) {}
    // The send button was tapped.
    virtual void forumPostViewDidClickPostButton(ForumDetailPostView& view, ui::Button& button) {}
};

// Where the strip's pieces stand, for a screen W by H points.
namespace reply_strip {
// Side of a photo tile and of the add tile: 0.21875 W.
double tileSide(double W);
// Photo tile `i` (from 0); `top` is 55 in the composer, 0 in the stand-alone strip.
ui::Rect tileFrame(size_t i, double W, double H, double top);
// The add tile with `n` photos chosen in a view `viewWidth` wide; hidden at three.
struct AddTile {
    ui::Rect frame;
    bool hidden = false;
};
AddTile addTile(size_t n, double W, double H, double top, double viewWidth);
// The most photos a reply carries.
constexpr int64_t kMostPhotos = 3;
}  // namespace reply_strip

// The reply bar of the topic detail screen: a 55-point bar (photo button,
// growing text input, "发送") above a strip collecting up to three photos
// from the photo library or the camera. It only collects: the chosen photos
// go out through `photosCountBlock`, the two button taps through
// `qv_delegate`; the detail screen moves it, uploads and publishes.
class ForumDetailPostView : public ui::View, public ui::ExpandingTextViewDelegate, public PostPhotoCollection {
public:
    explicit ForumDetailPostView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "ForumDetailPostView"; }

    std::shared_ptr<ui::View> containerView;
    // Created hidden; nothing shows it.
    std::shared_ptr<ui::Label> photosCountLabel;
    std::shared_ptr<ui::Label> photoCountLabel;
    // Photo tiles in slot order, the add tile always last.
    std::vector<std::shared_ptr<ui::ImageView>> array_imvs;
    std::function<void(const PostPhotoList&)> photosCountBlock;
    std::shared_ptr<ui::ExpandingTextView> textView;
    std::shared_ptr<ui::Button> imageChooseBtn;
    std::shared_ptr<ui::Button> doneBtn;

    void setPhotosCountBlock(std::function<void(const PostPhotoList&)> block) { photosCountBlock = std::move(block); }
    void setQv_delegate(std::weak_ptr<ForumPostViewDelegate> delegate) { qv_delegate_ = std::move(delegate); }
    std::shared_ptr<ForumPostViewDelegate> qv_delegate() const { return qv_delegate_.lock(); }

    // Drops every chosen photo and rebuilds the strip (the text stays).
    void clearChooseImage();

    // Actions.
    void addImageForReply();
    void resignTextView();
    void addMorePhotos();
    void clickOnImageView(const ui::View& tile);
    void updateImage() override;

    void growingTextView(ui::ExpandingTextView& view, double willChangeHeight) override;

protected:
    ui::ViewController* owningScreen() const override;
    std::shared_ptr<PostPhotoCollection> collectionSelf() override;

private:
    void setUpView();

    std::weak_ptr<ForumPostViewDelegate> qv_delegate_;
};

// The photo strip of the reply composer on its own, without the bar; the
// source is chosen in a popup sheet.
class ForumDetailAddImageView : public ui::View, public PostPhotoCollection {
public:
    explicit ForumDetailAddImageView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "ForumDetailAddImageView"; }

    std::shared_ptr<ui::Label> photoCountLabel;
    std::vector<std::shared_ptr<ui::ImageView>> array_imvs;
    std::function<void(const PostPhotoList&)> photosCountBlock;

    void setPhotosCountBlock(std::function<void(const PostPhotoList&)> block) { photosCountBlock = std::move(block); }
    void clearChooseImage();
    void addMorePhotos();
    void clickOnImageView(const ui::View& tile);
    void updateImage() override;

protected:
    ui::ViewController* owningScreen() const override;
    std::shared_ptr<PostPhotoCollection> collectionSelf() override;

    void layoutSubviews() override;

private:
    void setupView();
    bool constrained_ = false;
};
