/*
 * Shows the occupation menu as a table and saves or hands back the choice. The menu reply becomes
 * categoryDataArray: each category is a section whose tappable header picks the category itself,
 * and its children are rows that pick an occupation. Every pick goes through choose. With a live
 * target, choose hands back the name and id and closes; otherwise it calls block and posts the
 * choice, and on success occId and occupation are stored in the user record and the picker closes
 * after a delay. When chooseNothing is "1", a header row above the table picks kNothing instead.
 */
#include "profile/pickers/OccupationViewController.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/core/ModelMapper.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/editors/StoredUserInfo.h"
#include "profile/pickers/CareerModel.h"

namespace {

// A full-width, 45-point label with the text centred, calling `action` when tapped.
std::shared_ptr<ui::Label> tappableLine(const std::string& text, std::function<void()> action)
{
    auto label = std::make_shared<ui::Label>(
        ui::Rect(0, 0, ui::Screen::bounds().width(), OccupationViewController::kRowHeight));
    label->setText(text);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    label->setUserInteractionEnabled(true);
    label->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([action](ui::GestureRecognizer&) { action(); }));
    return label;
}

}  // namespace

std::vector<CareerDataModelPtr> OccupationViewController::categoriesOf(const platform::Json& reply)
{
    // A reply that does not map gives no categories, and null entries are dropped, so every
    // section has a category to read.
    auto model = CareerModel::fromJson(reply);
    if (!model) {
        return {};
    }
    std::vector<CareerDataModelPtr> categories;
    for (auto& category : model->data) {
        if (category) {
            categories.push_back(std::move(category));
        }
    }
    return categories;
}

void OccupationViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const ui::Rect screen = ui::Screen::bounds();
    // The table takes the screen's height less 64 points.
    occupationtable = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - 64),
                                                      ui::TableViewStyle::Plain);
    auto me = sharedController();
    // Aliasing shared pointers: they share the controller's ownership while pointing at its
    // data-source and delegate bases, so no separate object is made for either role.
    occupationtable->setDataSource(
        std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    occupationtable->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    // chooseNothing is a string flag; only "1" adds the nothing row, whose tap goes through
    // chooseNothingRow.
    if (chooseNothing == "1") {
        std::weak_ptr<ui::ViewController> weak = me;
        occupationtable->setTableHeaderView(tappableLine(kNothing, [weak] {
            if (auto self = std::static_pointer_cast<OccupationViewController>(weak.lock())) {
                self->chooseNothingRow();
            }
        }));
    }
    view()->addSubview(occupationtable);
    setTitle(kTitle);
    // The menu loads once the table exists, because the reply only appends and reloads it.
    loadMenu();
}

void OccupationViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Reopening the guard on each appearance lets popSelf close the picker again after it is shown
    // again.
    closing_ = false;
}

void OccupationViewController::loadMenu()
{
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestGETWithURL(
        kMenuPath, platform::Json::object(),
        [weak](const platform::Json& reply) {
            auto self = std::static_pointer_cast<OccupationViewController>(weak.lock());
            if (!self) {
                return;
            }
            // No success test: whatever categories the reply holds are shown.
            for (auto& category : categoriesOf(reply)) {
                // Categories are appended, so each reply adds to what an earlier one gave.
                self->categoryDataArray.push_back(std::move(category));
            }
            if (self->occupationtable) {
                self->occupationtable->reloadData();
            }
        },
        // A failed load leaves the menu empty.
        [](const platform::HttpError&) {});
}

int OccupationViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return int(categoryDataArray.size());
}

int OccupationViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // A section outside the categories shows no rows.
    if (section < 0 || size_t(section) >= categoryDataArray.size()) {
        return 0;
    }
    return int(categoryDataArray[size_t(section)]->children.size());
}

std::shared_ptr<ui::TableViewCell> OccupationViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCell("OccupationCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "OccupationCell");
    }
    // Reads with .at, which throws on an out-of-range index; a null occupation gets empty text.
    const auto& child = categoryDataArray.at(size_t(indexPath.section))->children.at(size_t(indexPath.row));
    cell->textLabel()->setText(child ? child->showName : std::string());
    return cell;
}

