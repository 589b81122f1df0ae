#include "friends/contacts/ContactsViewController.h"

#include <algorithm>

#include "foundation/BaseTableViewCell.h"
#include "foundation/EMAlertView.h"
#include "foundation/EMSearchBar.h"
#include "foundation/EMSearchDisplayController.h"
#include "foundation/ImageViewRemote.h"
#include "foundation/Localized.h"
#include "foundation/LoginEmptyView.h"
#include "foundation/TvHttpTool.h"
#include "foundation/TvUtilities.h"
#include "foundation/TvuserInfoTool.h"
#include "foundation/ViewControllerHUD.h"
#include "friends/applications/ApplyViewController.h"
#include "friends/groups/GroupListViewController.h"
#include "friends/lists/ListSearchParts.h"
#include "friends/lists/PinyinSections.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImClient.h"
#include "platform/ui/IndexedCollation.h"
#include "platform/ui/Window.h"

namespace {

std::shared_ptr<ContactsViewController>& instance()
{
    static std::shared_ptr<ContactsViewController> one;
    return one;
}

const platform::Color kSectionBackground = platform::Color::rgbf(242 / 255.0, 242 / 255.0, 242 / 255.0);
const platform::Font kBadgeFont = platform::Font::systemFont(11);
constexpr double kBadgeHeight = 20;

FriendDataPtr userOf(const std::any& item)
{
    const auto* user = std::any_cast<FriendDataPtr>(&item);
    return user ? *user : nullptr;
}

std::string accountOf(const FriendDataPtr& user)
{
    return user ? user->hxKey.value_or("") : std::string();
}

}  // namespace

std::shared_ptr<ContactsViewController> ContactsViewController::shareInstance()
{
    auto& one = instance();
    if (!one) {
        one = create();
    }
    return one;
}

void ContactsViewController::resetSharedForTesting()
{
    instance().reset();
}

std::shared_ptr<ContactsViewController> ContactsViewController::create()
{
    auto screen = std::make_shared<ContactsViewController>();
    screen->listenToImClient();
    return screen;
}

ContactsViewController::ContactsViewController() = default;

ContactsViewController::~ContactsViewController()
{
    platform::ImClient::shared().removeImListener(static_cast<const platform::ImChatDelegate*>(this));
}

void ContactsViewController::listenToImClient()
{
    if (listening_) {
        return;
    }
    listening_ = true;
    platform::ImClient::shared().addImListener(as<platform::ImChatDelegate>());
}

// ---- Lazily made parts ----------------------------------------------------------

const std::shared_ptr<ui::Label>& ContactsViewController::unapplyCountLabel()
{
    if (!unapplyCountLabel_) {
        unapplyCountLabel_ = std::make_shared<ui::Label>(ui::Rect(36, 5, 20, kBadgeHeight));
        unapplyCountLabel_->setTextAlignment(ui::TextAlignment::Center);
        unapplyCountLabel_->setFont(kBadgeFont);
        unapplyCountLabel_->setTextColor(platform::Color::white());
        unapplyCountLabel_->setBackgroundColor(platform::Color::red());
        unapplyCountLabel_->setCornerRadius(kBadgeHeight / 2);
        unapplyCountLabel_->setClipsToBounds(true);
        unapplyCountLabel_->setHidden(true);
    }
    return unapplyCountLabel_;
}

const std::shared_ptr<ui::TableView>& ContactsViewController::tableView()
{
    if (!tableView_) {
        tableView_ = std::make_shared<ui::TableView>(ui::Rect(), ui::TableViewStyle::Plain);
        tableView_->setDataSource(as<ui::TableViewDataSource>());
        tableView_->setDelegate(as<ui::TableViewDelegate>());
    }
    return tableView_;
}

const std::shared_ptr<EMSearchBar>& ContactsViewController::searchBar()
{
    if (!searchBar_) {
        searchBar_ = list_parts::makeSearchBar(as<ui::SearchBarDelegate>());
    }
    return searchBar_;
}

const std::shared_ptr<ui::ElasticRefreshView>& ContactsViewController::slimeView()
{
    if (!slimeView_) {
        slimeView_ = list_parts::makeSlimeView(as<ui::ElasticRefreshViewDelegate>());
    }
    return slimeView_;
}

