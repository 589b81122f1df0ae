/*
 * Builds the slow-life card. The constructor lays out the picture, the shade and the title, and
 * initWithFrame adds the picture's fill and the tap actions. setModel fills the card from an
 * article, and a tap pushes that article's detail page onto the navigation controller of the
 * controller that owns the card.
 */
#include "news/columns/QvSlowLifeView.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/controls/ViewUtils.h"
#include "news/QantoNewsDetailViewController.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"

QvSlowLifeView::QvSlowLifeView(const ui::Rect& frame) : ui::View(frame)
{
    // The layout: the picture fills the card, a dark band along the bottom carries the title.
    const double w = frame.width();
    const double h = frame.height();
    bgImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, h));
    addSubview(bgImageView);
    // The band and the label cover the same bottom 36 points, with the label inset 12 on each
    // side.
    alphaView = std::make_shared<ui::View>(ui::Rect(0, h - 36, w, 36));
    alphaView->setBackgroundColor(platform::Color::black().withAlpha(0.4));
    addSubview(alphaView);
    defaultLabel = std::make_shared<ui::Label>(ui::Rect(12, h - 36, w - 24, 36));
    defaultLabel->setFont(platform::Font::boldSystemFont(15));
    defaultLabel->setTextColor(platform::Color::white());
    addSubview(defaultLabel);
}

std::shared_ptr<QvSlowLifeView> QvSlowLifeView::initWithFrame(const ui::Rect& frame)
{
    auto card = std::make_shared<QvSlowLifeView>(frame);
    card->bgImageView->setClipsToBounds(true);
    card->bgImageView->setContentMode(platform::ContentMode::AspectFill);
    QvSlowLifeView* raw = card.get();
    // The picture alone covers the whole card, so a tap anywhere on it opens the article.
    for (const auto& part : {std::shared_ptr<ui::View>(card->bgImageView), std::shared_ptr<ui::View>(card->defaultLabel),
                             card->alphaView}) {
        part->setUserInteractionEnabled(true);
        // The parts live inside the card: while one is tapped the card is there.
        view_utils::setTapActionWithBlock(*part, [raw] { raw->tapClick(); });
    }
    return card;
}

void QvSlowLifeView::setModel(const newsDataModelPtr& item)
{
    model = item;
    // The card shows the article's indexImg, not the img the interview cell shows.
    image_view_remote::TvSetImageWithUrl(bgImageView, item ? item->indexImg : std::string(),
                                         platform::Image::named("PlaceHolder"));
    defaultLabel->setText(item ? item->title : std::string());
}

void QvSlowLifeView::tapClick()
{
    ui::ViewController* owner = view_utils::ViewController(*this);
    ui::NavigationController* nav = owner ? owner->navigationController() : nullptr;
    // With no navigation controller above the card, a tap does nothing.
    if (!nav) {
        return;
    }
    auto detail = std::make_shared<QantoNewsDetailViewController>();
    detail->setModel(model);
    detail->setType(1);
    detail->setIsImpression(false);
    detail->setTitle("两性百科");
    nav->pushViewController(detail, true);
}