std::shared_ptr<ui::View> OccupationViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // The section is captured by value; chooseCategory checks it against the categories when the
    // header is tapped.
    return tappableLine(categoryDataArray.at(size_t(section))->showName, [weak, section] {
        if (auto self = std::static_pointer_cast<OccupationViewController>(weak.lock())) {
            self->chooseCategory(section);
        }
    });
}

void OccupationViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // The row is deselected at once, without animation, before the pick.
    table.deselectRowAtIndexPath(indexPath, false);
    chooseOccupation(indexPath);
}

void OccupationViewController::chooseCategory(int section)
{
    if (section < 0 || size_t(section) >= categoryDataArray.size()) {
        return;
    }
    const auto& category = categoryDataArray[size_t(section)];
    choose(category->showName, category->occId);
}

void OccupationViewController::chooseOccupation(const ui::IndexPath& indexPath)
{
    if (indexPath.section < 0 || size_t(indexPath.section) >= categoryDataArray.size()) {
        return;
    }
    const auto& children = categoryDataArray[size_t(indexPath.section)]->children;
    // A row past the occupations, or a null one, is ignored.
    if (indexPath.row < 0 || size_t(indexPath.row) >= children.size() || !children[size_t(indexPath.row)]) {
        return;
    }
    const auto& child = children[size_t(indexPath.row)];
    choose(child->showName, child->occId);
}

void OccupationViewController::choose(const std::string& showName, const std::string& occId)
{
    // The callback or the target may close the screen; it stays for this tap.
    auto keep = sharedController();
    // A live target gets the name and id and the picker closes; block and the save are skipped.
    if (auto target = objc.lock()) {
        target->backOccupation(platform::Json{{"occupation", showName}, {"occupationId", occId}});
        popSelf();
        return;
    }
    // block hears the name before the save, so it sees the pick even when the save later fails.
    if (block) {
        block(showName);
    }
    // The fields hold the pick for the request in save and for the stored record in saved.
    occupationId = occId;
    occupation = showName;
    save();
}

void OccupationViewController::chooseNothingRow()
{
    auto keep = sharedController();
    // The nothing row only tells block kNothing and closes: no target call, no save, no stored
    // change.
    if (block) {
        block(kNothing);
    }
    popSelf();
}

void OccupationViewController::save()
{
    showHudInView(*this, *view(), "正在保存");
    // savingHud_ keeps the HUD shown here, so saved can hide it after showing its own.
    savingHud_ = HUD(*this);
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kSavePath, platform::Json{{"occId", occupationId}, {"occupation", occupation}},
        [weak](const platform::Json& reply) {
            auto self = std::static_pointer_cast<OccupationViewController>(weak.lock());
            if (!self) {
                return;
            }
            // Only a success value of 1 counts. Otherwise the HUD goes away, the reply's message
            // is shown if it has one, and the picker stays open for another pick.
            if (TvReply::intValue(reply, "success") == 1) {
                self->saved();
                return;
            }
            hideHud(*self);
            const auto message = TvReply::text(reply, "message");
            if (message && !message->empty()) {
                showHint(*self, *message);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto self = std::static_pointer_cast<OccupationViewController>(weak.lock())) {
                hideHud(*self);
                showHint(*self, "网络故障");
            }
        });
}

void OccupationViewController::saved()
{
    showHudInView(*this, *view(), "保存成功");
    // The stored record gets the same keys the request sent.
    stored_user_info::setKeys(platform::Json{{"occId", occupationId}, {"occupation", occupation}});
    std::weak_ptr<ui::ViewController> weak = sharedController();
    platform::RunLoop::main().postDelayed(kCloseDelay, [weak] {
        auto self = std::static_pointer_cast<OccupationViewController>(weak.lock());
        if (!self) {
            return;
        }
        // Both overlays go, so that a picker pushed again shows its menu.
        hideHud(*self);
        if (self->savingHud_) {
            self->savingHud_->hide(false);
        }
        self->popSelf();
    });
}

void OccupationViewController::popSelf()
{
    // Once per showing, and only while shown: a late close never takes the opener away.
    auto* nav = navigationController();
    // closing_ is set once per showing and reopened by viewWillAppear; without a navigation
    // controller or a window nothing happens.
    if (nav && !closing_ && view()->window()) {
        closing_ = true;
        nav->popViewController(true);
    }
}