const std::shared_ptr<EMSearchDisplayController>& ContactsViewController::searchController()
{
    if (!searchController_) {
        searchController_ = EMSearchDisplayController::create(searchBar(), this);
        searchController_->searchResultsTableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        std::weak_ptr<ui::ViewController> weak = sharedController();
        auto self = [weak] { return std::static_pointer_cast<ContactsViewController>(weak.lock()); };
        std::weak_ptr<EMSearchDisplayController> weakSearch = searchController_;
        auto resultAt = [weakSearch](const ui::IndexPath& path) -> FriendDataPtr {
            auto search = weakSearch.lock();
            if (!search || path.row < 0 || size_t(path.row) >= search->resultsSource.size()) {
                return nullptr;
            }
            return userOf(search->resultsSource[size_t(path.row)]);
        };
        searchController_->cellForRowAtIndexPathCompletion = [self, resultAt](ui::TableView& table,
                                                                              const ui::IndexPath& path) {
            auto me = self();
            return me ? me->userCell(table, resultAt(path), path)
                      : std::shared_ptr<ui::TableViewCell>(std::make_shared<BaseTableViewCell>());
        };
        searchController_->heightForRowAtIndexPathCompletion = [](ui::TableView&, const ui::IndexPath&) {
            return kRowHeight;
        };
        searchController_->didSelectRowAtIndexPathCompletion = [self, resultAt](ui::TableView& table,
                                                                                const ui::IndexPath& path) {
            table.deselectRowAtIndexPath(path, true);
            auto me = self();
            FriendDataPtr user = resultAt(path);
            if (!me || !user || me->alertIfSelf(user, "friend.notChatSelf")) {
                return;
            }
            me->searchBar()->resignFirstResponder();
            me->openChatWith(user);
        };
    }
    return searchController_;
}

const std::shared_ptr<LoginEmptyView>& ContactsViewController::emptyView()
{
    if (!emptyView_) {
        const ui::Rect screen = ui::Screen::bounds();
        emptyView_ = std::make_shared<LoginEmptyView>(ui::Rect(0, 0, screen.width(), screen.height() - 49 - 64),
                                                      platform::Image::named("LoggoutContacts"));
    }
    return emptyView_;
}

// ---- Life cycle -------------------------------------------------------------------

void ContactsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    listenToImClient();
    searchController();
    auto& root = view();
    root->setBackgroundColor(platform::Color::white());
    setEdgesForExtendedLayout(ui::RectEdgeNone);

    auto& bar = searchBar();
    bar->setFrame(ui::Rect(0, 0, ui::Screen::bounds().width(), 44));
    root->addSubview(bar);

    auto& table = tableView();
    table->setFrame(ui::Rect(0, bar->height(), root->width(), root->height() - bar->height()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(platform::Color::white());
    table->setAutoresizingMask(ui::FlexibleHeight);
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setSectionIndexColor(platform::Color::rgbf(76 / 255.0, 76 / 255.0, 76 / 255.0));
    table->setSectionIndexBackgroundColor(platform::Color::clear());
    table->addSubview(slimeView());
    root->addSubview(table);

    if (TvuserInfoTool::isLogin()) {
        reloadDataSource();
    }
}

void ContactsViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (TvuserInfoTool::isLogin()) {
        emptyView()->removeFromSuperview();
    } else {
        view()->addSubview(emptyView());
        view()->bringSubviewToFront(emptyView().get());
    }
    reloadApplyView();
}

// ---- Loading ----------------------------------------------------------------------

void ContactsViewController::reloadDataSource()
{
    const uint64_t generation = ++reloadGeneration_;
    dataSource.clear();
    contactsSource.clear();
    // The table must not ask for rows of the emptied lists until the answer comes.
    if (tableView_) {
        tableView_->reloadData();
    }
    auto& im = platform::ImClient::shared();
    const std::vector<std::string> blocked = im.imBlockedNames();
    std::vector<std::string> entries;
    for (const auto& buddy : im.imBuddies()) {
        if (buddy && std::find(blocked.begin(), blocked.end(), buddy->username) == blocked.end()) {
            entries.push_back(buddy->username);
        }
    }
    const std::string own = im.currentImAccountName();
    if (!own.empty()) {
        entries.push_back(im.lookUpImBuddy(own)->username);
    }
    std::weak_ptr<ui::ViewController> weak = sharedController();
    auto mine = [weak, generation]() -> std::shared_ptr<ContactsViewController> {
        auto self = std::static_pointer_cast<ContactsViewController>(weak.lock());
        // Only the answer to the latest reload fills the lists.
        return self && generation == self->reloadGeneration_ ? self : nullptr;
    };
    TvHttpTool::GetBuddyInfoByHxKeyArr(
        entries,
        [mine](const std::vector<FriendDataPtr>& users) {
            if (auto self = mine()) {
                self->fillLists(users);
            }
        },
        [mine](const platform::HttpError& error, const std::vector<FriendDataPtr>& kept) {
            if (auto self = mine()) {
                hideHud(*self);
                showHint(*self, error.description);
                self->fillLists(kept);
            }
        });
}

