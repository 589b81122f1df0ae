/*
 * Lays out the two-half screening bar. The constructor creates each button, label and arrow
 * through lazy getters and nests each label and arrow inside its half. layoutSubviews then splits
 * the width between the halves and centers each label, with its arrow placed right after it. draw
 * adds a short divider between the halves and a hairline along the bottom. The getters create an
 * object on the first call and return the same one afterwards, so the host can reach and rewrite
 * the labels at any time.
 */
#include "circles/screening/QSCommunityScreeningView.h"

#include "circles/ForumLook.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Window.h"

namespace {

// Grey shared by both lines that draw strokes.
const platform::Color kStroke = platform::Color::rgb(216, 216, 216);

std::shared_ptr<ui::Label> optionLabel(const std::string& text)
{
    auto label = std::make_shared<ui::Label>();
    label->setFont(platform::Font::systemFont(14));
    label->setTextColor(kMarkYellow);
    label->setText(text);
    return label;
}

std::shared_ptr<ui::Button> makeHalf()
{
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setBackgroundColor(platform::Color::clear());
    return button;
}

std::shared_ptr<ui::ImageView> makeArrow()
{
    return std::make_shared<ui::ImageView>(platform::Image::named("home_sort_arrow"));
}

}  // namespace

QSCommunityScreeningView::QSCommunityScreeningView(ui::Rect frame) : ui::View(frame)
{
    setBackgroundColor(platform::Color::white());
    addSubview(leftButton());
    addSubview(rightButton());
    leftButton()->addSubview(leftLabel());
    leftButton()->addSubview(leftImgView());
    rightButton()->addSubview(rightLabel());
    rightButton()->addSubview(rightImgView());
    // Runs once here so the halves are placed before the host lays the bar out; layoutSubviews
    // dereferences the fields directly and relies on the getters above having filled every one.
    layoutSubviews();
}

// Creates the half on the first call and returns the same stored pointer after that; the other
// five getters work the same way.
const std::shared_ptr<ui::Button>& QSCommunityScreeningView::leftButton()
{
    if (!leftButton_) {
        leftButton_ = makeHalf();
    }
    return leftButton_;
}

const std::shared_ptr<ui::Button>& QSCommunityScreeningView::rightButton()
{
    if (!rightButton_) {
        rightButton_ = makeHalf();
    }
    return rightButton_;
}

const std::shared_ptr<ui::Label>& QSCommunityScreeningView::leftLabel()
{
    if (!leftLabel_) {
        // The order the sort list starts with.
        leftLabel_ = optionLabel("按发帖时间  ");
    }
    return leftLabel_;
}

const std::shared_ptr<ui::Label>& QSCommunityScreeningView::rightLabel()
{
    if (!rightLabel_) {
        rightLabel_ = optionLabel("全部  ");
    }
    return rightLabel_;
}

const std::shared_ptr<ui::ImageView>& QSCommunityScreeningView::leftImgView()
{
    if (!leftImgView_) {
        leftImgView_ = makeArrow();
    }
    return leftImgView_;
}

const std::shared_ptr<ui::ImageView>& QSCommunityScreeningView::rightImgView()
{
    if (!rightImgView_) {
        rightImgView_ = makeArrow();
    }
    return rightImgView_;
}

void QSCommunityScreeningView::placeHalf(ui::Button& button, ui::Label& label, ui::ImageView& arrow)
{
    // A zero size asks for the text's natural size, and the label is centered in its half; for
    // example, a 60-wide text in a 187.5-wide half starts at x 63.75.
    const ui::Size text = label.sizeThatFits({0, 0});
    label.setFrame(ui::Rect((button.width() - text.width) / 2, (button.height() - text.height) / 2, text.width,
                            text.height));
    // With no image loaded, the arrow gets a zero size instead of reading through a null image.
    const ui::Size picture = arrow.image() ? arrow.image()->size() : ui::Size();
    // The arrow starts at the label's right edge, so the pair as a whole sits right of center by
    // the arrow's width.
    arrow.setFrame(ui::Rect(label.right(), (button.height() - picture.height) / 2, picture.width, picture.height));
}

void QSCommunityScreeningView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // The right half takes whatever width remains, so the two frames cover it exactly; a width of
    // 375 gives 187.5 and 187.5.
    const double half = width() / 2;
    leftButton_->setFrame(ui::Rect(0, 0, half, height()));
    rightButton_->setFrame(ui::Rect(half, 0, width() - half, height()));
    placeHalf(*leftButton_, *leftLabel_, *leftImgView_);
    placeHalf(*rightButton_, *rightLabel_, *rightImgView_);
}

void QSCommunityScreeningView::draw(platform::Canvas& canvas)
{
    // Uses the screen's width rather than the bar's own, so the lines span the screen whatever
    // width the host gives the bar.
    const double w = ui::Screen::bounds().width();
    // A short divider between the halves, running from 12 to 36 points down; the hairline at 44.5
    // runs along the bottom of the 45-point bar.
    canvas.strokeLine({w / 2, 12}, {w / 2, 36}, 0.5, kStroke);
    canvas.strokeLine({0, 44.5}, {w, 44.5}, 0.5, kStroke);
}
