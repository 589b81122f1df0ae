#pragma once

#include <memory>
#include <string>

#include "news/records/NewsOffLineModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A headline row: the list picture, the title, two lines of summary and the
// tag picture of the item's kind. It shows a row and keeps no reference to it.
class NewsListCell : public ui::TableViewCell {
public:
    NewsListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "NewsListCell"; }

    // Fills the row from an item or an offline record. A kind without a tag
    // picture (and an offline record, whose kind is text) leaves the tag as it was.
    void setModel(const NewsRow& model);
    void setSelected(bool selected, bool animated) override { ui::TableViewCell::setSelected(selected, animated); }

    // The tag picture of a kind; empty for a kind without one.
    static std::string tagPictureName(int64_t type);

    std::shared_ptr<ui::ImageView> NewsImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> introductinLabel;
    std::shared_ptr<ui::ImageView> typeImageView;

private:
    void setupView();
};
