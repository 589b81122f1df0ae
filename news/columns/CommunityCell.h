#pragma once

#include <memory>
#include <string>

#include "news/records/newsDataModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The column card of the discover feed: the column's mark, name and slogan
// with a "more" button above the column's newest item. The screen that shows
// the card sets the column name, slogan, mark colour and button picture.
class CommunityCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "CommunityCell";
    static constexpr double kRowHeight = 390;
    // The column whose more action opens the headlines list.
    static constexpr const char* kHeadlinesColumn = "鲜煮头条";

    explicit CommunityCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           const std::string& reuseIdentifier = kIdentifier);
    std::string className() const override { return "CommunityCell"; }

    void setModel(const newsDataModelPtr& item);
    void setSelected(bool selected, bool animated) override { ui::TableViewCell::setSelected(selected, animated); }
    // The more button's action.
    void moreBtn();
    // Pushes the column's list: the headlines list for "鲜煮头条", else the
    // column list titled with the column name.
    void moreContent();

    std::shared_ptr<ui::ImageView> ThemeImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> bgView;
    std::shared_ptr<ui::Label> markLabel;
    std::shared_ptr<ui::Label> ThemeLabel;
    std::shared_ptr<ui::Label> ThemeIntroLabel;
    std::shared_ptr<ui::Button> indicatorBtn;
    std::shared_ptr<ui::Label> introLabel;
    newsDataModelPtr model;
};
