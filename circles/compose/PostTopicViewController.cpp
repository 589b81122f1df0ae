/*
 * Runs the composer of a new topic: it builds a header with the anonymity switch (and a section
 * button when `postViewVC` is 0), a title field, a text view with a placeholder and a character
 * counter, and a photo grid ending in an add tile. One emoji bar serves both inputs; whichever
 * input starts editing becomes its target and sets its character limit. The publish button is
 * enabled only while `canPublish` holds. Publishing uploads the chosen photos first when there are
 * any and passes the upload's "message" on as `imgs` to "forum/publish". Photo changes arrive
 * through `updateImage`, which rebuilds the chosen list from the shared collection and relays out
 * the grid.
 */
#include "circles/compose/PostTopicViewController.h"

#include <algorithm>
#include <cstdio>

#include "circles/compose/WJPostDropdownMenuWithTitleVC.h"
#include "circles/records/ForumSections.h"
#include "foundation/input/TextLimit.h"
#include "foundation/text/BlankText.h"
#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/core/Json.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextUtil.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kGrey161 = platform::Color::rgb(161, 161, 161);
const platform::Color kGrey154 = platform::Color::rgb(154, 154, 154);
const platform::Color kLineColor = platform::Color::rgb(153, 153, 154);

}  // namespace

namespace topic_grid {

// The width, less margins of 60/720 and 30/720 of it, split into four. For W = 720 that is (720 −
// 60 − 30) / 4 = 157.5.
double tileSide(double W)
{
    return (W - W * 60 / 720 - W * 30 / 720) / 4;
}

namespace {
// `row` must be 0, 1 or 2 because it indexes `rowTop`. Each row sits one tile side plus a 20/1280
// H gap below the one before it. Columns start at 30/720 W and step by a side plus 15/720 W; for W
// = 720, column 1 starts at 30 + 172.5 = 202.5.
ui::Rect cell(int row, size_t column, double W, double H)
{
    const double s = tileSide(W);
    const double rowTop[] = {H * 30 / 1280, s + H * 50 / 1280, 2 * s + H * 70 / 1280};
    return {W * 30 / 720 + double(column) * (s + W * 15 / 720), rowTop[row], s, s};
}
}  // namespace

// Four photos per row: k 0–3 fill row 0 and k 4–7 fill row 1. Every k of 8 or more gets row 2,
// column 0.
ui::Rect photoFrame(size_t k, double W, double H)
{
    if (k <= 3) {
        return cell(0, k, W, H);
    }
    if (k <= 7) {
        return cell(1, k - 4, W, H);
    }
    return cell(2, 0, W, H);
}

// The add tile takes the cell after the last photo. The limit `most` is consulted only once five
// or more photos are chosen, so with up to four photos the tile always shows. For example, n = 6
// and most = 9 put it at cell(1, 2), visible, with the area 2s + 148/1280 H tall. At the limit the
// tile moves to row 2 and hides; above it the heights grow by a third row.
Layout layoutFor(size_t n, int64_t most, double W, double H)
{
    const double s = tileSide(W);
    const auto count = int64_t(n);
    if (n == 0) {
        return {cell(0, 0, W, H), false, H * 262 / 1280, H * 186 / 1280};
    }
    if (n <= 3) {
        return {cell(0, n, W, H), false, s + H * 128 / 1280, s + H * 42 / 1280};
    }
    if (n == 4) {
        return {cell(1, 0, W, H), false, 2 * s + H * 148 / 1280, 2 * s + H * 72 / 1280};
    }
    if (count < most) {
        return {cell(1, n % 4, W, H), false, 2 * s + H * 148 / 1280, 2 * s + H * 62 / 1280};
    }
    if (count == most) {
        return {cell(2, n % 4, W, H), true, 2 * s + H * 148 / 1280, 2 * s + H * 62 / 1280};
    }
    return {cell(2, n % 4, W, H), true, 3 * s + H * 148 / 1280 + 10, 3 * s + H * 62 / 1280 + 20};
}

}  // namespace topic_grid

