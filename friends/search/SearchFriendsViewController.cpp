/*
 * Builds the search form as a grouped table. Section 0 holds the free-text field, section 1 holds
 * the gender, occupation and label rows, and the search button sits on the table itself. Each
 * condition row pushes its picker, and the picker answers through backSex, backOccupation or
 * backLabel, which store the choice and reload only that row. The search button turns the field
 * text and conditions into a dictionary through searchDictionary and pushes a results screen
 * holding it. A gender or occupation counts, in the form and in the search, only once its picker
 * has been opened from this form.
 */
#include "friends/search/SearchFriendsViewController.h"

#include "foundation/requests/TvReply.h"
#include "foundation/text/BlankText.h"
#include "friends/search/ChooseGenderViewController.h"
#include "friends/search/PomarSearchResultVC.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/records/DataModel.h"

namespace {

// A height just above zero, so section 1 shows almost no header space.
constexpr double kNoHeight = 0.000000001;

}  // namespace

std::shared_ptr<SearchFriendsViewController> SearchFriendsViewController::self()
{
    return std::static_pointer_cast<SearchFriendsViewController>(sharedController());
}

const std::shared_ptr<ui::TextField>& SearchFriendsViewController::searchName()
{
    if (!searchName_) {
        // The field starts 50 points in and leaves 50 on the right: on a 375-point screen it is
        // 275 wide.
        searchName_ = std::make_shared<ui::TextField>(ui::Rect(50, 13, ui::Screen::bounds().width() - 100, 30));
        searchName_->setPlaceholder(kPlaceholder);
        searchName_->setFont(platform::Font::systemFont(16));
    }
    return searchName_;
}

const std::vector<std::string>& SearchFriendsViewController::tileArr()
{
    if (tileArr_.empty()) {
        // Filled once, in the row order of section 1.
        tileArr_ = {"性别", "职业", "标签"};
    }
    return tileArr_;
}

void SearchFriendsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto& root = view();
    root->setBackgroundColor(platform::Color::white());
    tableView = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Grouped);
    // The page starts below the bar: the table follows the page's size, so its end can be reached.
    tableView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto me = sharedController();
    tableView->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    tableView->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    tableView->setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    root->addSubview(tableView);
    searchName()->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));

    // On the table, so that it scrolls with the form.
    const ui::Rect screen = ui::Screen::bounds();
    searchBtn = ui::Button::create(ui::ButtonType::Custom,
                                   ui::Rect(screen.width() / 30, 0.6 * screen.height(), screen.width() / 1.07, 45));
    searchBtn->setBackgroundColor(platform::Color::rgb(65, 189, 217));
    searchBtn->setCornerRadius(5);
    searchBtn->setTitle("查找");
    searchBtn->titleLabel()->setFont(platform::Font::boldSystemFont(16));
    searchBtn->setTitleColor(platform::Color::white());
    searchBtn->setTitleColor(platform::Color::lightGray(), ui::ControlStateHighlighted);
    std::weak_ptr<SearchFriendsViewController> weak = self();
    // The action holds the screen weakly, so the button, which the table keeps, does not keep the
    // screen alive.
    searchBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto screen = weak.lock()) {
            screen->searchBtnClick(&sender);
        }
    });
    tableView->addSubview(searchBtn);
}

// ---- Answers of the pickers -----------------------------------------------------------------

void SearchFriendsViewController::reloadRow(int section, int row)
{
    if (tableView) {
        // Before the table exists there is nothing to reload; the stored answer still shows once
        // the row is built.
        tableView->reloadRowsAtIndexPaths({ui::IndexPath::forRow(row, section)}, ui::TableViewRowAnimation::None);
    }
}

void SearchFriendsViewController::backName(const std::string& text)
{
    name = text;
    // name is only stored here: searchDictionary reads the field, not name.
    reloadRow(0, 0);
}

void SearchFriendsViewController::backSex(const std::string& text)
{
    sex = text;
    reloadRow(1, 0);
}

void SearchFriendsViewController::backOccupation(const platform::Json& choice)
{
    occupation = TvReply::text(choice, "occupation");
    occupationId = TvReply::text(choice, "occupationId");
    reloadRow(1, 1);
}

void SearchFriendsViewController::backLabel(const platform::Json& choice)
{
    label = TvReply::text(choice, "labels");
    labelIds = TvReply::text(choice, "ids");
    reloadRow(1, 2);
}

// ---- Searching ------------------------------------------------------------------------------

platform::Json SearchFriendsViewController::searchDictionary() const
{
    platform::Json parameters = platform::Json::object();
    // Spaces typed around the name are not looked for.
    parameters["queryData"] = searchName_ ? trimmedText(searchName_->text()) : std::string();
    if (sex && chooseGenderViewController) {
        // The chosen text maps to a code: "男" to "1", "女" to "2", and anything else, such as the
        // "" of "无", to "".
        parameters["gender"] = *sex == "男" ? "1" : *sex == "女" ? "2" : "";
    }
    if (labelIds) {
        // Unlike gender and occupation, labels are sent whenever labelIds holds a value.
        parameters["labels"] = *labelIds;
    }
    if (occupationId && occupationViewController) {
        // After the occupation picker's callback, occupationId holds "", so an empty occId is
        // still sent.
        parameters["occId"] = *occupationId;
    }
    return parameters;
}

