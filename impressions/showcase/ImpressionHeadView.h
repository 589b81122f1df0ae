#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"

// The section header of the showcase grid. The host sets block to change its
// gender filter (0 any, 1 women, 2 men); the header itself never calls it.
class ImpressionHeadView : public ui::CollectionReusableView {
public:
    static constexpr const char* reuseIdentifier = "ImpressionHeadView";

    explicit ImpressionHeadView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "ImpressionHeadView"; }

    std::function<void(unsigned index)> block;
    void setBlock(std::function<void(unsigned index)> value) { block = std::move(value); }
};

using ImpressionHeadViewPtr = std::shared_ptr<ImpressionHeadView>;
