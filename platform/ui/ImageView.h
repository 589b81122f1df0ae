#pragma once

#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

using platform::ContentMode;
using platform::ImagePtr;

// Shows a picture (or cycles through frames while animating). Takes no
// touches unless told to.
class ImageView : public View {
public:
    explicit ImageView(Rect frame = Rect());
    explicit ImageView(ImagePtr image);
    ~ImageView() override;

    std::string className() const override { return "ImageView"; }

    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    // By picture name (resources) or from PNG/JPEG bytes (null when they do not decode).
    void setImageNamed(const std::string& name);
    void setImageData(const std::string& bytes, double scale = 1);
    // The address the picture is loaded from (remote pictures); setting a
    // picture directly forgets it.
    const std::string& imageURL() const { return imageURL_; }
    void setImageURL(std::string url) { imageURL_ = std::move(url); }
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }

    // Frame animation.
    const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImagePtr> images) { animationImages_ = std::move(images); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    int animationRepeatCount() const { return repeatCount_; }
    void setAnimationRepeatCount(int count) { repeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The picture on screen now (the current frame while animating).
    ImagePtr displayedImage() const;

    Size sizeThatFits(Size size) const override;
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

private:
    ImagePtr image_;
    std::string imageURL_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::vector<ImagePtr> animationImages_;
    double animationDuration_ = 0;
    int repeatCount_ = 0;
    bool animating_ = false;
    platform::TimeInterval animationStart_ = 0;
    platform::TimerPtr stopTimer_;
};

// A short description of a picture for dumps: its name, "placeholder:name" or "image WxH".
std::string describeImage(const ImagePtr& image);

}  // namespace ui
