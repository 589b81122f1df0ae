/*
 * Lets the user tick several followed users, in the sectioned main table and in the search
 * results, and hands them to the delegate when Done is tapped. loadDataSource fetches the followed
 * users, files them with sortRecords and pre-ticks those matching the presets in SelectedArray_.
 * selectedContacts is the one chosen list both tables read. Changes go through choose or unchoose,
 * which redraw the footer strip of avatars and the count on Done. Rows of preset users can be
 * locked against editing. Search results are re-ticked from selectedContacts each time they
 * arrive.
 */
#include "friends/picker/ContactSelectionViewController.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "foundation/controls/BaseTableViewCell.h"
#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/Localized.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "friends/lists/ListSearchParts.h"
#include "friends/picker/EMRemarkImageView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/graphics/Image.h"

namespace {

const platform::Color kStripBackground = platform::Color::rgbf(242 / 255.0, 242 / 255.0, 242 / 255.0);
const platform::Color kYellow = platform::Color::rgb(248, 215, 28);

// Any result not holding a FriendDataPtr becomes null.
FriendDataPtr userOf(const std::any& item)
{
    const auto* user = std::any_cast<FriendDataPtr>(&item);
    return user ? *user : nullptr;
}

// Compares two texts, ignoring the case of ASCII letters.
int compareIgnoringCase(const std::string& a, const std::string& b)
{
    // Only the bytes A to Z are folded. Every other byte, including the UTF-8 bytes of non-Latin
    // names, compares by its unsigned value.
    auto folded = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
    };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned x = folded(a[i]);
        const unsigned y = folded(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // When the texts are equal up to the shorter length, the shorter one sorts first. For example,
    // "ann" comes before "Anna": a, n, n match, then size 3 is less than 4, giving -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const std::string& nameOf(const ContactSelectionViewController::Record& record)
{
    // A null record, or one with no name, compares as the empty text and so sorts before every
    // named record.
    static const std::string none;
    return record && record->userName ? *record->userName : none;
}

}  // namespace

ContactSelectionViewController::ContactSelectionViewController()
{
    // Records are sectioned by user name. A null record, or one without a name, gives no text.
    objectComparisonStringBlock = [](const Record& record) -> std::optional<std::string> {
        return record ? record->userName : std::nullopt;
    };
    // Records order by name, ignoring ASCII case.
    comparisonObjectSelector = [](const Record& a, const Record& b) {
        return compareIgnoringCase(nameOf(a), nameOf(b));
    };
}

ContactSelectionViewController::~ContactSelectionViewController() = default;

// ---- Lazily made parts ----------------------------------------------------------------

const std::shared_ptr<EMSearchBar>& ContactSelectionViewController::searchBar()
{
    if (!searchBar_) {
        searchBar_ = list_parts::makeSearchBar(as<ui::SearchBarDelegate>());
        // A 44-point bar across the top. viewDidLoad places the table below it using its height.
        searchBar_->setFrame(ui::Rect(0, 0, view()->width(), 44));
        searchBar_->setAutoresizingMask(ui::FlexibleRightMargin | ui::FlexibleBottomMargin);
    }
    return searchBar_;
}

const std::shared_ptr<EMSearchDisplayController>& ContactSelectionViewController::searchController()
{
    if (!searchController_) {
        searchController_ = EMSearchDisplayController::create(searchBar(), this);
        // Results are multi-select rows in editing mode with the same yellow tint as the main
        // table, so ticks look alike in both.
        searchController_->editingStyle = ui::TableViewCellEditingStyle::MultiSelect;
        auto& results = *searchController_->searchResultsTableView();
        results.setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        results.setEditing(true);
        results.setTintColor(kYellow);
        std::weak_ptr<ui::ViewController> weak = sharedController();
        // Each block re-locks this weak reference. The search controller is owned by this
        // controller, so a strong capture would form a cycle.
        auto self = [weak] { return std::dynamic_pointer_cast<ContactSelectionViewController>(weak.lock()); };
        searchController_->cellForRowAtIndexPathCompletion = [self](ui::TableView& table, const ui::IndexPath& path) {
            auto me = self();
            // Once the screen is gone, a blank cell is returned in place of a user cell.
            return me ? me->userCell(table, me->resultAt(path))
                      : std::shared_ptr<ui::TableViewCell>(std::make_shared<BaseTableViewCell>());
        };
        searchController_->heightForRowAtIndexPathCompletion = [](ui::TableView&, const ui::IndexPath&) {
            return kSearchRowHeight;
        };
        searchController_->canEditRowAtIndexPathBlock = [self](ui::TableView&, const ui::IndexPath& path) {
            auto me = self();
            if (!me) {
                return false;
            }
            auto user = me->resultAt(path);
            // A result is locked only when something is already chosen and the user is a preset.
            // With nothing chosen, every result row stays editable.
            return !(!me->selectedContacts.empty() && user && me->isBlockUsername(user->hxKey.value_or("")));
        };
        searchController_->didSelectRowAtIndexPathCompletion = [self](ui::TableView&, const ui::IndexPath& path) {
            auto me = self();
            auto user = me ? me->resultAt(path) : nullptr;
            // A missing user or an already chosen one is ignored, so a tap cannot add anyone
            // twice.
            if (!user || me->isChosen(user)) {
                return;
            }
            // The user's row in the main table is ticked too when it is listed there, keeping both
            // tables in step.
            if (auto main = me->pathOf(user)) {
                me->tableView()->selectRowAtIndexPath(*main, false, ui::TableViewScrollPosition::None);
            }
            me->choose(user);
        };
        searchController_->didDeselectRowAtIndexPathCompletion = [self](ui::TableView& table,
                                                                        const ui::IndexPath& path) {
            // The result row is unticked first, whatever follows.
            table.deselectRowAtIndexPath(path, true);
            auto me = self();
            auto user = me ? me->resultAt(path) : nullptr;
            // Only a chosen user is removed, and the matching main-table row is unticked with it.
            if (!user || !me->isChosen(user)) {
                return;
            }
            if (auto main = me->pathOf(user)) {
                me->tableView()->deselectRowAtIndexPath(*main, false);
            }
            me->unchoose(user);
        };
    }
    return searchController_;
}

const std::shared_ptr<ui::View>& ContactSelectionViewController::footerView()
{
    if (!footerView_) {
        const double width = view()->width();
        // Pinned to the bottom edge. viewDidLoad shortens the table by this height.
        footerView_ = std::make_shared<ui::View>(ui::Rect(0, view()->height() - kFooterHeight, width, kFooterHeight));
        footerView_->setAutoresizingMask(ui::FlexibleRightMargin | ui::FlexibleTopMargin);
        footerView_->setBackgroundColor(kStripBackground);
        footerView_->addSubview(footerScrollView());
        footerView_->addSubview(doneButton());
    }
    return footerView_;
}

const std::shared_ptr<ui::ScrollView>& ContactSelectionViewController::footerScrollView()
{
    if (!footerScrollView_) {
        // Leaves room on the right for Done: the strip ends at width - 90 and the button spans
        // width - 80 to width - 10.
        footerScrollView_ =
            std::make_shared<ui::ScrollView>(ui::Rect(10, 0, view()->width() - 100, kFooterHeight - 5));
        footerScrollView_->setBackgroundColor(platform::Color::clear());
    }
    return footerScrollView_;
}

const std::shared_ptr<ui::Button>& ContactSelectionViewController::doneButton()
{
    if (!doneButton_) {
        doneButton_ =
            ui::Button::create(ui::ButtonType::Custom, ui::Rect(view()->width() - 80, 8, 70, kFooterHeight - 16));
        doneButton_->setBackgroundColor(kYellow);
        doneButton_->setTitleColor(platform::Color::white());
        doneButton_->titleLabel()->setFont(platform::Font::systemFont(14));
        // Half the height rounds both ends of the button, which is kFooterHeight - 16 tall.
        doneButton_->setCornerRadius(doneButton_->height() / 2);
        doneButton_->setTitle(Localized("ok"));
        std::weak_ptr<ui::ViewController> weak = sharedController();
        // The action holds the controller weakly, so a tap after it has gone does nothing.
        doneButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& button) {
            if (auto self = std::dynamic_pointer_cast<ContactSelectionViewController>(weak.lock())) {
                self->doneAction(&button);
            }
        });
    }
    return doneButton_;
}

