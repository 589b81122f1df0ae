#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The head of a section's topic list: the section's icon, name and one-line
// description over a thin line. It scrolls with the list.
class QSStickHeaderView : public ui::View {
public:
    explicit QSStickHeaderView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "QSStickHeaderView"; }

    // Made on first use.
    const std::shared_ptr<ui::View>& lineView();
    const std::shared_ptr<ui::ImageView>& iconImgView();
    const std::shared_ptr<ui::Label>& nameLabel();
    const std::shared_ptr<ui::Label>& describeLabel();

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::View> lineView_;
    std::shared_ptr<ui::ImageView> iconImgView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> describeLabel_;
};
