/*
 * Lists the forum's sections as cards, each with its icon, name and post count, and opens a
 * section's topic list on a tap. The constructor fills the icons and names for kRows sections,
 * starting at kFirstSection. loadCountsData asks "forum/counts" on load and again each time the
 * page appears, and receiveCounts turns the reply into one count string per section and reloads
 * the table. Scroll events go to one PostButtonPlacement shared by every instance.
 */
#include "circles/sections/QvForumCateViewController.h"

#include "circles/ForumReplies.h"
#include "circles/compose/PostTopicViewController.h"
#include "circles/records/ForumModel.h"
#include "circles/records/ForumSections.h"
#include "circles/sections/ForumListViewController.h"
#include "circles/sections/SectionTopics.h"
#include "platform/ui/TextUtil.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kPageGrey = platform::Color::rgb(238, 238, 238);
const char* const kForumCellIdentifier = "WJForumCell";
// Shown when a successful reply carries no counts record and no text of its own.
// The last section with a count in the reply (it has no card).
constexpr int64_t kLastCountedSection = 15;

}  // namespace

// ---- The card -----------------------------------------------------------------------------

WJForumTableViewCell::WJForumTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // The cell background matches the page, so only the rounded white card stands out. The icon,
    // labels and arrow are added to contentView over the card, not inside it.
    setBackgroundColor(kPageGrey);
    card_ = std::make_shared<ui::View>();
    card_->setBackgroundColor(platform::Color::white());
    card_->setCornerRadius(3);
    card_->setClipsToBounds(true);
    // Taps pass through the card to the row.
    card_->setUserInteractionEnabled(false);
    contentView()->addSubview(card_);

    forumIcon = std::make_shared<ui::ImageView>();
    contentView()->addSubview(forumIcon);

    titleLab = std::make_shared<ui::Label>();
    titleLab->setFont(platform::Font::boldSystemFont(16));
    titleLab->setTextColor(platform::Color::rgb(102, 102, 102));
    titleLab->setText("你的月亮我的心");
    contentView()->addSubview(titleLab);

    subtitleLab = std::make_shared<ui::Label>();
    subtitleLab->setFont(platform::Font::systemFont(14));
    subtitleLab->setTextColor(platform::Color::rgb(148, 148, 148));
    subtitleLab->setText("1.6K 条帖子");
    contentView()->addSubview(subtitleLab);

    arrow_ = std::make_shared<ui::ImageView>();
    arrow_->setImage(platform::Image::named("rightArrow"));
    contentView()->addSubview(arrow_);
}

void WJForumTableViewCell::setForumName(ForumName value)
{
    // Each call replaces the icon and all three texts, so a reused cell shows nothing of its last
    // row.
    forumName = std::move(value);
    forumIcon->setImage(forumName.icon);
    titleLab->setText(forumName.name);
    subtitleLab->setText(forumName.subtitle);
    setNeedsLayout();
}

void WJForumTableViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const double w = ui::Screen::width();
    // A 60-point card with a 10-point top margin inside a 70-point row leaves the gap between
    // cards.
    card_->setFrame(ui::Rect(10, 10, w - 20, 60));
    // The icon, 46 points square at y 17, starts 7 points below the card's top and ends at 63,
    // inside the card's 70.
    forumIcon->setFrame(ui::Rect(card_->left() + 7, 17, 46, 46));
    // The name label is made as wide as its text at a 17-point height.
    const ui::Size name = titleLab->sizeThatFits({0, 17});
    titleLab->setFrame(ui::Rect(forumIcon->right() + 20, 20, name.width, 17));
    subtitleLab->setFrame(ui::Rect(forumIcon->right() + 20, 45, w - 100, 15));
    // The arrow's right edge is at w - 20, ten points inside the card.
    arrow_->setFrame(ui::Rect(w - 10 - 10 - 22, 25, 22, 22));
}

// ---- The page -----------------------------------------------------------------------------

QvForumCateViewController::QvForumCateViewController()
    : describArray{"最走心的情感答疑电台", "春风十里不如睡你", "约会套路一网打尽", "不整容，颜值照样up",
                   "八卦？狗血？全都有", "男生福利你懂得"}
{
    // Row n takes the image forum_section_logo(n+1) and the name of section kFirstSection + n, or
    // an empty name when ForumSections has none.
    for (int row = 0; row < kRows; ++row) {
        iconArray.push_back(platform::Image::named("forum_section_logo" + std::to_string(row + 1)));
        typeArray.push_back(ForumSections::name(kFirstSection + row).value_or(""));
    }
}

std::shared_ptr<QvForumCateViewController> QvForumCateViewController::self()
{
    return std::static_pointer_cast<QvForumCateViewController>(sharedController());
}

