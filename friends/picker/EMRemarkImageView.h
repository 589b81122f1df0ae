#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A round avatar with a caption across its lower third: a tile of the contact
// picker's strip of chosen people (and of grids that build on it). `index`
// and `editing` are only kept for whoever lays the tiles out.
class EMRemarkImageView : public ui::View {
public:
    explicit EMRemarkImageView(ui::Rect frame = ui::Rect());
    static std::shared_ptr<EMRemarkImageView> create(ui::Rect frame);
    std::string className() const override { return "EMRemarkImageView"; }

    const platform::ImagePtr& image() const { return image_; }
    void setImage(platform::ImagePtr image);
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::string& remark() const { return remark_; }
    void setRemark(const std::string& remark);
    int64_t index = 0;
    bool editing = false;
    // Tiles that give the flag a meaning show it (the bans grid's delete button).
    virtual void setEditing(bool on) { editing = on; }

    void layoutSubviews() override;

private:
    platform::ImagePtr image_;
    std::string remark_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> remarkLabel_;
};