namespace topic_text {

// The denominator is fixed text, not `kContentLimit`. A count of 12 reads "12/1000".
std::string counterText(size_t count)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld/1000", long(count));
    return text;
}

}  // namespace topic_text

// Casts the controller's shared handle down to this type, so callbacks can capture weak or strong
// references to the screen.
std::shared_ptr<PostTopicViewController> PostTopicViewController::self()
{
    return std::static_pointer_cast<PostTopicViewController>(sharedController());
}

// The same object, seen as the photo collection the base class drives.
std::shared_ptr<PostPhotoCollection> PostTopicViewController::collectionSelf()
{
    return self();
}

const std::shared_ptr<QSEmojiToolBar>& PostTopicViewController::emojiToolBar()
{
    // Made on first use, with a weak reference to the screen as its delegate. `setupView` gives it
    // to both inputs as their keyboard accessory.
    if (!emojiToolBar_) {
        emojiToolBar_ = std::make_shared<QSEmojiToolBar>(ui::Rect());
        emojiToolBar_->setDelegate(std::weak_ptr<QSEmojiToolBarDelegate>(self()));
    }
    return emojiToolBar_;
}

const std::shared_ptr<QSEmojiChangeView>& PostTopicViewController::qsEmojiChangeView()
{
    // Made on first use with a weak delegate, like the emoji bar.
    if (!qsEmojiChangeView_) {
        qsEmojiChangeView_ = QSEmojiChangeView::create();
        qsEmojiChangeView_->setDelegate(std::weak_ptr<QSEmojiChangeViewDelegate>(self()));
    }
    return qsEmojiChangeView_;
}

void PostTopicViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    // A global setting of `ui::PopupOverlay`, so it also affects popups other screens show
    // afterwards.
    ui::PopupOverlay::setHidesOnTouchOutside(true);
    std::weak_ptr<PostTopicViewController> weak = self();
    // The observer captures the screen weakly, so the subscription does not keep the composer
    // alive. `showSelectImageSize` then decides whether this screen's upload is the one concerned.
    sizeObserver_ = platform::NotificationCenter::defaultCenter().observe(this, "IMG_SIZE_8", [weak](const auto&) {
        if (auto screen = weak.lock()) {
            screen->showSelectImageSize();
        }
    });
    // The navigation items come before `setupView`, which adds the right-hand "发布" item.
    makeNavigationItems();
    setupView();
}

void PostTopicViewController::makeNavigationItems()
{
    std::weak_ptr<PostTopicViewController> weak = self();
    auto cancel = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, 40, 30));
    cancel->setTitle("取消");
    cancel->titleLabel()->setFont(platform::Font::systemFont(15));
    cancel->setTitleColor(platform::Color::black());
    cancel->setTitleColor(platform::Color::darkGray(), ui::ControlStateHighlighted);
    // Cancel closes the screen the same way `close` does, but never calls `block`.
    cancel->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) {
            if (screen->postViewVC == 0) {
                screen->dismissForHandpickAndAllAndForumVC();
            } else {
                screen->dismissVc();
            }
        }
    });
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(cancel));
}

