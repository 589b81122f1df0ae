#pragma once

#include <memory>
#include <string>
#include <vector>

#include "news/records/newsDataModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

// Row 3 of the home table, "Lunavi故事": the current subject (the first of
// the list the home screen hands over) as one wide picture, and a "往期"
// link with its arrow to the past subjects. The picture opens the subject's
// detail page; without a subject it opens nothing.
//
// The cell also carries a strip of six circular subject buttons (`setUI`),
// which no row builds.
class SubjectTableViewCell : public ui::TableViewCell {
public:
    using List = std::shared_ptr<std::vector<newsDataModelPtr>>;

    static constexpr double kRowHeight = 183;  // the picture's bottom edge
    static constexpr const char* kPlaceholder = "home_audio_topic_placeholder";

    SubjectTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "SubjectTableViewCell"; }

    // The row layout.
    void setSubjectUI();
    // Keeps the list (the home screen's own object) and shows the first subject's picture.
    void setSubjectOneArrCell(const List& subjectArr);
    // The "往期" link and its arrow: the past subjects.
    void setpastEvents();
    // A tap on the picture: the first subject's page.
    void setImageClick();

    // The strip layout: six circular buttons in a scroll view twice the screen wide.
    void setUI();
    // Texts of the upper and lower labels of the strip's buttons, one a label.
    void setSubjectTitleName(const std::vector<std::string>& names);
    void setTitleName(const std::vector<std::string>& names);
    void setBtn(ui::Button& button) {}

    std::shared_ptr<ui::ImageView> subjectImage;
    List subjectOneArrCell;
    std::vector<std::string> subjectTitleName;
    std::vector<std::string> TitleName;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::vector<std::shared_ptr<ui::Label>> subjectTag;
    std::vector<std::shared_ptr<ui::Label>> titleTag;

    std::shared_ptr<ui::Button> pastEventsButton;
    std::shared_ptr<ui::ImageView> arrowImage;

private:
    std::shared_ptr<ui::TableViewCell> selfCell();
};
