/*
 * Shows one picture, or, while animating, a frame picked from the animation list by the main run
 * loop's clock. displayedImage alone decides what is drawn, measured and dumped: the current frame
 * while animating, else the highlighted picture when highlighted and one is set, else the plain
 * picture. A repeat count above zero schedules a timer that clears the animating flag once the
 * cycles are over. That timer is invalidated on restart, on stop and when the view is destroyed.
 */
#include "platform/ui/ImageView.h"

#include <cmath>
#include <cstdio>

namespace ui {

std::string describeImage(const ImagePtr& image)
{
    if (!image) {
        return {};
    }
    if (image->isPlaceholder()) {
        return "missing:" + image->name();
    }
    if (!image->name().empty()) {
        return image->name();
    }
    char buf[64];
    // %g drops trailing zeros, so a picture of 640 x 480 points reads "image 640x480".
    std::snprintf(buf, sizeof buf, "image %gx%g", image->size().width, image->size().height);
    return buf;
}

ImageView::ImageView(Rect frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

// A picture sizes the frame to it at the origin; a null picture leaves the empty frame.
ImageView::ImageView(ImagePtr image) : View(Rect())
{
    setUserInteractionEnabled(false);
    if (image) {
        setFrame(Rect({0, 0}, image->size()));
    }
    image_ = std::move(image);
}

ImageView::~ImageView()
{
    if (stopTimer_) {
        stopTimer_->invalidate();
    }
}

void ImageView::setImage(ImagePtr image)
{
    image_ = std::move(image);
    // setImageNamed and setImageData both go through here, so any direct picture forgets the
    // loading address.
    imageURL_.clear();
}

void ImageView::setImageNamed(const std::string& name)
{
    // An empty name gives no picture rather than a lookup.
    setImage(name.empty() ? nullptr : platform::Image::named(name));
}

void ImageView::setImageData(const std::string& bytes, double scale)
{
    setImage(platform::Image::fromData(bytes, scale));
}

void ImageView::startAnimating()
{
    if (animationImages_.empty()) {
        return;
    }
    animating_ = true;
    animationStart_ = platform::RunLoop::main().now();
    if (stopTimer_) {
        stopTimer_->invalidate();
        stopTimer_.reset();
    }
    // Without a duration, frames play at 30 a second: 15 frames last 0.5 s. A repeat count of zero
    // or less animates until stopAnimating.
    double duration = animationDuration_ > 0 ? animationDuration_ : double(animationImages_.size()) / 30.0;
    if (repeatCount_ > 0) {
        // The timer holds only a weak reference, so it neither keeps the view alive nor touches
        // one that is gone.
        std::weak_ptr<View> weak = sharedView();
        stopTimer_ = platform::RunLoop::main().postDelayed(duration * repeatCount_, [weak] {
            if (auto self = std::static_pointer_cast<ImageView>(weak.lock())) {
                self->animating_ = false;
                self->stopTimer_.reset();
            }
        });
    }
}

void ImageView::stopAnimating()
{
    animating_ = false;
    if (stopTimer_) {
        stopTimer_->invalidate();
        stopTimer_.reset();
    }
}

ImagePtr ImageView::displayedImage() const
{
    if (animating_ && !animationImages_.empty()) {
        double duration = animationDuration_ > 0 ? animationDuration_ : double(animationImages_.size()) / 30.0;
        double elapsed = platform::RunLoop::main().now() - animationStart_;
        // fmod wraps the elapsed time into one cycle. With 10 frames over 1 s and 2.35 s elapsed,
        // the phase is 0.35 and the index is 3. The min keeps rounding from reaching the count.
        double phase = std::fmod(std::max(0.0, elapsed), duration) / duration;
        size_t index = std::min(animationImages_.size() - 1, size_t(phase * double(animationImages_.size())));
        return animationImages_[index];
    }
    if (highlighted_ && highlightedImage_) {
        return highlightedImage_;
    }
    return image_;
}

Size ImageView::sizeThatFits(Size size) const
{
    ImagePtr img = displayedImage();
    return img ? img->size() : Size{};
}

std::string ImageView::dumpDetails() const
{
    std::string d = describeImage(displayedImage());
    if (!imageURL_.empty()) {
        d += (d.empty() ? "url=" : " url=") + imageURL_;
    }
    if (animating_) {
        d += d.empty() ? "animating" : " animating";
    }
    return d;
}

void ImageView::draw(platform::Canvas& canvas)
{
    if (ImagePtr img = displayedImage()) {
        canvas.drawImage(*img, bounds(), contentMode_, std::nullopt);
    }
}

}  // namespace ui