// ---- Life cycle ---------------------------------------------------------------------------

void ContactSelectionViewController::viewDidLoad()
{
    EMChooseViewController::viewDidLoad();
    setTitle(Localized("title.chooseContact"));
    auto& root = view();
    root->setBackgroundColor(platform::Color::white());
    root->addSubview(searchBar());
    root->addSubview(footerView());
    auto& table = tableView();
    // Editing mode shows the multi-select ticks on every row.
    table->setEditing(true);
    const double top = searchBar()->height();
    // The table fills the space between the bar and the footer. For example, a 600-point view with
    // a 44-point bar and footer height F gives a table 556 - F tall.
    table->setFrame(ui::Rect(0, top, root->width(), root->height() - top - footerView()->height()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(platform::Color::white());
    table->setAutoresizingMask(ui::FlexibleHeight);
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setSectionIndexColor(platform::Color::rgbf(76 / 255.0, 76 / 255.0, 76 / 255.0));
    table->setSectionIndexBackgroundColor(platform::Color::clear());
    table->setTintColor(kYellow);
    // The search controller and its callbacks are set up before the first load.
    searchController();
    loadDataSource();
}

// ---- Loading --------------------------------------------------------------------------------

void ContactSelectionViewController::loadDataSource()
{
    // Any earlier HUD is hidden before the loading one is shown.
    hideHud(*this);
    showHudInView(*this, *view(), Localized("loadData"));
    // Both lists are emptied and the table reloaded before fetching, so old rows do not stay on
    // screen.
    dataSource.clear();
    contactsSource.clear();
    tableView()->reloadData();
    // Each load gets a new generation. alive() gives null when the screen has gone or a newer load
    // has started, so only the latest fetch fills the lists.
    const uint64_t generation = ++loadGeneration_;
    std::weak_ptr<ui::ViewController> weak = sharedController();
    auto alive = [weak, generation]() -> std::shared_ptr<ContactSelectionViewController> {
        auto self = std::dynamic_pointer_cast<ContactSelectionViewController>(weak.lock());
        return self && self->loadGeneration_ == generation ? self : nullptr;
    };
    TvTools::getAllFollowingPeopleSucceedBlock(
        [alive](const std::vector<FriendDataPtr>& users) {
            auto self = alive();
            if (!self) {
                return;
            }
            self->showFollowingUsers(users);
        },
        [alive](const platform::HttpError&, const std::vector<FriendDataPtr>&) {
            if (auto self = alive()) {
                hideHud(*self);
            }
        });
}

void ContactSelectionViewController::showFollowingUsers(const std::vector<FriendDataPtr>& users)
{
    // Null users are skipped. The rest go into contactsSource in the order they were delivered.
    for (const auto& user : users) {
        if (user) {
            contactsSource.push_back(user);
        }
    }
    auto sections = sortRecords(contactsSource);
    // Appended to dataSource, which loadDataSource emptied before fetching.
    dataSource.insert(dataSource.end(), sections.begin(), sections.end());
    hideHud(*this);
    auto& table = tableView();
    table->reloadData();
    // Presets are ticked after the reload, so the rows to mark already exist.
    for (const auto& user : matchPresets()) {
        selectedContacts.push_back(user);
        if (auto path = pathOf(user)) {
            table->selectRowAtIndexPath(*path, true, ui::TableViewScrollPosition::None);
        }
    }
    // The footer is redrawn only when a preset was matched.
    if (!selectedContacts.empty()) {
        reloadFooterView();
    }
}

std::vector<FriendDataPtr> ContactSelectionViewController::matchPresets() const
{
    // The people already present, found by their account names: the first
    // listed user with each preset's name, in the presets' order.
    std::unordered_map<std::string_view, FriendDataPtr> found;
    // The keys are views into the presets' hxKey strings, which stay alive for this call. Presets
    // sharing one name collapse into one key.
    for (const auto& preset : SelectedArray_) {
        if (preset && preset->hxKey && !preset->hxKey->empty()) {
            found.emplace(*preset->hxKey, nullptr);
        }
    }
    // No preset has an account name, so contactsSource is not scanned at all.
    if (found.empty()) {
        return {};
    }
    // The scan stops once every name has found its first user. For example, 2 names can both be
    // found within the first few of 500 users.
    size_t missing = found.size();
    for (const auto& user : contactsSource) {
        if (!user || !user->hxKey) {
            continue;
        }
        auto it = found.find(*user->hxKey);
        // Only the first user carrying a name is kept. Later users with the same hxKey are
        // skipped.
        if (it != found.end() && !it->second) {
            it->second = user;
            if (--missing == 0) {
                break;
            }
        }
    }
    std::vector<FriendDataPtr> matched;
    for (const auto& preset : SelectedArray_) {
        if (!preset || !preset->hxKey || preset->hxKey->empty()) {
            continue;
        }
        // operator[] only finds keys here, since every non-empty preset hxKey was inserted above.
        const auto& user = found[*preset->hxKey];
        // Skips users already chosen and repeats from presets that share one name, so each user
        // appears at most once.
        if (user && !isChosen(user) && std::find(matched.begin(), matched.end(), user) == matched.end()) {
            matched.push_back(user);
        }
    }
    return matched;
}

// ---- Choosing ---------------------------------------------------------------------------------

bool ContactSelectionViewController::isBlockUsername(const std::string& username) const
{
    // An empty name never counts as a preset, and with no presets nothing is blocked.
    if (username.empty() || SelectedArray_.empty()) {
        return false;
    }
    return std::any_of(SelectedArray_.begin(), SelectedArray_.end(), [&](const FriendDataPtr& preset) {
        // A preset without hxKey compares as empty, so it cannot match the non-empty username.
        return preset && preset->hxKey.value_or("") == username;
    });
}

bool ContactSelectionViewController::isChosen(const FriendDataPtr& user) const
{
    // Pointers are compared, so the same object decides, not an equal name.
    return std::find(selectedContacts.begin(), selectedContacts.end(), user) != selectedContacts.end();
}

void ContactSelectionViewController::choose(const FriendDataPtr& user)
{
    // Null and already chosen users are ignored, but the footer is redrawn either way.
    if (user && !isChosen(user)) {
        selectedContacts.push_back(user);
    }
    reloadFooterView();
}

void ContactSelectionViewController::unchoose(const FriendDataPtr& user)
{
    // Removes every entry holding this pointer, then redraws the footer.
    selectedContacts.erase(std::remove(selectedContacts.begin(), selectedContacts.end(), user),
                           selectedContacts.end());
    reloadFooterView();
}

std::optional<ui::IndexPath> ContactSelectionViewController::pathOf(const FriendDataPtr& user) const
{
    if (!user) {
        return std::nullopt;
    }
    auto rowIn = [&](size_t section) -> std::optional<ui::IndexPath> {
        const auto& list = dataSource[section];
        auto it = std::find(list.begin(), list.end(), user);
        if (it == list.end()) {
            return std::nullopt;
        }
        return ui::IndexPath::forRow(int(it - list.begin()), int(section));
    };
    // The list that sectionForString picks is tried first. Its value is range-checked, because it
    // may be negative or past dataSource.
    const int section = sectionForString(user->userName);
    if (section >= 0 && size_t(section) < dataSource.size()) {
        if (auto path = rowIn(size_t(section))) {
            return path;
        }
    }
    // A user without a name is filed under the collation's catch-all section.
    for (size_t s = 0; s < dataSource.size(); ++s) {
        if (auto path = rowIn(s)) {
            return path;
        }
    }
    return std::nullopt;
}

FriendDataPtr ContactSelectionViewController::resultAt(const ui::IndexPath& path) const
{
    // Gives null for a row outside the current results, or before the search controller exists.
    if (!searchController_ || path.row < 0 || size_t(path.row) >= searchController_->resultsSource.size()) {
        return nullptr;
    }
    return userOf(searchController_->resultsSource[size_t(path.row)]);
}

void ContactSelectionViewController::reloadFooterView()
{
    auto& scroll = footerScrollView();
    // The strip is rebuilt from scratch with one square tile per chosen user, side by side. For
    // example, 3 users at height 45 give content 135 wide.
    view_utils::removeAllSubviews(*scroll);
    const double h = scroll->height();
    const size_t n = selectedContacts.size();
    scroll->setContentSize(ui::Size{double(n) * h, h});
    const auto placeholder = platform::Image::named("AvatarPlaceHolder");
    for (size_t i = 0; i < n; ++i) {
        const auto& user = selectedContacts[i];
        auto tile = EMRemarkImageView::create(ui::Rect(h * double(i), 0, h, h));
        // A user without an image or name gets the placeholder avatar and an empty remark.
        image_view_remote::TvSetImageWithUrl(tile->imageView(), user->userImg.value_or(""), placeholder);
        tile->setRemark(user->userName.value_or(""));
        scroll->addSubview(tile);
    }
    // Done shows the chosen count when anything is chosen, and plain OK otherwise.
    doneButton()->setTitle(n > 0 ? formatWithInteger(Localized("doneWithCount"), int64_t(n)) : Localized("ok"));
}

void ContactSelectionViewController::doneAction(ui::Control*)
{
    // keep holds a strong reference for the rest of the method, so the delegate call cannot free
    // the controller midway.
    auto keep = sharedController();
    if (auto chooser = delegate()) {
        std::vector<FriendDataPtr> chosen;
        // When there are presets and secret friends are not being chosen, preset users are left
        // out of what the delegate receives. Otherwise every chosen user is passed.
        if (!SelectedArray_.empty() && !isSecretFrdsChoose_) {
            for (const auto& user : selectedContacts) {
                if (!isBlockUsername(user->hxKey.value_or(""))) {
                    chosen.push_back(user);
                }
            }
        } else {
            chosen = selectedContacts;
        }
        // A false answer keeps the screen open. A true answer, or having no delegate, pops it.
        if (!chooser->viewController(*this, chosen)) {
            return;
        }
    }
    popSelf();
}

// ---- Table ------------------------------------------------------------------------------------

std::shared_ptr<ui::TableViewCell> ContactSelectionViewController::userCell(ui::TableView& tableView,
                                                                           const FriendDataPtr& user)
{
    // Reuses a ContactListCell when the table has one. The main table and the search results both
    // build cells here.
    auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell("ContactListCell"));
    if (!cell) {
        cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "ContactListCell");
    }
    image_view_remote::TvSetImageWithUrl(cell->imageViewShared(), user ? user->userImg.value_or("") : "",
                                         platform::Image::named("AvatarPlaceHolder"));
    cell->textLabel()->setText(user ? user->userName.value_or("") : "");
    return cell;
}

