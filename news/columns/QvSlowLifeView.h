#pragma once

#include <memory>
#include <string>

#include "foundation/routes/ScreenRoutes.h"
#include "news/records/newsDataModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The header card of one slow-life article: its cover picture under a shade
// with the title; a tap opens the article.
class QvSlowLifeView : public ui::View, public routes::QvSlowLifeView {
public:
    // The card laid out for the frame.
    static std::shared_ptr<QvSlowLifeView> initWithFrame(const ui::Rect& frame);

    explicit QvSlowLifeView(const ui::Rect& frame);
    std::string className() const override { return "QvSlowLifeView"; }

    void setModel(const newsDataModelPtr& item) override;
    // Opens the article in the detail page.
    void tapClick();

    std::shared_ptr<ui::ImageView> bgImageView;
    std::shared_ptr<ui::Label> defaultLabel;
    std::shared_ptr<ui::View> alphaView;
    newsDataModelPtr model;
};
