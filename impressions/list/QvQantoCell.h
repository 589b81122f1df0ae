#pragma once

#include <memory>
#include <string>

#include "impressions/records/QSFriendInfoModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The card of one impression in the impression list: the impression's
// picture, the member's name, the kind of interview, age, occupation and the
// introduction. Rows are the record's `introHeight` plus kFixedHeight high;
// the introduction label takes `introHeight` of that, the width it was
// measured for (the screen width less 26).
class QvQantoCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "QvQantoCell";
    // What a row holds besides its introduction.
    static constexpr double kFixedHeight = 380;
    // The layout of the card (what the cell's layout resource holds).
    static constexpr double kCardInset = 8;
    static constexpr double kPictureHeight = 270;
    static constexpr double kIntroTop = 342;

    explicit QvQantoCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                         const std::string& reuseIdentifier = kIdentifier);
    std::string className() const override { return "QvQantoCell"; }

    // Builds a cell from its layout and runs awakeFromNib, as loading it does.
    static std::shared_ptr<QvQantoCell> loadFromNib();
    void awakeFromNib();

    void setModel(const QSFriendInfoModelPtr& record);
    // The interview kind's text: 10 in person, anything else online.
    static std::string interviewText(int64_t impressType);

    void layoutSubviews() override;

    QSFriendInfoModelPtr model;
    std::shared_ptr<ui::View> bgView;
    std::shared_ptr<ui::ImageView> indicatorView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> interviewLabel;
    std::shared_ptr<ui::Label> ageLabel;
    std::shared_ptr<ui::Label> occupationLabel;
    std::shared_ptr<ui::Label> introLabel;
};
