#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

// The questionnaire's height-and-weight step: two fields with their units
// ("cm", "kg") always shown at their right ends. Nothing typed is checked
// while typing; the questionnaire goes on only when both fields hold a
// measure (isMeasure).
class HW_eightView : public ui::View {
public:
    // The step with the given frame and a clear background, its fields set
    // up by initField.
    static std::shared_ptr<HW_eightView> initWithFrame(ui::Rect frame);

    explicit HW_eightView(ui::Rect frame);
    std::string className() const override { return "HW_eightView"; }

    // Both fields show their unit label (30 by 30, system font 15, black) at all times.
    void initField();

    // Whether a text is a height or weight: a decimal number above zero
    // (digits with at most one point, "170" or "65.5"; blanks around it are
    // left out). "0", ".", "-1", "1e3" and "abc" are none.
    static bool isMeasure(const std::string& text);

    const std::shared_ptr<ui::TextField>& heightField() const { return heightField_; }
    const std::shared_ptr<ui::TextField>& weightField() const { return weightField_; }
    void setHeightField(std::shared_ptr<ui::TextField> field) { heightField_ = std::move(field); }
    void setWeightField(std::shared_ptr<ui::TextField> field) { weightField_ = std::move(field); }

private:
    // The layout its resource gives the step: a card with a captioned row per field.
    void loadLayout();

    std::shared_ptr<ui::TextField> heightField_;
    std::shared_ptr<ui::TextField> weightField_;
};
