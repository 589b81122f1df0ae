#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"

// The chip of one label on the label picker (and its delete button on the
// strip of selected labels): a button carrying the label's fields.
class LabelButn : public ui::Button {
public:
    explicit LabelButn(ui::Rect frame = ui::Rect()) : ui::Button(ui::ButtonType::Custom, frame) {}
    std::string className() const override { return "LabelButn"; }

    std::optional<std::string> labelId;
    std::optional<std::string> labelName;
    platform::Color bgColor = platform::Color::white();
    bool selectStatus = false;
    int32_t page = 0;  // not used

    // Both carry the same label id (an absent id equals none).
    bool sameLabel(const std::optional<std::string>& id) const { return labelId && id && *labelId == *id; }
};
