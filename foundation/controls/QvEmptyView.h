#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// An empty-state view showing one picture over its whole frame, filling it
// and keeping the picture's proportions.
class QvEmptyView : public ui::View {
public:
    QvEmptyView(ui::Rect frame, platform::ImagePtr image);
    std::string className() const override { return "QvEmptyView"; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const platform::ImagePtr& image() const { return image_; }
    void setImage(platform::ImagePtr image);

protected:
    void setupViews();

    std::shared_ptr<ui::ImageView> imageView_;
    platform::ImagePtr image_;
};