std::shared_ptr<ui::TableViewCell> ContactSelectionViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                        const ui::IndexPath& indexPath)
{
    return userCell(tableView, recordAt(indexPath));
}

double ContactSelectionViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

bool ContactSelectionViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto user = recordAt(indexPath);
    // Outside secret-friend choosing, a preset user's row is not editable. This holds whether or
    // not anything is chosen yet.
    return !(!isSecretFrdsChoose_ && !SelectedArray_.empty() && user && isBlockUsername(user->hxKey.value_or("")));
}

ui::TableViewCellEditingStyle ContactSelectionViewController::editingStyleForRowAtIndexPath(ui::TableView&,
                                                                                           const ui::IndexPath&)
{
    return ui::TableViewCellEditingStyle::MultiSelect;
}

void ContactSelectionViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // A path without a user does nothing.
    if (auto user = recordAt(indexPath)) {
        choose(user);
    }
}

void ContactSelectionViewController::didDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Only a user already chosen is unchosen, so a stray deselect leaves the footer alone.
    if (auto user = recordAt(indexPath); user && isChosen(user)) {
        unchoose(user);
    }
}

// ---- Search -------------------------------------------------------------------------------------

bool ContactSelectionViewController::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    // The cancel button reads OK here. Cancelling clears the text and stops the search without
    // touching selectedContacts.
    searchBar()->setCancelButtonTitle(Localized("ok"));
    return true;
}

void ContactSelectionViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text)
{
    // A fresh copy of contactsSource on each keystroke, kept in searchSource_ because the search
    // holds it weakly.
    searchSource_ = std::make_shared<RealtimeSearchUtil::Items>(contactsSource.begin(), contactsSource.end());
    std::weak_ptr<ui::ViewController> weak = sharedController();
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
        searchSource_, text,
        [](const std::any& item) -> std::optional<std::string> {
            FriendDataPtr user = userOf(item);
            return user ? user->userName : std::nullopt;
        },
        [weak](std::shared_ptr<const RealtimeSearchUtil::Items> results) {
            // A null result list is dropped without touching the shown results.
            if (!results) {
                return;
            }
            // Delivered on the search queue: the lists change only on the main one.
            platform::DispatchQueue::main().async([weak, results] {
                // Results that arrive after the screen is gone are discarded.
                if (auto self = std::dynamic_pointer_cast<ContactSelectionViewController>(weak.lock())) {
                    self->showResults(results);
                }
            });
        });
}

void ContactSelectionViewController::showResults(const std::shared_ptr<const RealtimeSearchUtil::Items>& results)
{
    auto& search = searchController();
    search->resultsSource.assign(results->begin(), results->end());
    auto& table = *search->searchResultsTableView();
    // Editing is set again before reloading, so the ticks show on the new rows.
    table.setEditing(true);
    table.reloadData();
    // Chosen users are re-ticked on every delivery, so choices survive each new query. The results
    // table uses section 0 only.
    for (size_t i = 0; i < search->resultsSource.size(); ++i) {
        if (isChosen(userOf(search->resultsSource[i]))) {
            table.selectRowAtIndexPath(ui::IndexPath::forRow(int(i), 0), false, ui::TableViewScrollPosition::None);
        }
    }
}

void ContactSelectionViewController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    // Only hides the keyboard. The results and choices stay.
    bar.resignFirstResponder();
}

void ContactSelectionViewController::searchBarCancelButtonClicked(ui::SearchBar& bar)
{
    // Uses the lists' shared cancel, which empties the text and stops the realtime search.
    list_parts::cancel(bar);
}
