#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"

namespace ui {

// One choice of a popup sheet; its index is its place among the choices.
struct SheetChoice {
    std::string title;
    int index = 0;
};

// A sheet of choices from the bottom of the screen in the popup overlay: an
// optional title, the choices in order and a cancel button with the
// overlay's default cancel text. One handler hears the chosen index, or
// kCancelIndex when the sheet was cancelled (its button, or a touch outside
// when the overlay closes on one).
class PopupSheet : public ActionSheet {
public:
    static constexpr int kCancelIndex = -1;
    using Handler = std::function<void(PopupSheet& sheet, int index)>;

    PopupSheet(const std::string& title, const std::vector<std::string>& choices, Handler handler);
    static std::shared_ptr<PopupSheet> create(const std::string& title, const std::vector<std::string>& choices,
                                              Handler handler);

    std::string className() const override { return "PopupSheet"; }

    const std::vector<SheetChoice>& choices() const { return choices_; }
    void show();
    // Taps the choice at `index` (or kCancelIndex) as a user does.
    void choose(int index);

    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

private:
    std::vector<SheetChoice> choices_;
    Handler handler_;
};

using PopupSheetPtr = std::shared_ptr<PopupSheet>;

}  // namespace ui
