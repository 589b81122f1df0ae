#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The section header of the random recommendations: a coloured mark, the
// title of the recommendation type and "换一批", which asks for a new batch.
class RecommendHeadView : public ui::View {
public:
    static constexpr const char* kChangeTitle = "换一批";

    explicit RecommendHeadView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "RecommendHeadView"; }

    std::shared_ptr<ui::Label> markLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> moreBtn;
    uint64_t recommendType = 0;
    std::function<void(bool)> changeBlock;

    // Stores the type; types 0 to 2 also set the mark colour and the title.
    void setRecommendType(uint64_t type);
    void setChangeBlock(std::function<void(bool)> block) { changeBlock = std::move(block); }
    void moreBtnClicked();

    // The title and mark colour of a type (nothing for other values).
    static const char* titleOfType(uint64_t type);
};
