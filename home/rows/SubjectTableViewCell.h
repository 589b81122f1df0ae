#pragma once

#include <memory>
#include <string>
#include <vector>

#include "news/records/newsDataModel.h"
#include "platform/ui/TableViewCell.h"

// Row 3 of the home table: the current subject (the first of the list it is given).
class SubjectTableViewCell : public ui::TableViewCell {
public:
    using List = std::shared_ptr<std::vector<newsDataModelPtr>>;

    SubjectTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "SubjectTableViewCell"; }

    void setSubjectOneArrCell(const List& subjectArr) { subjectOneArrCell = subjectArr; }

    List subjectOneArrCell;
};
