#pragma once

#include <memory>
#include <string>

#include "platform/ui/SearchBar.h"

// A search bar without its backdrop, with a plain white field of rounded
// corners 8 points in from the edges.
class EMSearchBar : public ui::SearchBar {
public:
    explicit EMSearchBar(ui::Rect frame = ui::Rect());
    static std::shared_ptr<EMSearchBar> create(ui::Rect frame = ui::Rect());
    std::string className() const override { return "EMSearchBar"; }

    // Titles the first button among the bar's own subviews (the cancel button while shown).
    void setCancelButtonTitle(const std::string& title);
    void layoutSubviews() override;

private:
    void restyle();
};