void PostTopicViewController::setupView()
{
    const double W = ui::Screen::width();
    std::weak_ptr<PostTopicViewController> weak = self();
    // The build order matters: `buildContent` places itself under `titleField`, and
    // `buildPhotoArea` under `view_top_bg`. `makeImagePicker` runs last, once the screen that
    // presents the pickers is complete.
    buildHeader();

    titleField = std::make_shared<ui::TextField>(ui::Rect(0, 10, W, 40));
    titleField->setBackgroundColor(platform::Color::white());
    titleField->setPlaceholder("标题（必填，小于30字)");
    titleField->setPlaceholderColor(kGrey161);
    titleField->setPlaceholderFont(platform::Font::systemFont(16));
    titleField->setBorderStyle(ui::TextBorderStyle::None);
    titleField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    titleField->setLeftView(std::make_shared<ui::View>(ui::Rect(0, 0, 15, 40)));
    titleField->setLeftViewMode(ui::TextFieldViewMode::Always);
    titleField->setInputAccessoryView(emojiToolBar());
    titleField->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));
    view()->addSubview(titleField);
    // The title field is the bar's first target until the text view starts editing.
    emojiToolBar()->setTextFiled(titleField);

    postItem = ui::BarButtonItem::withTitle("发布", [weak](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) {
            screen->postTopic();
        }
    });
    // Publishing stays off until an edit makes `canPublish` true.
    postItem->setEnabled(false);
    navigationItem().setRightBarButtonItem(postItem);
    titleField->addAction(ui::ControlEventEditingChanged, [weak](ui::Control&) {
        if (auto screen = weak.lock()) {
            screen->textChanged();
        }
    });

    buildContent();
    buildPhotoArea();
    makeImagePicker();
}

void PostTopicViewController::buildHeader()
{
    const double W = ui::Screen::width();
    // A section row exists only in the presented mode (`postViewVC` 0). That mode also makes the
    // header 82 points tall instead of 40.
    const bool withSection = postViewVC == 0;
    anonymousView = std::make_shared<ui::View>(ui::Rect(0, 0, W, withSection ? 82 : 40));
    anonymousView->setBackgroundColor(platform::Color::white());
    view()->addSubview(anonymousView);

    auto label = std::make_shared<ui::Label>(ui::Rect(12, 10, 100, 20));
    label->setText("是否匿名?");
    label->setFont(platform::Font::systemFont(16));
    label->setTextColor(kGrey161);
    anonymousView->addSubview(label);
    isAnonymous = std::make_shared<ui::Switch>(ui::Rect(W - 60, 5, 50, 30));
    isAnonymous->setOn(false);
    anonymousView->addSubview(isAnonymous);
    if (!withSection) {
        return;
    }
    auto sectionLine = std::make_shared<ui::View>(ui::Rect(0, 41, W, 0.5));
    sectionLine->setBackgroundColor(kLineColor);
    anonymousView->addSubview(sectionLine);
    auto sectionLabel = std::make_shared<ui::Label>(ui::Rect(12, 50, 130, 20));
    sectionLabel->setText("请选择版块分类:");
    sectionLabel->setFont(platform::Font::systemFont(16));
    sectionLabel->setTextColor(kGrey161);
    anonymousView->addSubview(sectionLabel);
    sectionName = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W - 130, 48, 120, 30));
    sectionName->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    // A fixed starting title. `setSectionName` looks it up in `menuTitleArr` and falls back to row
    // 0 when it is absent.
    sectionName->setTitle("你的月亮我的心");
    sectionName->setTitleColor(platform::Color::black());
    sectionName->titleLabel()->setFont(platform::Font::boldSystemFont(15));
    sectionName->setCornerRadius(10);
    sectionName->setClipsToBounds(true);
    std::weak_ptr<PostTopicViewController> weak = self();
    sectionName->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) {
            screen->setSectionName();
        }
    });
    anonymousView->addSubview(sectionName);
}

