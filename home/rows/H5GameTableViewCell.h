#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A home row of three H5 game tiles under "h5游戏区"; any tile opens the
// game page. The tiles show sample content until a caller gives captions or
// pictures.
class H5GameTableViewCell : public ui::TableViewCell {
public:
    static constexpr int kTileCount = 3;
    static constexpr int kFirstTileTag = 20;
    // Every tile ends at this height of the row.
    static constexpr double kTilesBottom = 157;

    H5GameTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "H5GameTableViewCell"; }

    std::vector<std::shared_ptr<ui::Label>> titleArr;
    std::vector<std::shared_ptr<ui::ImageView>> backImageArr;
    std::vector<std::string> h5GameBackImageCell;
    std::vector<std::string> h5GameTitleCell;
    std::vector<std::shared_ptr<ui::Button>> tiles;

    void setUPUI();
    // Caption i to tile i; tiles without an entry keep theirs.
    void setH5GameTitleCell(const std::vector<std::string>& titles);
    // The named picture i to tile i; tiles without an entry keep theirs.
    void setH5GameBackImageCell(const std::vector<std::string>& pictureNames);
    void setGameBtn(ui::Control& tile);
    void setMoreBtn() {}

    // The frame of tile `index` (0 to 2) on a screen `width` points wide.
    static ui::Rect tileFrame(int index, double width);
};