void SearchFriendsViewController::searchBtnClick(ui::Control*)
{
    searchName()->resignFirstResponder();
    // Each search gets a new results screen with its own copy of the parameters, so later changes
    // to the form do not reach it.
    auto results = std::make_shared<PomarSearchResultVC>();
    results->setSearchDic(std::make_shared<platform::Json>(searchDictionary()));
    results->setTitle(kResultsTitle);
    if (auto* nav = navigationController()) {
        nav->pushViewController(results, true);
    }
}

bool SearchFriendsViewController::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

// ---- The form -------------------------------------------------------------------------------

int SearchFriendsViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Section 0 has the field row; every other section has three condition rows.
    return section == 0 ? 1 : 3;
}

std::string SearchFriendsViewController::conditionDetail(int row) const
{
    switch (row) {
    case 0:
        // Gender and occupation show under the same conditions that searchDictionary uses to send
        // them; the label row also needs a label text.
        return sex && chooseGenderViewController ? *sex : std::string();
    case 1:
        return occupationId && occupationViewController ? occupation.value_or("") : std::string();
    case 2:
        return labelIds && label ? *label : std::string();
    default:
        return {};
    }
}

std::shared_ptr<ui::TableViewCell> SearchFriendsViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                      const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kCellIdentifier);
    }
    if (indexPath.section == 0) {
        cell->imageView()->setImage(platform::Image::named("pomar_searchfriend_search"));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        cell->textLabel()->setText("");
        cell->detailTextLabel()->setText("");
        auto field = searchName();
        // The single field moves into whichever cell section 0 gets, leaving any earlier cell
        // first.
        field->removeFromSuperview();
        cell->contentView()->addSubview(field);
        return cell;
    }
    // A reused cell may still carry the field: it belongs to section 0 only.
    if (searchName_ && searchName_->superview() == cell->contentView()) {
        searchName_->removeFromSuperview();
    }
    // A reused section-0 cell would bring its search image and no-selection style, so both are
    // reset here.
    cell->imageView()->setImage(nullptr);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    const auto& titles = tileArr();
    // A row beyond the titles gets an empty title.
    cell->textLabel()->setText(size_t(indexPath.row) < titles.size() ? titles[size_t(indexPath.row)] : std::string());
    cell->detailTextLabel()->setText(conditionDetail(indexPath.row));
    return cell;
}

std::string SearchFriendsViewController::titleForFooterInSection(ui::TableView&, int section)
{
    return section == 0 ? kConditionsFooter : "";
}

double SearchFriendsViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return indexPath.section == 0 ? 55 : 45;
}

double SearchFriendsViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? 10 : kNoHeight;
}

double SearchFriendsViewController::heightForFooterInSection(ui::TableView&, int section)
{
    return section == 0 ? 30 : 10;
}

void SearchFriendsViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Only section 1 rows open a picker; the field row does nothing on tap.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != 1) {
        return;
    }
    switch (indexPath.row) {
    case 0:
        openGenderChooser();
        break;
    case 1:
        openOccupationPicker();
        break;
    case 2:
        openLabelPicker();
        break;
    default:
        break;
    }
}

void SearchFriendsViewController::openGenderChooser()
{
    // A fresh chooser is made each time and kept in chooseGenderViewController, which also makes
    // the gender count in the search. It is given sex so that the current choice is checked.
    chooseGenderViewController = std::make_shared<ChooseGenderViewController>();
    chooseGenderViewController->setObjc(self());
    chooseGenderViewController->setChooseGender(sex);
    if (auto* nav = navigationController()) {
        nav->pushViewController(chooseGenderViewController, true);
    }
}

void SearchFriendsViewController::openOccupationPicker()
{
    if (!occupationViewController) {
        // The occupation picker is made only once; later taps push the same picker again.
        occupationViewController = routes::open<routes::OccupationViewController>();
        auto me = self();
        occupationViewController->setObjc(std::weak_ptr<routes::BackOccupationTarget>(me));
        occupationViewController->setChooseNothing("1");
        std::weak_ptr<SearchFriendsViewController> weak = me;
        // The callback sets both occupation texts to "" rather than clearing them, then reloads
        // row (1, 1).
        occupationViewController->setBlock([weak](const std::string&) {
            if (auto screen = weak.lock()) {
                screen->occupation = "";
                screen->occupationId = "";
                screen->reloadRow(1, 1);
            }
        });
    }
    occupationViewController.push(navigationController(), true);
}

void SearchFriendsViewController::openLabelPicker()
{
    // A new label picker is made each time. A current choice is handed to it as its select list,
    // as one DataModel holding the ids and names.
    auto picker = routes::open<routes::LabelViewController>();
    if (labelIds) {
        auto chosen = std::make_shared<DataModel>();
        chosen->setLabelId(*labelIds);
        chosen->setLabelName(label.value_or(""));
        picker->setSelectList({chosen});
    }
    picker->setObjc(std::weak_ptr<routes::BackLabelTarget>(self()));
    picker.push(navigationController(), true);
}