void PostTopicViewController::buildContent()
{
    const double W = ui::Screen::width();
    const double H = ui::Screen::height();
    view_top_bg = std::make_shared<ui::View>(ui::Rect(0, titleField->bottom() + 10, W, H * 259 / 1280));
    view_top_bg->setBackgroundColor(platform::Color::white());
    view()->addSubview(view_top_bg);

    textView_content = std::make_shared<ui::TextView>(ui::Rect(10, 8, W - 20, H * 220 / 1280 - 8));
    textView_content->setTextColor(platform::Color::rgb(74, 74, 74));
    textView_content->setFont(platform::Font::systemFont(15));
    // The placeholder is stored as the view's real text. `canPublish` and the editing callbacks
    // compare against it to tell an untouched view from a written one.
    textView_content->setText(kPlaceholderText);
    textView_content->setInputAccessoryView(emojiToolBar());
    textView_content->setDelegate(std::weak_ptr<ui::TextViewDelegate>(self()));
    view_top_bg->addSubview(textView_content);

    // The counter is right-aligned in the last 170/720 of the width, just under the text view.
    const double counterWidth = W * 170 / 720;
    label_num = std::make_shared<ui::Label>(
        ui::Rect(W - counterWidth, textView_content->bottom(), counterWidth, H * 49 / 1280));
    label_num->setText("0/1000");
    label_num->setTextAlignment(platform::TextAlignment::Center);
    label_num->setFont(platform::Font::systemFont(15));
    label_num->setTextColor(kGrey154);
    view_top_bg->addSubview(label_num);
}

void PostTopicViewController::buildPhotoArea()
{
    const double W = ui::Screen::width();
    const double H = ui::Screen::height();
    view_bottom_bg = std::make_shared<ui::View>(ui::Rect(0, view_top_bg->bottom() - 1, W, H * 262 / 1280));
    view_bottom_bg->setBackgroundColor(platform::Color::white());
    view()->addSubview(view_bottom_bg);

    scv_imvs = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, W, W * 186 / 720));
    scv_imvs->setBackgroundColor(platform::Color::white());
    view_bottom_bg->addSubview(scv_imvs);

    const double s = topic_grid::tileSide(W);
    // The add tile's first frame uses W for both offsets. `updateImage` later moves it to the
    // frame `topic_grid::layoutFor` gives.
    auto add = std::make_shared<ui::ImageView>(ui::Rect(W * 30 / 720, W * 30 / 720, s, s));
    add->setImage(platform::Image::named("status_btn_add_normal"));
    add->setUserInteractionEnabled(true);
    std::weak_ptr<PostTopicViewController> weak = self();
    view_utils::setTapActionWithBlock(*add, [weak] {
        if (auto screen = weak.lock()) {
            screen->addMorePhotos();
        }
    });
    // Invariant for the grid: the add tile is always the last element of `array_imvs`, and photo
    // tiles before it follow the chosen list's order.
    array_imvs = {add};
    scv_imvs->addSubview(add);

    line = std::make_shared<ui::View>(ui::Rect(W * 30 / 720, scv_imvs->bottom() + 5, W * 658 / 720, 1));
    line->setBackgroundColor(kLineColor);
    line->setAlpha(0.6);
    view_bottom_bg->addSubview(line);

    label_limit = std::make_shared<ui::Label>(
        ui::Rect(W * 30 / 720, line->bottom() + H * 8 / 1280, W * 300 / 720, H * 60 / 1280));
    char text[64];
    // `mostImgsCount` is read only here, so a limit set after the view is built does not change
    // this text.
    std::snprintf(text, sizeof text, "最多只能上传%ld张", long(mostImgsCount));
    label_limit->setText(text);
    label_limit->setFont(platform::Font::systemFont(15));
    label_limit->setTextColor(kGrey154);
    view_bottom_bg->addSubview(label_limit);
}

void PostTopicViewController::viewDidLayoutSubviews()
{
    BaseViewController::viewDidLayoutSubviews();
    if (anonymousView && view_bottom_bg) {
        // After every layout the header row is moved below the photo area. `updateImage` asks for
        // a layout whenever the area's height changes. The guard covers layouts that happen before
        // both views exist.
        anonymousView->setY(view_bottom_bg->bottom() + 10);
    }
}

// ---- Inputs ---------------------------------------------------------------------------------

bool PostTopicViewController::canPublish() const
{
    // A title or a text of spaces alone would publish an empty card.
    const std::string& text = textView_content->text();
    // The placeholder counts as no text, because the view holds it whenever the user has not
    // written anything.
    return !isBlankText(titleField->text()) && !isBlankText(text) && text != kPlaceholderText;
}

