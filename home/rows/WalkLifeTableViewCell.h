#pragma once

#include <memory>
#include <string>
#include <vector>

#include "news/records/newsDataModel.h"
#include "platform/ui/TableViewCell.h"

// Row 2 of the home table: the slow-life articles and the "more" tile. It
// keeps the home screen's own list object (not a copy), so a later reply
// that refills that list shows when the row is next configured.
class WalkLifeTableViewCell : public ui::TableViewCell {
public:
    using List = std::shared_ptr<std::vector<newsDataModelPtr>>;

    WalkLifeTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "WalkLifeTableViewCell"; }

    void setWalkLifeArrCell(const List& walkLifeArr) { walkLifeArrCell = walkLifeArr; }
    void setMoreWalkLifeCellStr(const std::string& moreWalkLifeStr) { moreWalkLifeCellStr = moreWalkLifeStr; }

    List walkLifeArrCell;
    std::string moreWalkLifeCellStr;
};
