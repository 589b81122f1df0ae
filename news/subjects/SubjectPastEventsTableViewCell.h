#pragma once

#include <memory>
#include <string>

#include "news/records/newsDataModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

// A row of the past subjects: the subject's picture across the screen, 130
// points high; the 4 points below it show the list's grey between rows.
class SubjectPastEventsTableViewCell : public ui::TableViewCell {
public:
    static constexpr double kPictureHeight = 130;

    SubjectPastEventsTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "SubjectPastEventsTableViewCell"; }

    void setUI();
    // Shows another record's picture; the same record again changes nothing.
    void setNewsDataModel(const newsDataModelPtr& model);

    std::shared_ptr<ui::ImageView> subjectImage;
    newsDataModelPtr newsDataModel;
};