void PostTopicViewController::textChanged()
{
    // Title edits and emoji-bar inserts come here. Text-view edits go through `textViewDidChange`.
    postItem->setEnabled(canPublish());
}

void PostTopicViewController::qsTextFieldDidChange(ui::View&)
{
    // Faces inserted by the emoji bar re-check the publish button like typing does.
    textChanged();
}

void PostTopicViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    // The bar inserts into whichever input began editing last, capped at that input's limit.
    emojiToolBar()->setTextFiled(titleField);
    emojiToolBar()->maxNumber = int32_t(topic_text::kTitleLimit);
}

void PostTopicViewController::textViewDidBeginEditing(ui::TextView&)
{
    emojiToolBar()->setTextFiled(textView_content);
    emojiToolBar()->maxNumber = int32_t(topic_text::kContentLimit);
    // The placeholder is cleared only when it is the whole text. `textViewDidEndEditing` puts it
    // back when the view is left empty.
    if (textView_content->text() == kPlaceholderText) {
        textView_content->setText("");
    }
}

void PostTopicViewController::textViewDidEndEditing(ui::TextView&)
{
    if (textView_content->text().empty()) {
        textView_content->setText(kPlaceholderText);
    }
}

bool PostTopicViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                            const std::string& replacement)
{
    return limitTyping(field, range, replacement, topic_text::kTitleLimit);
}

bool PostTopicViewController::shouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                                      const std::string& replacement)
{
    return limitTyping(view, range, replacement, topic_text::kContentLimit);
}

void PostTopicViewController::textViewDidChange(ui::TextView& view)
{
    // Unlike title edits, text edits also refresh the counter.
    postItem->setEnabled(canPublish());
    // The counter tells the count as it is, also above the limit (a text set as a whole may be there).
    label_num->setText(topic_text::counterText(characterCount(view.text())));
}

// ---- Photos -------------------------------------------------------------------------------------

void PostTopicViewController::addMorePhotos()
{
    // Holds a strong reference to the screen while the keyboard and the emoji panel are put away
    // and the source sheet opens.
    auto keep = self();
    titleField->resignFirstResponder();
    textView_content->resignFirstResponder();
    emojiToolBar()->hidePanel();
    showPhotoSourceSheet(mostImgsCount);
}

void PostTopicViewController::clickOnImageView(const ui::View& tile)
{
    // A tile's position in `array_imvs` equals its photo's index in the chosen list, because photo
    // tiles are kept in order before the add tile. A tile that is not found does nothing.
    auto it = std::find_if(array_imvs.begin(), array_imvs.end(), [&tile](const auto& v) { return v.get() == &tile; });
    if (it != array_imvs.end()) {
        openPreview(size_t(it - array_imvs.begin()));
    }
}

