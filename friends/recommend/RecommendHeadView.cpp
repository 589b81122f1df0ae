/*
 * Lays out the section header: a small rounded mark at the left, the title beside it and the "换一批"
 * button at the right, each centred on the frame's height. setRecommendType chooses the title and
 * the mark colour by type. The button calls moreBtnClicked, which hands true to changeBlock.
 */
#include "friends/recommend/RecommendHeadView.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

RecommendHeadView::RecommendHeadView(ui::Rect frame) : ui::View(frame)
{
    const double width = ui::Screen::bounds().width();
    markLabel = std::make_shared<ui::Label>(ui::Rect(12, 0, 8, 20));
    // The mark is centred on the frame's own height: a 45-point header puts the 20-point mark's
    // top at y 12.5.
    markLabel->setCenterY(frame.height() / 2);
    markLabel->setCornerRadius(4);
    markLabel->setClipsToBounds(true);
    addSubview(markLabel);

    // The title's width comes from the screen, not the frame, leaving 100 points for the mark and
    // the button.
    titleLabel = std::make_shared<ui::Label>(ui::Rect(markLabel->right() + 6, 0, width - 100, 25));
    titleLabel->setCenterY(markLabel->centerY());
    titleLabel->setFont(platform::Font::systemFont(14));
    titleLabel->setTextColor(platform::Color::rgb(74, 74, 74));
    addSubview(titleLabel);

    // On a 375-point screen the 40-point button sits at x 320, 15 points from the right edge.
    moreBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(width - 55, 0, 40, 22));
    moreBtn->setCenterY(frame.height() / 2);
    moreBtn->setTitle(kChangeTitle);
    moreBtn->titleLabel()->setFont(platform::Font::systemFont(12));
    moreBtn->setTitleColor(platform::Color::rgb(104, 104, 104));
    moreBtn->setTitleColor(platform::Color::black(), ui::ControlStateHighlighted);
    // The button lives in this view: it reaches the view without owning it.
    auto* me = this;
    moreBtn->addAction(ui::ControlEventTouchUpInside, [me](ui::Control&) { me->moreBtnClicked(); });
    addSubview(moreBtn);
}

const char* RecommendHeadView::titleOfType(uint64_t type)
{
    switch (type) {
    case 0:
        return "一起点赞的邻友";
    case 1:
        return "转发过相同文章的邻友";
    case 2:
        return "最近登录时间相同的邻友";
    default:
        return nullptr;
    }
}

void RecommendHeadView::setRecommendType(uint64_t type)
{
    recommendType = type;
    const char* title = titleOfType(type);
    if (!title) {
        // Other types keep the stored number but leave the mark and the title as they were.
        return;
    }
    // The colours are indexed by type; the check above keeps the index within 0 to 2.
    static const platform::Color marks[] = {platform::Color::rgb(86, 208, 235), platform::Color::rgb(243, 165, 54),
                                            platform::Color::rgb(76, 218, 185)};
    markLabel->setBackgroundColor(marks[type]);
    titleLabel->setText(title);
}

void RecommendHeadView::moreBtnClicked()
{
    if (changeBlock) {
        // The callback may replace the header; the block stays for this call.
        auto block = changeBlock;
        block(true);
    }
}
