/*
 * Two stacked layers draw the bar. Underneath, twoView fills the whole bar in the "no" colour and
 * twoLabel shows the caption in the progress colour. On top, oneView is filled in the progress
 * colour, clips to its bounds and holds oneLabel, whose caption is in the "no" colour. Only
 * oneView's width follows the progress, so the caption switches colour at the fill edge.
 */
#include "foundation/controls/ZDProgressView.h"

ZDProgressView::ZDProgressView(ui::Rect frame) : View(frame)
{
    // zdInit must run before zdFrame, which sizes the subviews it creates.
    zdInit();
    zdFrame(frame);
}

void ZDProgressView::zdInit()
{
    layer().borderWidth = 1;
    twoView_ = std::make_shared<ui::View>();
    twoView_->setClipsToBounds(true);
    addSubview(twoView_);
    twoLabel_ = std::make_shared<ui::Label>();
    twoLabel_->setTextAlignment(platform::TextAlignment::Center);
    twoLabel_->setClipsToBounds(true);
    twoLabel_->setBackgroundColor(platform::Color::clear());
    addSubview(twoLabel_);
    oneView_ = std::make_shared<ui::View>();
    oneView_->setClipsToBounds(true);
    addSubview(oneView_);
    oneLabel_ = std::make_shared<ui::Label>();
    oneLabel_->setTextAlignment(platform::TextAlignment::Center);
    oneLabel_->setClipsToBounds(true);
    oneLabel_->setCornerRadius(5);
    oneLabel_->setBackgroundColor(platform::Color::clear());
    oneView_->addSubview(oneLabel_);
}

void ZDProgressView::zdFrame(const ui::Rect& frame)
{
    const double w = frame.width();
    const double h = frame.height();
    // Qualified because this class's setCornerRadius(int) only stores the value.
    View::setCornerRadius(h / 2);
    setClipsToBounds(true);
    // This sets oneView to full width, so after a setFrame the bar shows as full until setProgress
    // is called again.
    oneView_->setFrame(ui::Rect(0, 0, w, h));
    oneView_->setCornerRadius(h / 2);
    oneLabel_->setFrame(ui::Rect(0, 0, w, h));
    twoView_->setFrame(ui::Rect(0, 0, w, h));
    twoLabel_->setFrame(ui::Rect(0, 0, w, h));
}

void ZDProgressView::setFrame(const ui::Rect& frame)
{
    View::setFrame(frame);
    zdFrame(frame);
}

void ZDProgressView::setProgress(double progress)
{
    progress_ = progress;
    // Example: width 200 and progress 0.25 give oneView a width of 50. oneLabel stays 200 wide at
    // x 0, so its text lies exactly over twoLabel's and is cut off at x 50.
    oneView_->setFrame(ui::Rect(0, 0, width() * progress, height()));
}

void ZDProgressView::setText(const std::string& text)
{
    text_ = text;
    oneLabel_->setText(text);
    twoLabel_->setText(text);
}

void ZDProgressView::setTextFont(const platform::Font& font)
{
    oneLabel_->setFont(font);
    twoLabel_->setFont(font);
}

void ZDProgressView::setNoColor(const platform::Color& color)
{
    oneLabel_->setTextColor(color);
    twoView_->setBackgroundColor(color);
}

void ZDProgressView::setPrsColor(const platform::Color& color)
{
    layer().borderColor = color;
    twoLabel_->setTextColor(color);
    oneView_->setBackgroundColor(color);
}

void ZDProgressView::setBorderWidth(int width)
{
    layer().borderWidth = width;
}
