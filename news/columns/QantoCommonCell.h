/*
 * Declares the interview card cell, with the reuse identifier and row height a table registers and
 * sizes it by.
 */
#pragma once

#include <memory>
#include <string>

#include "news/records/newsDataModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The interview card: the item's picture with its title under it and the
// column's name line.
class QantoCommonCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "QantoCommonCell";
    static constexpr double kRowHeight = 334;

    // Both defaults let the cell be made with no arguments and still carry the identifier it is
    // registered under.
    explicit QantoCommonCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             const std::string& reuseIdentifier = kIdentifier);
    std::string className() const override { return "QantoCommonCell"; }

    void setNewsModel(const newsDataModelPtr& model);
    void setSelected(bool selected, bool animated) override { ui::TableViewCell::setSelected(selected, animated); }

    std::shared_ptr<ui::View> bgView;
    std::shared_ptr<ui::ImageView> themeImageView;
    std::shared_ptr<ui::Label> introLabel;
    std::shared_ptr<ui::Label> nameLabel;
    // The last article given to setNewsModel, kept even when it is null.
    newsDataModelPtr newsModel;
};
