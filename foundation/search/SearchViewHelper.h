/*
 * Declares the search helper view: the chip strip and its size constants, the text field, the list
 * the chips stand for, and the two callbacks that report edits to the text and the removal of a
 * chip.
 */
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

// A search field with a strip of round chips for the people already chosen;
// tapping a chip takes that person out again.
class SearchViewHelper : public ui::View {
public:
    // Horizontal distance from one chip to the next: a 44-point chip plus a 10-point gap.
    static constexpr double kChipStep = 54;
    // Chips are square and use a corner radius of half this size, so they are drawn as circles.
    static constexpr double kChipSize = 44;

    SearchViewHelper(ui::Rect frame, std::function<void(const std::string&)> textChanged,
                     std::function<void(int index)> dataChange);
    // Creates the helper and adds it to the parent.
    static std::shared_ptr<SearchViewHelper> create(ui::Rect frame, ui::View& parent,
                                                    std::function<void(const std::string&)> textChanged,
                                                    std::function<void(int index)> dataChange);
    std::string className() const override { return "SearchViewHelper"; }

    // nullopt after setShowList(nullopt); otherwise one entry per chip, in chip order.
    const std::optional<std::vector<std::any>>& showList() const { return showList_; }
    void setShowList(std::optional<std::vector<std::any>> list);

    const std::shared_ptr<ui::ScrollView>& scrollview() const { return scrollview_; }
    const std::shared_ptr<ui::TextField>& searchText() const { return searchText_; }
    // Only the Button subviews of the strip, in subview order.
    std::vector<std::shared_ptr<ui::Button>> chips() const;

    // Public so that a chip's touch action can call it; the chip's tag is the index that gets
    // removed.
    void deleteBtn(ui::Button& chip);

private:
    void addSelect(size_t count);

    std::function<void(const std::string&)> textChanged_;
    std::function<void(int)> dataChange_;
    std::shared_ptr<ui::ScrollView> scrollview_;
    std::shared_ptr<ui::TextField> searchText_;
    ui::Rect rect_;
    // Vertical position of the strip, fixed at construction from the frame height.
    int Y_ = 0;
    int SW_ = 0;
    std::optional<std::vector<std::any>> showList_;
    // Token of the text-change observation set up in the constructor.
    platform::ObserverToken textToken_;
};