void ContactsViewController::fillLists(const std::vector<FriendDataPtr>& users)
{
    for (const auto& user : users) {
        if (user) {
            contactsSource.push_back(user);
        }
    }
    auto sections = sortDataArray(contactsSource);
    dataSource.insert(dataSource.end(), sections.begin(), sections.end());
    if (tableView_) {
        tableView_->reloadData();
    }
    hideHud(*this);
}

std::vector<std::vector<FriendDataPtr>> ContactsViewController::sortDataArray(const std::vector<FriendDataPtr>& users)
{
    auto collation = ui::IndexedCollation::currentCollation();
    sectionTitles.clear();
    if (tableView_) {
        tableView_->reloadData();
    }
    sectionTitles = collation->sectionTitles();
    return pinyin_sections::sections(users, *collation);
}

double ContactsViewController::badgeWidth(const std::string& text)
{
    return std::max(20.0, TvCaculateWidthOrHeight::getWidth(text, kBadgeFont, float(kBadgeHeight)));
}

void ContactsViewController::reloadApplyView()
{
    const size_t count = ApplyViewController::shareController()->dataSource().size();
    auto& badge = unapplyCountLabel();
    if (count == 0) {
        badge->setHidden(true);
        return;
    }
    const std::string text = std::to_string(static_cast<int>(count));
    badge->setText(text);
    const ui::Rect frame = badge->frame();
    badge->setFrame(ui::Rect(frame.x(), frame.y(), badgeWidth(text), frame.height()));
    badge->setHidden(false);
}

void ContactsViewController::reloadGroupView()
{
    reloadApplyView();
    if (groupController) {
        groupController->reloadDataSource();
    }
}

// ---- Chat -------------------------------------------------------------------------

bool ContactsViewController::alertIfSelf(const FriendDataPtr& user, const std::string& messageKey)
{
    const std::string own = platform::ImClient::shared().currentImAccountName();
    if (own.empty() || accountOf(user) != own) {
        return false;
    }
    EMAlertView::showAlertWithTitle(Localized("prompt"), Localized(messageKey), nullptr, Localized("ok"), {});
    return true;
}

void ContactsViewController::openChatWith(const FriendDataPtr& user)
{
    if (!user) {
        return;
    }
    auto chat = routes::open<routes::ChatViewController>(accountOf(user), false);
    if (chat.screen()) {
        chat.screen()->setTitle(user->userName.value_or(""));
    }
    chat->setPomar(user->pomar.value_or(""));
    chat->setDelelgate(as<ChatViewControllerDelegate>());
    chat.push(navigationController(), true);
}

void ContactsViewController::avatarWithChatter(const std::string& chatter,
                                               std::function<void(const FriendDataPtr&)> successBlock,
                                               std::function<void(const platform::HttpError&)> failedBlock)
{
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}

// ---- Table ------------------------------------------------------------------------

int ContactsViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return int(dataSource.size()) + 1;
}

int ContactsViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (section == 0) {
        return 2;
    }
    const size_t list = size_t(section - 1);
    return list < dataSource.size() ? int(dataSource[list].size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ContactsViewController::userCell(ui::TableView& tableView,
                                                                   const FriendDataPtr& user,
                                                                   const std::optional<ui::IndexPath>& indexPath)
{
    auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell("ContactListCell"));
    if (!cell) {
        cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "ContactListCell");
    }
    if (indexPath) {
        cell->setIndexPath(*indexPath);
    }
    image_view_remote::TvSetImageWithUrl(cell->imageViewShared(), user ? user->userImg.value_or("") : "",
                                         platform::Image::named("AvatarPlaceHolder"));
    cell->textLabel()->setText(user ? user->userName.value_or("") : "");
    return cell;
}

