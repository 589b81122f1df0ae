#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The screening bar over the circle list: the left half names the sort order,
// the right half the section, each with a small arrow. The bar has no logic:
// its host wires the buttons and rewrites the labels.
class QSCommunityScreeningView : public ui::View {
public:
    static constexpr double kHeight = 45;

    explicit QSCommunityScreeningView(ui::Rect frame = ui::Rect());

    std::string className() const override { return "QSCommunityScreeningView"; }

    const std::shared_ptr<ui::Button>& leftButton();
    const std::shared_ptr<ui::Button>& rightButton();
    const std::shared_ptr<ui::Label>& leftLabel();
    const std::shared_ptr<ui::Label>& rightLabel();
    const std::shared_ptr<ui::ImageView>& leftImgView();
    const std::shared_ptr<ui::ImageView>& rightImgView();

    void layoutSubviews() override;
    void draw(platform::Canvas& canvas) override;

private:
    void placeHalf(ui::Button& button, ui::Label& label, ui::ImageView& arrow);

    std::shared_ptr<ui::Button> leftButton_;
    std::shared_ptr<ui::Button> rightButton_;
    std::shared_ptr<ui::Label> leftLabel_;
    std::shared_ptr<ui::Label> rightLabel_;
    std::shared_ptr<ui::ImageView> leftImgView_;
    std::shared_ptr<ui::ImageView> rightImgView_;
};
