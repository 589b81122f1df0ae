#pragma once

#include <memory>
#include <string>

#include "news/records/newsDataModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The article card of the column lists and the discover feed: the item's
// picture, title and summary in a bordered card with a quote mark.
class CommunityNoHeadCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "CommunityNoHeadCell";
    // The height of a row that shows the card.
    static constexpr double kRowHeight = 334;

    explicit CommunityNoHeadCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 const std::string& reuseIdentifier = kIdentifier);
    std::string className() const override { return "CommunityNoHeadCell"; }

    void setNewsModel(const newsDataModelPtr& model);
    void setSelected(bool selected, bool animated) override { ui::TableViewCell::setSelected(selected, animated); }

    std::shared_ptr<ui::Button> indicatorBtn;
    std::shared_ptr<ui::ImageView> themeImageView;
    std::shared_ptr<ui::Label> themeLabel;
    std::shared_ptr<ui::Label> introLabel;
    std::shared_ptr<ui::View> bgView;
    newsDataModelPtr newsModel;
};