std::shared_ptr<ui::TableViewCell> ContactsViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath)
{
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell("FriendCell"));
        if (!cell) {
            cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "FriendCell");
        }
        cell->imageView()->setImage(platform::Image::named("friendslist_newfriends"));
        cell->textLabel()->setText(kApplyRowText);
        cell->contentView()->addSubview(unapplyCountLabel());
        return cell;
    }
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<BaseTableViewCell>(tableView.dequeueReusableCell("ContactListCell"));
        if (!cell) {
            cell = std::make_shared<BaseTableViewCell>(ui::TableViewCellStyle::Default, "ContactListCell");
        }
        cell->setIndexPath(indexPath);
        // A reused buddy row may still be loading an avatar: the group picture replaces it.
        image_view_remote::TvSetImageWithUrl(cell->imageViewShared(), "", platform::Image::named("friendslist_groups"));
        cell->textLabel()->setText(kGroupRowText);
        return cell;
    }
    FriendDataPtr user;
    const size_t list = size_t(indexPath.section - 1);
    if (list < dataSource.size() && indexPath.row >= 0 && size_t(indexPath.row) < dataSource[list].size()) {
        user = dataSource[list][size_t(indexPath.row)];
    }
    return userCell(tableView, user, indexPath);
}

double ContactsViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

double ContactsViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    const size_t list = size_t(section - 1);
    return section >= 1 && list < dataSource.size() && !dataSource[list].empty() ? kHeaderHeight : 0;
}

std::shared_ptr<ui::View> ContactsViewController::viewForHeaderInSection(ui::TableView& tableView, int section)
{
    if (heightForHeaderInSection(tableView, section) == 0) {
        return nullptr;
    }
    auto header = std::make_shared<ui::View>(ui::Rect(0, 0, tableView.width(), kHeaderHeight));
    header->setBackgroundColor(kSectionBackground);
    auto label = std::make_shared<ui::Label>(ui::Rect(15, 0, 100, kHeaderHeight));
    label->setBackgroundColor(platform::Color::clear());
    label->setTextColor(platform::Color::rgbf(140 / 255.0, 140 / 255.0, 140 / 255.0));
    const size_t title = size_t(section - 1);
    label->setText(title < sectionTitles.size() ? sectionTitles[title] : std::string());
    header->addSubview(label);
    return header;
}

std::vector<std::string> ContactsViewController::sectionIndexTitlesForTableView(ui::TableView&)
{
    std::vector<std::string> titles;
    for (size_t i = 0; i < dataSource.size() && i < sectionTitles.size(); ++i) {
        if (!dataSource[i].empty()) {
            titles.push_back(sectionTitles[i]);
        }
    }
    return titles;
}

int ContactsViewController::sectionForSectionIndexTitle(ui::TableView&, const std::string& title, int index)
{
    for (size_t i = 0; i < dataSource.size() && i < sectionTitles.size(); ++i) {
        if (!dataSource[i].empty() && sectionTitles[i] == title) {
            return int(i) + 1;
        }
    }
    return index;
}

void ContactsViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto* nav = navigationController();
    if (indexPath.section == 0 && indexPath.row == 0) {
        if (nav) {
            nav->pushViewController(ApplyViewController::shareController(), true);
        }
        return;
    }
    if (indexPath.section == 0) {
        if (groupController) {
            groupController->reloadDataSource();
        } else {
            groupController = std::make_shared<GroupListViewController>(ui::TableViewStyle::Plain);
        }
        if (nav) {
            nav->pushViewController(groupController, true);
        }
        return;
    }
    const size_t list = size_t(indexPath.section - 1);
    if (list >= dataSource.size() || indexPath.row < 0 || size_t(indexPath.row) >= dataSource[list].size()) {
        return;
    }
    FriendDataPtr user = dataSource[list][size_t(indexPath.row)];
    if (!alertIfSelf(user, "friend.notChatSelf")) {
        openChatWith(user);
    }
}

bool ContactsViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    return indexPath.section > 0;
}