PostButtonPlacement& QvForumCateViewController::placement()
{
    // One placement for all instances of this page, so its state carries over between them.
    static PostButtonPlacement shared;
    return shared;
}

std::string QvForumCateViewController::countText(const std::string& count)
{
    // The count is measured in UTF-16 units: "1600" passes through as "1600 条帖子", while "12345"
    // becomes "9999+ 条帖子".
    if (ui::utf16Length(count) > 4) {
        return "9999+ 条帖子";
    }
    return count + " 条帖子";
}

void QvForumCateViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(kPageGrey);
    auto me = self();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, 0, ui::Screen::width(), ui::Screen::bounds().height() - 64 - 49 - 10), ui::TableViewStyle::Plain);
    table->setBackgroundColor(kPageGrey);
    table->setShowsVerticalScrollIndicator(false);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->registerClass<WJForumTableViewCell>(kForumCellIdentifier);
    view()->addSubview(table);
    tableview = table;
    loadCountsData();
}

void QvForumCateViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Asks again on each appearance, so the counts are fetched anew every time the page is shown.
    loadCountsData();
}

void QvForumCateViewController::loadCountsData()
{
    // The callbacks hold this shared pointer, which keeps the page alive until the reply or error
    // arrives.
    auto page = self();
    TvHttpTool::requestPOSTWithURL(
        "forum/counts", platform::Json::object(), [page](const platform::Json& reply) { page->receiveCounts(reply); },
        [page](const platform::HttpError& error) {
            hideHud(*page);
            showHint(error.description);
        });
}

void QvForumCateViewController::receiveCounts(const platform::Json& reply)
{
    // Any code other than 1 shows the reply's message and leaves the counts and the table
    // untouched.
    if (TvReply::intValue(reply, "code") != 1) {
        showHint(TvReply::text(reply, "message").value_or(""));
        return;
    }
    const bool hasRecord = reply.contains("data") && reply["data"].is_object();
    auto envelope = ForumModel::fromJson(reply);
    if (!hasRecord || !envelope) {
        // A successful reply without its record leaves the counts as they were.
        std::string message = TvReply::text(reply, "message").value_or("");
        showHint(message.empty() ? kBadReplyHint : message);
        return;
    }
    hideHud(*this);
    // The list is rebuilt whole: entry i is the count of section kFirstSection + i, which matches
    // row i of the table.
    replyTimesArr.clear();
    for (int64_t section = kFirstSection; section <= kLastCountedSection; ++section) {
        replyTimesArr.push_back(envelope->data->countsOfSection(section));
    }
    tableview->reloadData();
    hideHud(*this);
}

void QvForumCateViewController::setUpNavigation()
{
    navigationItem().setTitle("");
}

void QvForumCateViewController::postTopic()
{
    auto composer = std::make_shared<PostTopicViewController>();
    // The composer opened from this page always posts to the first section and allows up to 6
    // pictures. Its result callback does nothing.
    composer->forumType = kFirstSection;
    composer->mostImgsCount = 6;
    composer->block = [](bool) {};
    if (auto* nav = navigationController()) {
        nav->pushViewController(composer, true);
    }
}

int QvForumCateViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return kRows;
}

std::shared_ptr<ui::TableViewCell> QvForumCateViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& indexPath)
{
    table.setTableFooterView(std::make_shared<ui::View>());
    auto cell = std::static_pointer_cast<WJForumTableViewCell>(table.dequeueReusableCell(kForumCellIdentifier, indexPath));
    const size_t row = size_t(indexPath.row);
    // Before the first counts arrive, or for a row past the counted sections, the row shows 0.
    const std::string count = row < replyTimesArr.size() ? replyTimesArr[row] : "0";
    cell->setForumName({iconArray[row], typeArray[row], countText(count)});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

double QvForumCateViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 70;
}

void QvForumCateViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const size_t row = size_t(indexPath.row);
    // A row past the section names is ignored.
    if (row >= typeArray.size()) {
        return;
    }
    auto list = std::make_shared<ForumListViewController>();
    // Row n opens section kFirstSection + n. These setters run before the list's view exists,
    // which works because its header view is made on first use.
    list->setForumType(kFirstSection + int64_t(row));
    list->setTitle(typeArray[row]);
    list->setIconImg(iconArray[row]);
    list->setDescribStr(describArray[row]);
    if (auto* nav = navigationController()) {
        nav->pushViewController(list, true);
    }
}

void QvForumCateViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView)
{
    // Drag starts and scrolls are forwarded unchanged to the shared placement.
    placement().scrollViewWillBeginDragging(scrollView);
}

void QvForumCateViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    placement().scrollViewDidScroll(scrollView);
}
