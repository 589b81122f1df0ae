#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class TvDropdownMenu;
class TvTitleMenuViewController;

// The section header of the showcase grid: the theme picture, a mark, the
// shown gender filter with the button that opens the filter's drop-down, and
// the button that starts an application (the questionnaire, whatever the
// member's application state). The host sets block to change its gender
// filter (0 any, 1 women, 2 men); the header itself never calls it, and a
// choice in the drop-down only closes the drop-down.
class ImpressionHeadView : public ui::CollectionReusableView {
public:
    static constexpr const char* reuseIdentifier = "ImpressionHeadView";
    static constexpr double kHeight = 261;
    // The size of the drop-down's list: two rows of 50 points.
    static constexpr double kMenuWidth = 100;
    static constexpr double kMenuHeight = 100;

    explicit ImpressionHeadView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "ImpressionHeadView"; }

    std::shared_ptr<ui::ImageView> ThemeImageView;
    std::shared_ptr<ui::Label> markLabel;
    std::shared_ptr<ui::Label> genderChoosenLabel;
    std::shared_ptr<ui::Button> funcBtn;
    std::shared_ptr<ui::Button> createrButton;
    std::vector<std::string> menuTitleArr;

    std::function<void(unsigned index)> block;
    void setBlock(std::function<void(unsigned index)> value) { block = std::move(value); }

    void awakeFromNib();
    void layoutSubviews() override;
    void funcBtnClick();
    void showDropDownMenu();
    void createrBtn();

    // The options the drop-down offers while `shown` is the label's text.
    std::vector<std::string> menuTitlesBesides(const std::string& shown) const;
    // The drop-down last opened (null once it closed).
    std::shared_ptr<TvDropdownMenu> openMenu() const { return menu_.lock(); }

private:
    void buildControls();

    std::weak_ptr<TvDropdownMenu> menu_;
};

using ImpressionHeadViewPtr = std::shared_ptr<ImpressionHeadView>;