ui::TableViewCellEditingStyle ContactsViewController::editingStyleForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath&)
{
    return ui::TableViewCellEditingStyle::Delete;
}

void ContactsViewController::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                const ui::IndexPath& indexPath)
{
    const size_t list = size_t(indexPath.section - 1);
    if (style != ui::TableViewCellEditingStyle::Delete || indexPath.section < 1 || list >= dataSource.size() ||
        indexPath.row < 0 || size_t(indexPath.row) >= dataSource[list].size()) {
        return;
    }
    FriendDataPtr user = dataSource[list][size_t(indexPath.row)];
    if (alertIfSelf(user, "friend.notDeleteSelf")) {
        return;
    }
    auto& im = platform::ImClient::shared();
    const std::string name = accountOf(user);
    if (auto error = im.removeImBuddy(name, true)) {
        showHint(*this, formatWithText(Localized("deleteFailed"), error->description));
        tableView.reloadData();
        return;
    }
    im.removeImConversation(name, true, true);
    removed(user);
}

void ContactsViewController::removed(const FriendDataPtr& user)
{
    // Found where it is now: the buddy-list news may have rebuilt the lists meanwhile.
    for (size_t list = 0; list < dataSource.size(); ++list) {
        auto& users = dataSource[list];
        auto it = std::find(users.begin(), users.end(), user);
        if (it == users.end()) {
            continue;
        }
        auto& table = tableView();
        const ui::IndexPath path = ui::IndexPath::forRow(int(it - users.begin()), int(list) + 1);
        table->beginUpdates();
        users.erase(it);
        contactsSource.erase(std::remove(contactsSource.begin(), contactsSource.end(), user), contactsSource.end());
        table->deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
        table->endUpdates();
        return;
    }
}

void ContactsViewController::scrollViewDidScroll(ui::ScrollView&)
{
    if (slimeView_) {
        slimeView_->scrollViewDidScroll();
    }
}

void ContactsViewController::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    if (slimeView_) {
        slimeView_->scrollViewDidEndDragging();
    }
}

// ---- Search -----------------------------------------------------------------------

bool ContactsViewController::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    return true;
}

void ContactsViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text)
{
    searchSource_ = std::make_shared<RealtimeSearchUtil::Items>(contactsSource.begin(), contactsSource.end());
    list_parts::search(
        searchSource_, text,
        [](const std::any& item) -> std::optional<std::string> {
            FriendDataPtr user = userOf(item);
            return user ? user->userName : std::nullopt;
        },
        searchController());
}

void ContactsViewController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.resignFirstResponder();
}

void ContactsViewController::searchBarCancelButtonClicked(ui::SearchBar& bar)
{
    list_parts::cancel(bar);
}

// ---- Pull to refresh --------------------------------------------------------------

void ContactsViewController::onElasticRefresh(ui::ElasticRefreshView&)
{
    // The list itself is rebuilt when the client reports the changed buddy list.
    std::weak_ptr<ui::ElasticRefreshView> slime = slimeView();
    platform::ImClient::shared().refreshImBuddies(
        [slime](const std::vector<platform::ImBuddyPtr>&, const platform::ImErrorOpt&) {
            if (auto view = slime.lock()) {
                view->endRefresh();
            }
        });
}

// ---- Instant-messaging client -------------------------------------------------------

void ContactsViewController::onImBuddyRequest(const std::string&, const std::string&)
{
    reloadApplyView();
}

void ContactsViewController::onImBuddyListChanged(const std::vector<platform::ImBuddyPtr>&)
{
    reloadDataSource();
}

void ContactsViewController::onImRemovedByBuddy(const std::string&)
{
    reloadDataSource();
}

void ContactsViewController::onImBuddyAccepted(const std::string&)
{
    reloadDataSource();
}

void ContactsViewController::onImBuddyAcceptSucceeded(const std::string&)
{
    reloadDataSource();
}

void ContactsViewController::onImBlockedListChanged(const std::vector<std::string>&)
{
    reloadDataSource();
}

void ContactsViewController::onImGroupInvitation(const std::string&, const std::string&, const std::string&)
{
    reloadGroupView();
}

void ContactsViewController::onImJoinApplication(const std::string&, const std::string&, const std::string&,
                                                 const std::string&, const platform::ImErrorOpt&)
{
    reloadGroupView();
}
