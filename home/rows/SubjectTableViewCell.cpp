/*
 * Builds a home row with a section header, a "往期" link with an arrow, and one wide picture of the
 * first subject in the list it is given. The constructor lays the row out through setSubjectUI.
 * setSubjectOneArrCell stores the list and loads the first entry's picture over the placeholder.
 * Taps on the link or the arrow push the subject list, and a tap on the picture pushes the detail
 * page for that same first entry, each onto the navigation controller of the view controller that
 * holds the cell. setUI and the two name setters build and fill a separate strip of six round
 * buttons, whose labels sit index by index in subjectTag and titleTag.
 */
#include "home/rows/SubjectTableViewCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/controls/ViewUtils.h"
#include "home/rows/HomeSectionHeader.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const char* const kStoriesTitle = "Lunavi故事";
constexpr int kStripButtons = 6;

// Looks up the view controller that holds the cell and returns its navigation controller, or null
// when no controller is found; both push paths use whatever this returns.
ui::NavigationController* navigationOf(const ui::View& cell)
{
    ui::ViewController* owner = view_utils::ViewController(cell);
    return owner ? owner->navigationController() : nullptr;
}

}  // namespace

SubjectTableViewCell::SubjectTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(platform::Color::white());
    setSubjectUI();
}

void SubjectTableViewCell::setSubjectUI()
{
    const double w = ui::Screen::bounds().width();
    addHomeSectionHeader(*contentView(), kStoriesTitle);

    // The cell owns these views, so their actions reach it through a plain pointer.
    pastEventsButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect(w - 8 - 50 - 8, 23, 30, 15));
    pastEventsButton->setTitle("往期");
    pastEventsButton->setTitleColor(platform::Color::black());
    pastEventsButton->titleLabel()->setFont(platform::Font::systemFont(13));
    pastEventsButton->addTarget([this](ui::Control&) { setpastEvents(); }, ui::ControlEventTouchUpInside);
    contentView()->addSubview(pastEventsButton);

    // Placed 7 points right of the link. On a 375-point screen the link spans 309 to 339, so the
    // arrow spans 346 to 361.
    arrowImage = std::make_shared<ui::ImageView>(ui::Rect(pastEventsButton->right() + 5 + 2, 23.5, 15, 15));
    arrowImage->setImage(platform::Image::named("home_more_large"));
    // Enabled so the tap action attached on the next line can receive touches; the arrow then runs
    // the same handler as the link.
    arrowImage->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*arrowImage, [this] { setpastEvents(); });
    contentView()->addSubview(arrowImage);

    // Runs from y 53 to 183, the row height kRowHeight names.
    subjectImage = std::make_shared<ui::ImageView>(ui::Rect(0, 53, w, 130));
    subjectImage->setImage(platform::Image::named(kPlaceholder));
    subjectImage->setContentMode(platform::ContentMode::AspectFill);
    subjectImage->setClipsToBounds(true);
    subjectImage->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*subjectImage, [this] { setImageClick(); });
    contentView()->addSubview(subjectImage);
}

void SubjectTableViewCell::setSubjectOneArrCell(const List& subjectArr)
{
    subjectOneArrCell = subjectArr;
    // A null list, an empty list or a null first entry loads nothing, so the picture keeps
    // whatever it showed before.
    if (subjectOneArrCell && !subjectOneArrCell->empty() && subjectOneArrCell->front()) {
        image_view_remote::TvSetImageWithUrl(subjectImage, subjectOneArrCell->front()->img,
                                             platform::Image::named(kPlaceholder));
    }
}

void SubjectTableViewCell::setpastEvents()
{
    // Holds a shared reference to the cell until the method returns, so the cell stays alive while
    // the new screen is opened and pushed.
    auto keep = sharedView();
    auto list = routes::open<routes::SubjectViewController>();
    if (list) {
        list.screen()->setTitle("往期故事");
    }
    list.push(navigationOf(*this), true);
}

void SubjectTableViewCell::setImageClick()
{
    // The same three checks as setSubjectOneArrCell, so the page opened is always for the entry
    // whose picture was loaded.
    if (!subjectOneArrCell || subjectOneArrCell->empty() || !subjectOneArrCell->front()) {
        return;  // no subject yet: nothing to open
    }
    auto keep = sharedView();
    auto detail = routes::open<routes::SubjectDetailsViewController>();
    if (detail) {
        detail.screen()->setTitle("详情");
    }
    detail->setNewsDataModel(subjectOneArrCell->front());
    detail.push(navigationOf(*this), true);
}

void SubjectTableViewCell::setUI()
{
    const double w = ui::Screen::bounds().width();
    // Emptied so the lists hold only this strip's labels, in button order.
    subjectTag.clear();
    titleTag.clear();
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, 120));
    // Buttons sit 2w/6 apart. With w = 375 they start at 16, 141, 266, 391, 516 and 641, so the
    // last three stay off screen until the strip is scrolled.
    scrollView->setContentSize(ui::Size{2 * w, 100});
    scrollView->setScrollEnabled(true);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    addSubview(scrollView);
    auto band = std::make_shared<ui::View>(ui::Rect(0, 0, w, 8));
    band->setBackgroundColor(platform::Color::rgb(238, 238, 238));
    addSubview(band);

    for (int i = 0; i < kStripButtons; ++i) {
        auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(i * (2 * w / 6) + 16, 23, 90, 90));
        button->setBackgroundColor(platform::Color::white());
        button->layer().borderColor = platform::Color::black();
        button->layer().borderWidth = 1;
        button->setClipsToBounds(true);
        // Half of the 90-point height, so each square button shows as a circle.
        button->setCornerRadius(button->height() / 2);
        button->setTag(10 + i);
        // Captured as a plain pointer, so the closure stored on the button does not hold the
        // button itself.
        ui::Button* raw = button.get();
        button->addTarget([this, raw](ui::Control&) { setBtn(*raw); }, ui::ControlEventTouchUpInside);
        scrollView->addSubview(button);

        auto makeLabel = [&](double y, const std::string& text) {
            auto label = std::make_shared<ui::Label>(ui::Rect(0, y, button->width(), 30));
            label->setTextAlignment(platform::TextAlignment::Center);
            label->setTextColor(platform::Color::black());
            label->setFont(platform::Font::boldSystemFont(14));
            label->setText(text);
            button->addSubview(label);
            return label;
        };
        // On a 90-point button the upper label starts at y 20 and the lower one at y 40, both 30
        // points tall.
        subjectTag.push_back(makeLabel(button->height() / 2 - 25, "专题一"));
        titleTag.push_back(makeLabel(button->height() / 2 - 5, ""));
    }
}

void SubjectTableViewCell::setSubjectTitleName(const std::vector<std::string>& names)
{
    // The whole list is stored, even names beyond the label count, which are kept but not shown.
    subjectTitleName = names;
    // A list shorter than the labels names only the first ones.
    for (size_t k = 0; k < subjectTag.size() && k < names.size(); ++k) {
        subjectTag[k]->setText(names[k]);
    }
}

void SubjectTableViewCell::setTitleName(const std::vector<std::string>& names)
{
    // Same rule as setSubjectTitleName, applied to the lower labels.
    TitleName = names;
    for (size_t k = 0; k < titleTag.size() && k < names.size(); ++k) {
        titleTag[k]->setText(names[k]);
    }
}