void PostTopicViewController::updateImage()
{
    const double W = ui::Screen::width();
    const double H = ui::Screen::height();
    // The chosen list is rebuilt from the library and camera lists before any tile is touched.
    refillChosenList();
    std::weak_ptr<PostTopicViewController> weak = self();
    for (size_t k = 0; k < array_img.size(); ++k) {
        // Tiles already made are reused; the `+ 1` leaves out the add tile at the end.
        if (k + 1 < array_imvs.size()) {
            array_imvs[k]->setImage(array_img[k]->image_thum);
            array_imvs[k]->setHidden(false);
            continue;
        }
        auto tile = std::make_shared<ui::ImageView>(topic_grid::photoFrame(k, W, H));
        tile->setContentMode(platform::ContentMode::AspectFill);
        tile->setClipsToBounds(true);
        tile->setUserInteractionEnabled(true);
        tile->setImage(array_img[k]->image_thum);
        ui::ImageView* raw = tile.get();
        // The handler keeps the tile's address and looks it up at tap time. It therefore opens the
        // photo at the tile's current position.
        view_utils::setTapActionWithBlock(*tile, [weak, raw] {
            if (auto screen = weak.lock()) {
                screen->clickOnImageView(*raw);
            }
        });
        // New tiles go just before the add tile, which keeps the add tile last.
        array_imvs.insert(array_imvs.end() - 1, tile);
        scv_imvs->addSubview(tile);
    }
    // Tiles are never removed, only hidden. For example, going from three photos to two reuses
    // tiles 0 and 1 and hides tile 2.
    for (size_t j = array_img.size(); j + 1 < array_imvs.size(); ++j) {
        array_imvs[j]->setHidden(true);
    }
    const auto layout = topic_grid::layoutFor(array_img.size(), mostImgsCount, W, H);
    array_imvs.back()->setFrame(layout.addTile);
    array_imvs.back()->setHidden(layout.addTileHidden);
    view_bottom_bg->setHeight(layout.photoAreaHeight);
    scv_imvs->setHeight(layout.gridHeight);
    // The divider and the limit label follow the grid's new height. The layout pass then moves the
    // header too.
    line->setY(scv_imvs->bottom() + 5);
    label_limit->setY(line->bottom() + H * 8 / 1280);
    view()->setNeedsLayout();
}

// ---- Section picker --------------------------------------------------------------------------------

void PostTopicViewController::setSectionName()
{
    // No button exists in the pushed mode, so there is nothing to pick.
    if (!sectionName) {
        return;
    }
    // The keyboard (and the bar riding on it) goes down before the popover covers the screen.
    view()->endEditing(true);
    auto menu = TvDropdownMenu::menu();
    menu->setOrendation(2);
    menu->setBackGroundImage(platform::Image::named("msg_navbar_dropdownlist"));
    auto list = std::make_shared<WJPostDropdownMenuWithTitleVC>();
    list->titleDataSourceArr = menuTitleArr;
    list->setMenu(menu);
    const std::string current = sectionName->currentTitle();
    auto found = std::find(menuTitleArr.begin(), menuTitleArr.end(), current);
    // The list opens on the button's current title, or on row 0 when that title is not among
    // `menuTitleArr`.
    list->selectedRow = found == menuTitleArr.end() ? 0 : int64_t(found - menuTitleArr.begin());
    std::weak_ptr<PostTopicViewController> weak = self();
    std::weak_ptr<WJPostDropdownMenuWithTitleVC> weakList = list;
    list->TvMenuBlock = [weak, weakList](int64_t row) {
        auto screen = weak.lock();
        auto shown = weakList.lock();
        // Rows outside 0–5 are ignored, as are calls after the screen is gone.
        if (!screen || row < 0 || row > 5) {
            return;
        }
        // The picked row becomes `forumType` through `ForumSections`. The button shows that
        // section's name, or an empty title when there is none.
        screen->forumType = ForumSections::sectionOfPickerRow(row);
        if (shown) {
            shown->selectedRow = row;
            shown->tableView()->reloadData();
        }
        screen->sectionName->setTitle(ForumSections::name(screen->forumType).value_or(""));
    };
    const bool wide = ui::Screen::width() > 320;
    // Screens wider than 320 points get a larger list.
    list->view()->setFrame(ui::Rect(0, 0, wide ? 120 : 100, wide ? 150 : 90));
    menu->setContentController(list);
    menu->showFrom(sectionName);
}

// ---- Publishing --------------------------------------------------------------------------------------

void PostTopicViewController::postTopic()
{
    auto keep = self();
    // The check is repeated because the inputs may have changed since the button was enabled.
    if (!canPublish()) {
        postItem->setEnabled(false);
        return;
    }
    // The button stays off while a request runs. Each failure path turns it back on.
    postItem->setEnabled(false);
    if (array_choosedPhotos.empty()) {
        showHudInView(*this, *view(), "正在发表");
        // Without photos the topic is sent at once with an empty `imgs`.
        postMineActivity("");
        return;
    }
    showHudInView(*this, *view(), "正在上传");
    std::vector<std::shared_ptr<platform::Image>> images;
    for (const auto& photo : array_choosedPhotos) {
        // A null photo contributes a null image, so the upload list keeps the chosen list's order
        // and length.
        images.push_back(photo ? photo->image_ratioThum : nullptr);
    }
    auto screen = self();
    startingUpload_ = true;
    // Each callback holds the screen strongly, so it outlives the request.
    TvHttpTool::startMultiPartUploadTaskWithURL(
        "img/uploads", images, "imgs", platform::Json(), 0.1f,
        [screen](const platform::HttpTaskPtr&, const std::string& bytes) {
            auto reply = platform::parseJson(bytes);
            if (reply.is_discarded() || !reply.is_object()) {
                screen->uploadFailed("图片上传失败");
                return;
            }
            if (TvReply::isSuccess(reply)) {
                // On success the upload reply's "message" is what is sent as `imgs`.
                screen->postMineActivity(TvReply::text(reply, "message").value_or(""));
                return;
            }
            // An empty server message re-enables the button without showing a hint.
            screen->uploadFailed(TvReply::text(reply, "message").value_or(""));
        },
        [screen](const platform::HttpTaskPtr&, const platform::HttpError& error) {
            screen->uploadFailed(error.description);
        },
        nullptr);
    // Reset as soon as the start call returns. A size refusal that arrives later is then ignored
    // by `showSelectImageSize`.
    startingUpload_ = false;
}

void PostTopicViewController::showSelectImageSize()
{
    // Only the composer whose own upload was refused answers.
    if (!startingUpload_) {
        return;
    }
    // Undoes what `postTopic` did before uploading: the HUD goes away and the button comes back.
    hideHud(*this);
    postItem->setEnabled(true);
    showHint("单张上传图片不能超过8M");
}

void PostTopicViewController::uploadFailed(const std::string& hint)
{
    postItem->setEnabled(true);
    hideHud(*this);
    if (!hint.empty()) {
        showHint(hint);
    }
}

void PostTopicViewController::postMineActivity(const std::string& imgs)
{
    // Both texts go through the emoticon conversion before sending. `anonymous` is 1 when the
    // switch is on and 0 when it is off.
    platform::Json parameters = {
        {"title", ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(titleField->text())},
        {"forumType", forumType},
        {"phoneType", 1},
        {"imgs", imgs},
        {"content", ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(textView_content->text())},
        {"anonymous", isAnonymous->isOn() ? 1 : 0},
    };
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        "forum/publish", parameters,
        [screen](const platform::Json& reply) {
            if (TvReply::isSuccess(reply)) {
                showHint("发表成功");
                hideHud(*screen);
                // The success hint stays visible for one second before the screen closes.
                platform::RunLoop::main().postDelayed(1.0, [screen] { screen->backToForumListVc(); });
                return;
            }
            showHint(TvReply::text(reply, "message").value_or(""));
            screen->postItem->setEnabled(true);
            hideHud(*screen);
        },
        [screen](const platform::HttpError& error) {
            hideHud(*screen);
            screen->postItem->setEnabled(true);
            showHint(error.description);
        });
}

void PostTopicViewController::backToForumListVc()
{
    if (block) {
        // The callback is copied before it is invoked, so a callback that resets `block` does not
        // destroy the function while it is still running.
        auto callback = block;
        callback(true);
    }
    close();
}

void PostTopicViewController::close()
{
    // Closes the way the screen was opened: a presented composer (0) is dismissed, and a pushed
    // one is popped.
    if (postViewVC == 0) {
        dismissForHandpickAndAllAndForumVC();
    } else {
        dismissVc();
    }
}

void PostTopicViewController::dismissVc()
{
    // Popping needs a navigation controller; without one nothing happens.
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

void PostTopicViewController::dismissForHandpickAndAllAndForumVC()
{
    dismissViewController(true);
}
