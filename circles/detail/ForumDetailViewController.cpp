/*
 * Runs one topic's page. viewDidLoad sets up the state, then the table with the topic head, then
 * the reply bar, and starts the pager; the pager's requestPage and pageAnswered fetch floors page
 * by page into floorDataSourceArray and refresh the table. Menu choices flip the order or the
 * author filter and restart the list, and a published reply forces reversed order and restarts it
 * too. Floor taps build a floor page through makeFloorPage, whose callbacks write deletions and
 * edits back into the pager and the row-height cache. UI callbacks hold the screen weakly, while
 * the delete, upload and publish requests hold it strongly until they answer.
 */
#include "circles/detail/ForumDetailViewController.h"

#include <algorithm>

#include "circles/AnonymousAuthor.h"
#include "circles/ConfirmDeletion.h"
#include "circles/ForumReplies.h"
#include "circles/floor/ForumFloorDetailVc.h"
#include "circles/records/ForumFloorModel.h"
#include "foundation/controls/ButtonExtension.h"
#include "foundation/requests/PageRequests.h"
#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/BlankText.h"
#include "foundation/account/TvClaimTools.h"
#include "foundation/menus/TvDropDownMenuWithImageVc.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

// Background of both the view and the table, so the gaps around the floors show the same grey.
const platform::Color kGrey = platform::Color::rgb(242, 242, 242);
// One identifier ties together cell registration, dequeuing and height measurement.
const char* const kCommentCellIdentifier = "ForumDetailCommentCell";
// A floor not yet shown: one line of text, the author line and the gaps.
constexpr double kEstimatedFloorHeight = 120;

// A menu row: its title, its picture, and its picture while the option is on. The report row uses
// one picture for both because it has no on state.
struct MenuRow {
    const char* title;
    const char* image;
    const char* activeImage;
};

const MenuRow kMenuRows[] = {
    {"倒序查看", "pomar_community_detail_navbar_drop_icon1", "pomar_community_detail_navbar_drop_icon1_selected"},
    {"只看楼主", "pomar_community_detail_navbar_drop_icon2", "pomar_community_detail_navbar_drop_icon2_selected"},
    {"举报", "pomar_community_detail_navbar_drop_icon3", "pomar_community_detail_navbar_drop_icon3"},
};

// A reply arrived but was not one (an error status, a body that is not JSON):
// worth a hint where a failed connection only hides the indicator.
void hintBadReply(const platform::HttpError& error)
{
    // Only replies that arrived but were unusable get a hint. Every other kind falls to default
    // and stays silent.
    switch (error.kind) {
    case platform::HttpError::Kind::BadStatus:
    case platform::HttpError::Kind::BadJson:
    case platform::HttpError::Kind::UnacceptableContent:
    case platform::HttpError::Kind::TooLarge:
        // An empty description falls back to "网络错误".
        showHint(error.description.empty() ? "网络错误" : error.description);
        break;
    default:
        break;
    }
}

}  // namespace

ForumDetailViewController::~ForumDetailViewController() = default;

std::shared_ptr<ForumDetailViewController> ForumDetailViewController::self()
{
    // The shared pointer that owns this screen. Callbacks take weak copies of it, and the delegate
    // pointers alias it.
    return std::static_pointer_cast<ForumDetailViewController>(sharedController());
}

std::string ForumDetailViewController::menuImageName(int index, bool active)
{
    // Out-of-range indexes map to the nearest row: 5 gives the report row's pictures, and -1 gives
    // the order row's.
    const MenuRow& row = kMenuRows[std::clamp(index, 0, 2)];
    return active ? row.activeImage : row.image;
}

void ForumDetailViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // initializeData runs first so sort and isShowOwner are set before any request. The pager only
    // begins with a record, because requestPage reads model->ID.
    initializeData();
    initTableView();
    setToolBar();
    if (model) {
        pager.begin();
    }
}

void ForumDetailViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Detaches the heart burst's layer and drops the head's reference to it as the page leaves.
    if (headView && headView->heartsEmitter) {
        headView->heartsEmitter->removeFromSuperlayer();
        headView->setHeartsEmitter(nullptr);
    }
}

void ForumDetailViewController::initializeData()
{
    sort = 1;
    isShowOwner = false;
    choosedImageArr.clear();
    std::weak_ptr<ForumDetailViewController> weak = self();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Every screen receives this announcement. Only the one whose startingUpload_ is set at that
    // moment shows the size hint.
    imageSizeObserver_ = center.observe(this, "IMG_SIZE_8", [weak](const platform::Notification&) {
        // Only the screen whose own upload was refused answers.
        if (auto screen = weak.lock(); screen && screen->startingUpload_) {
            screen->showImageTooLarge();
        }
    });
    view()->setBackgroundColor(kGrey);
    // The right bar button opens the menu. Its action holds the screen weakly, so the button never
    // keeps it alive.
    navigationItem().setRightBarButtonItem(button_extension::itemWithAction(
        [weak] {
            if (auto screen = weak.lock()) {
                screen->funcChoosen();
            }
        },
        "pomar_community_detail_navbar_menu", "pomar_community_detail_navbar_menu_pressed"));
}

double ForumDetailViewController::headHeight() const
{
    // Zero when there is no head or no record yet.
    if (!headView || !model) {
        return 0;
    }
    // Measures the content at the screen width less 30, with a 500000 height bound, so the result
    // is the full wrapped text height.
    const double textHeight = headView->contentLabel->sizeThatFits({ui::Screen::width() - 30, 500000}).height;
    return ForumDetailHeadView::heightForModel(*model, textHeight);
}

void ForumDetailViewController::initTableView()
{
    auto me = self();
    const double w = ui::Screen::width();
    // The table stops 64 plus the 55-point reply bar above the screen's bottom.
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, w, ui::Screen::height() - 64 - kBarHeight),
                                                 ui::TableViewStyle::Plain);
    table->setBackgroundColor(kGrey);
    table->setContentInset(ui::EdgeInsets{10, 0, 0, 0});
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Floors are measured as they come on screen, not all when a page arrives.
    table->setEstimatedRowHeight(kEstimatedFloorHeight);
    // Aliasing constructor: the pointer shares ownership with the screen while pointing at its
    // delegate base, so the table's delegate lives exactly as long as the screen.
    table->setDelegate(std::shared_ptr<ui::TableViewDelegate>(me, static_cast<ui::TableViewDelegate*>(this)));
    table->setDataSource(std::shared_ptr<ui::TableViewDataSource>(me, static_cast<ui::TableViewDataSource*>(this)));
    view()->addSubview(table);
    tableView = table;

    // Starts at 200 high; when a record exists, that height is replaced below.
    headView = ForumDetailHeadView::initWithFrame(ui::Rect(0, 0, w, 200));
    headView->setDelegate(std::shared_ptr<detailHeadDelegate>(me, static_cast<detailHeadDelegate*>(this)));
    if (model) {
        platform::TextRun run;
        // The text goes in before measuring because headHeight reads the content label. The
        // 3-point line spacing is therefore part of the measured height.
        run.text = model->shownContent();
        run.font = headView->contentLabel->font();
        run.color = headView->contentLabel->textColor();
        run.lineSpacing = 3;
        headView->contentLabel->setAttributedText(platform::AttributedString({run}));
        headView->setHeight(headHeight());
    }
    table->setTableHeaderView(headView);
    table->registerClass<ForumDetailCommentCell>(kCommentCellIdentifier);
    headView->setModel(model);

    std::weak_ptr<ForumDetailViewController> weak = me;
    // The footer's load-more calls loadData. The second member of the returned pair is that footer
    // control.
    loadMoreFooter = pager.attachTo(*table, me, nullptr, &ForumDetailViewController::loadData).second;
}

void ForumDetailViewController::setToolBar()
{
    const double viewHeight = view()->bounds().height();
    auto bar = std::make_shared<ForumDetailPostView>(
        ui::Rect(0, viewHeight - kBarHeight - 64, view()->bounds().width(), kComposerHeight));
    std::weak_ptr<ForumDetailViewController> weak = self();
    // Photos chosen in the bar are copied here, and the post button sends them from here.
    bar->setPhotosCountBlock([weak](const PostPhotoList& photos) {
        if (auto screen = weak.lock()) {
            screen->choosedImageArr = photos;
        }
    });
    bar->setQv_delegate(std::shared_ptr<ForumPostViewDelegate>(self(), static_cast<ForumPostViewDelegate*>(this)));
    view()->addSubview(bar);
    postView = bar;

    auto& center = platform::NotificationCenter::defaultCenter();
    // Both keyboard observers hold the screen weakly. The tokens end the observation together with
    // the screen.
    keyboardShowObserver_ = center.observe(this, ui::kKeyboardWillShowNotification, [weak](const platform::Notification& note) {
        if (auto screen = weak.lock()) {
            screen->keyboardWillShow(note);
        }
    });
    keyboardHideObserver_ = center.observe(this, ui::kKeyboardWillHideNotification, [weak](const platform::Notification& note) {
        if (auto screen = weak.lock()) {
            screen->keyboardWillHide(note);
        }
    });
}

void ForumDetailViewController::moveComposer(double y, double duration, unsigned options)
{
    if (!postView) {
        return;
    }
    // The closure holds its own copy, so the animation still moves this bar even if postView is
    // replaced meanwhile.
    std::shared_ptr<ui::View> composer = postView;
    // BeginFromCurrentState lets a move that interrupts another start from wherever the bar is
    // now.
    ui::animate(duration, 0, options | ui::AnimationOptionBeginFromCurrentState, [composer, y] { composer->setY(y); });
}

namespace {

// The keyboard's animation as its notification tells it.
std::pair<double, unsigned> keyboardAnimation(const platform::Notification& note)
{
    // The platform defaults apply when the notification carries no numeric duration or curve.
    double duration = ui::Keyboard::kAnimationDuration;
    int curve = ui::Keyboard::kAnimationCurve;
    const platform::Json& info = note.info();
    if (auto it = info.find(ui::kKeyboardAnimationDurationUserInfoKey); it != info.end() && it->is_number()) {
        duration = it->get<double>();
    }
    if (auto it = info.find(ui::kKeyboardAnimationCurveUserInfoKey); it != info.end() && it->is_number()) {
        curve = it->get<int>();
    }
    // The curve goes 16 bits up into the options word: curve 2 becomes 131072.
    return {duration, unsigned(curve) << 16};
}

}  // namespace

void ForumDetailViewController::keyboardWillShow(const platform::Notification& note)
{
    const ui::Rect keyboard = ui::keyboardFrameFromInfo(note.info(), ui::kKeyboardFrameEndUserInfoKey);
    const auto [duration, options] = keyboardAnimation(note);
    // The bar rests on the keyboard; the photo strip is behind it.
    moveComposer(view()->bounds().height() - (kComposerHeight + keyboard.height()) + kPhotoStripHeight, duration,
                 options);
}

void ForumDetailViewController::keyboardWillHide(const platform::Notification& note)
{
    if (postView) {
        // The photo strip goes down with the keyboard, so its button is deselected too.
        postView->imageChooseBtn->setSelected(false);
    }
    const auto [duration, options] = keyboardAnimation(note);
    // Only the 55-point bar stays visible: at a view height of 600, its top sits at 545.
    moveComposer(view()->bounds().height() - kBarHeight, duration, options);
}

void ForumDetailViewController::forumPostViewDidClickImageButton(ForumDetailPostView&, ui::Button& button)
{
    const double height = view()->bounds().height();
    // Selected raises the bar with its strip (600 gives 395); deselected lowers it back to 545.
    moveComposer(button.isSelected() ? height - kComposerHeight : height - kBarHeight, 0.3,
                 ui::AnimationOptionCurveEaseInOut);
}

void ForumDetailViewController::forumPostViewDidClickPostButton(ForumDetailPostView& composer, ui::Button&)
{
    // The bar is lowered first. The text comes from the field and the photos from choosedImageArr.
    moveComposer(view()->bounds().height() - kBarHeight, 0.3, ui::AnimationOptionCurveEaseInOut);
    sendReply(composer.textView->text(), choosedImageArr);
}

void ForumDetailViewController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    if (!postView) {
        return;
    }
    // Scrolling the floors dismisses the keyboard and the photo strip.
    postView->textView->resignFirstResponder();
    postView->imageChooseBtn->setSelected(false);
    moveComposer(view()->bounds().height() - kBarHeight, 0.3, ui::AnimationOptionCurveEaseInOut);
}

void ForumDetailViewController::loadData()
{
    if (model) {
        // Without a record nothing is requested, matching viewDidLoad.
        pager.loadMore();
    }
}

const PageRules<FloorDataModelPtr>& ForumDetailViewController::floorPages()
{
    // Built once and shared by every screen. A null floor gets an empty id.
    static const PageRules<FloorDataModelPtr> rules{
        .isSuccess = page_rules::isSuccessfulList<ForumFloorModel>,
        .rowsOf = page_rules::dataOf<ForumFloorModel>,
        .idOf = [](const FloorDataModelPtr& floor) { return floor ? std::to_string(floor->ID) : std::string(); },
    };
    return rules;
}

PageRequest ForumDetailViewController::requestPage(const PageTicket& page)
{
    // Only reached through the pager, which is started only with a record, so model is set here.
    platform::Json parameters = {{"id", model->ID}, {"sort", sort}, {"page", page.page()}, {"pageSize", kPageSize}};
    // The filter chooses the service path, and the order travels in "sort".
    const std::string path = isShowOwner ? "forumReply/showOwner" : "forumReply/detailedShow";
    showHudInView(*this, *view(), "");
    // Each request hides its own indicator, so a later request's stays up.
    return page_requests::hidingOnAnswer(page_requests::post(path, std::move(parameters)), HUD(*this));
}

void ForumDetailViewController::pageAnswered(const PageAnswer& answer)
{
    // Checked in order: a refusal, then a transport error, then pages the pager says are not to be
    // shown. Only then does the table reload.
    if (answer.kind == PageAnswer::Kind::Refused) {
        // Refused, or a reply without a list of floors: the list stays as it was.
        showHint(messageOr(*answer.reply, "网络错误"));
        return;
    }
    if (answer.error) {
        // The footer lets the same page be asked for again.
        hintBadReply(*answer.error);
        return;
    }
    if (!answer.shown()) {
        return;
    }
    if (answer.ticket.isReload()) {
        // Other floors at the same rows: nothing measured before holds.
        rowHeights.reloadData(*tableView);
    } else {
        // Floors only come after the ones shown: those keep their measured heights.
        tableView->reloadData();
    }
}

void ForumDetailViewController::restartList()
{
    // The floors shown stay until the new first page replaces them: a restart
    // that fails leaves them, and the next load asks for that list's page 1.
    if (model) {
        // Nothing is restarted without a record.
        pager.restart();
    }
}

// ---- Menu ----------------------------------------------------------------------------

void ForumDetailViewController::funcChoosen()
{
    // Titles and pictures are built once, on first use, in kMenuRows order.
    if (menuTitleArr.empty()) {
        for (const auto& row : kMenuRows) {
            menuTitleArr.push_back(row.title);
            titleMenuImageArr.push_back(platform::Image::named(row.image));
        }
    }
    auto menu = TvDropdownMenu::menu();
    menu->setOrendation(2);
    menu->setBackGroundImage(platform::Image::named("msg_navbar_dropdownlist"));
    auto list = std::make_shared<TvDropDownMenuWithImageVc>();
    list->view()->setFrame(ui::Rect(0, 0, 130, 132));
    list->titleDataSourceArr = menuTitleArr;
    list->imageDataSourceArr = titleMenuImageArr;
    list->setMenu(menu);
    std::weak_ptr<ForumDetailViewController> weak = self();
    list->TvMenuBlock = [weak](int index) {
        if (auto screen = weak.lock()) {
            screen->chooseMenuItem(index);
        }
    };
    menu->setContentController(list);
    std::shared_ptr<ui::View> sender;
    if (auto item = navigationItem().rightBarButtonItem()) {
        sender = item->customView();
    }
    // Anchors the menu at the bar button's custom view, or at the whole view when there is none.
    menu->showFrom(sender ? sender : view());
}

void ForumDetailViewController::chooseMenuItem(int64_t index)
{
    // The same lazy fill, so the writes to entries 0 and 1 below always have entries.
    if (menuTitleArr.empty()) {
        for (const auto& menuRow : kMenuRows) {
            menuTitleArr.push_back(menuRow.title);
            titleMenuImageArr.push_back(platform::Image::named(menuRow.image));
        }
    }
    if (index == 0) {
        // Flips between 1 and 2. The picture shows as active while the order is reversed (2).
        sort = sort == 1 ? 2 : 1;
        titleMenuImageArr[0] = platform::Image::named(menuImageName(0, sort == 2));
    } else if (index == 1) {
        isShowOwner = !isShowOwner;
        titleMenuImageArr[1] = platform::Image::named(menuImageName(1, isShowOwner));
    } else {
        // Any other index reports the topic and leaves the list as it is.
        Claims();
        return;
    }
    // Asks for page 1 under the new order or filter.
    restartList();
}

void ForumDetailViewController::Claims()
{
    if (!model) {
        return;
    }
    // The report names the topic's id and its author.
    TvClaimTools::claim(TvClaimTarget::topic(model->ID, model->pomar));
}

// ---- The head's button -----------------------------------------------------------------

void ForumDetailViewController::clickFuncBtnWithFunc(uint64_t func)
{
    if (func == 1) {
        chatWithAuthor();
        return;
    }
    // Deleting cannot be undone: asked first.
    std::weak_ptr<ForumDetailViewController> weak = self();
    // Held weakly: a confirmation that arrives after the page is gone does nothing.
    askBeforeDeleting([weak] {
        if (auto screen = weak.lock()) {
            screen->deleteTopic();
        }
    });
}

void ForumDetailViewController::deleteTopic()
{
    if (!model) {
        return;
    }
    showHudInView(*this, *view(), "");
    // Held strongly, so the reply always finds the screen to hide its indicator.
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        "forum/delForum", platform::Json{{"forumId", model->ID}},
        [screen](const platform::Json& reply) {
            hideHud(*screen);
            // Only a "success" of exactly 1 counts as deleted.
            if (TvReply::intValue(reply, "success") == 1) {
                showHint("删除成功");
                if (screen->refreshBlock) {
                    // The opener's callback gets the row it set, through a local copy of the
                    // callback.
                    auto block = screen->refreshBlock;
                    block(screen->row);
                }
                std::weak_ptr<ForumDetailViewController> weak = screen;
                // Leaves after kLeaveAfterDelete (one second) so the hint can show. The weak hold
                // means nothing pops if the page already left.
                platform::RunLoop::main().postDelayed(kLeaveAfterDelete, [weak] {
                    if (auto alive = weak.lock()) {
                        alive->backToMinePostList();
                    }
                });
                return;
            }
            // Any other reply shows the service's message or "网络错误".
            showHint(messageOr(reply, "网络错误"));
        },
        [screen](const platform::HttpError& error) {
            hideHud(*screen);
            // The indicator hides either way; only unusable replies also get a hint.
            hintBadReply(error);
        });
}

void ForumDetailViewController::backToMinePostList()
{
    if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

void ForumDetailViewController::chatWithAuthor()
{
    if (!model) {
        return;
    }
    // The chat is opened by the author's chat key.
    auto chat = routes::open<routes::ChatViewController>(TvTools::GetHxKey(model->pomar), false);
    if (chat.screen()) {
        chat.screen()->setTitle(model->userName);
    }
    chat->setPomar(model->pomar);
    auto me = self();
    // The chat screen's delegate aliases this screen, so its avatar lookups come back to
    // avatarWithChatter.
    chat->setDelelgate(std::shared_ptr<ChatViewControllerDelegate>(me, static_cast<ChatViewControllerDelegate*>(this)));
    chat.push(navigationController(), true);
}

void ForumDetailViewController::avatarWithChatter(const std::string& chatter,
                                                  std::function<void(const FriendDataPtr&)> successBlock,
                                                  std::function<void(const platform::HttpError&)> failedBlock)
{
    // Forwards the lookup, ignoring the optional second argument. A null success or failure
    // callback is skipped.
    TvTools::getOneUserInfomationByHxKey(
        chatter,
        [successBlock](const FriendDataPtr& record, const std::optional<std::string>&) {
            if (successBlock) {
                successBlock(record);
            }
        },
        [failedBlock](const platform::HttpError& error) {
            if (failedBlock) {
                failedBlock(error);
            }
        });
}

// ---- Floors -------------------------------------------------------------------------------

std::shared_ptr<ForumFloorDetailVc> ForumDetailViewController::makeFloorPage(int64_t index, const std::string& title)
{
    if (postView) {
        // The keyboard is dismissed before the floor page opens.
        postView->textView->resignFirstResponder();
    }
    auto page = std::make_shared<ForumFloorDetailVc>();
    page->setTitle(title);
    // The index must be in range; every caller checks it first.
    page->setFloorModel(floorDataSourceArray[size_t(index)]);
    page->setIsAnonymous(model && model->anonymous != 0);
    page->setTopicOwnerPomar(model ? model->pomar : std::string());
    page->setForumType(forumType);
    page->setRow(index);
    std::weak_ptr<ForumDetailViewController> weak = self();
    page->setDeleteBlock([weak](int64_t deleted) {
        auto screen = weak.lock();
        // Checked again because the list may have changed while the floor page was open, through a
        // restart or another deletion.
        if (!screen || deleted < 0 || size_t(deleted) >= screen->floorDataSourceArray.size()) {
            return;
        }
        const auto& floor = screen->floorDataSourceArray[size_t(deleted)];
        // Removal goes by the floor's id, so nothing happens if the pager no longer holds that
        // floor.
        if (!floor || !screen->pager.remove(std::to_string(floor->ID))) {
            return;
        }
        // All cached heights are dropped, since every row after the removed one moves up.
        screen->rowHeights.invalidateAll();
        screen->tableView->deleteRowsAtIndexPaths({ui::IndexPath{0, int(deleted)}}, ui::TableViewRowAnimation::Fade);
        // One fewer floor in the head, the record and the listing rows.
        screen->followReplies(-1);
    });
    // The index is fixed when the page opens. The updated floor replaces the row at that index,
    // and only that row is measured again.
    page->setModelBlock([weak, index](const FloorDataModelPtr& floor) {
        auto screen = weak.lock();
        if (!screen || !floor || size_t(index) >= screen->floorDataSourceArray.size()) {
            return;
        }
        screen->pager.replaceAt(size_t(index), floor);
        screen->rowHeights.reloadRows(*screen->tableView, {ui::IndexPath{0, int(index)}},
                                      ui::TableViewRowAnimation::Fade);
    });
    return page;
}

void ForumDetailViewController::showFloor(int64_t stamp)
{
    // Stamps outside the list are ignored.
    if (stamp < 0 || size_t(stamp) >= floorDataSourceArray.size()) {
        return;
    }
    auto page = makeFloorPage(stamp, floorDataSourceArray[size_t(stamp)]->floor);
    if (auto* nav = navigationController()) {
        nav->pushViewController(page, true);
    }
}

void ForumDetailViewController::clickContentLabelWithFloorIndex(int64_t stamp)
{
    if (stamp < 0 || size_t(stamp) >= floorDataSourceArray.size()) {
        return;
    }
    const auto& floor = floorDataSourceArray[size_t(stamp)];
    auto page = makeFloorPage(stamp, floor->floor);
    // The reply is addressed to the floor's own author.
    page->setToUserName(floor->userName);
    page->setToPomar(floor->pomar);
    if (auto* nav = navigationController()) {
        nav->pushViewController(page, true);
    }
}

void ForumDetailViewController::clickRichTextLabel(int64_t stamp, int64_t replyIndex)
{
    if (stamp < 0 || size_t(stamp) >= floorDataSourceArray.size()) {
        return;
    }
    const auto& floor = floorDataSourceArray[size_t(stamp)];
    // The inner reply must exist in the floor's frmList and must not be null.
    if (replyIndex < 0 || size_t(replyIndex) >= floor->frmList.size() || !floor->frmList[size_t(replyIndex)]) {
        return;
    }
    const auto& reply = floor->frmList[size_t(replyIndex)];
    // The title comes from the position: stamp 0 gives "1楼".
    auto page = makeFloorPage(stamp, std::to_string(stamp + 1) + "楼");
    // The name shown goes through anonymous_author, given the reply author's pomar.
    page->setToUserName(anonymous_author::shownName(reply->fromPomar, reply->userName));
    page->setToPomar(reply->fromPomar);
    // Ties the new reply to that inner reply by its id.
    page->setForumReplyMutualId(reply->ID);
    if (auto* nav = navigationController()) {
        nav->pushViewController(page, true);
    }
}

// ---- Replying ------------------------------------------------------------------------------

void ForumDetailViewController::showImageTooLarge()
{
    hideHud(*this);
    showHint("单张上传图片不能超过8M");
}

void ForumDetailViewController::sendReply(const std::string& typed, const std::vector<PostPhotoPtr>& photos)
{
    // Blanks are no text: alone they are not sent, beside photos the photos are the reply.
    const std::string text = isBlankText(typed) ? std::string() : typed;
    if (photos.empty() && text.empty()) {
        return;
    }
    // Text alone skips the upload and publishes at once.
    if (photos.empty()) {
        postForumReply("", text);
        return;
    }
    showHudInView(*this, *view(), "正在上传");
    std::vector<platform::ImagePtr> images;
    for (const auto& photo : photos) {
        // A null photo adds a null image, so the images keep the photos' positions.
        images.push_back(photo ? photo->image_ratioThum : nullptr);
    }
    auto screen = self();
    // Set only for the duration of the start call, during which the uploader announces a refused
    // picture on this thread.
    startingUpload_ = true;
    TvHttpTool::startMultiPartUploadTaskWithURL(
        "img/uploads", images, "imgs", platform::Json(), 0.1f,
        [screen, text](const platform::HttpTaskPtr&, const std::string& bytes) {
            const platform::Json reply = platform::parseJson(bytes);
            if (TvReply::intValue(reply, "success") == 1) {
                // The upload reply's "message" becomes the reply's image addresses.
                screen->postForumReply(TvReply::text(reply, "message").value_or(""), text);
                return;
            }
            hideHud(*screen);
            showHint(messageOr(reply, "网络错误"));
        },
        [screen](const platform::HttpTaskPtr&, const platform::HttpError&) {
            hideHud(*screen);
            showHint("网络错误");
        },
        [](int64_t, int64_t, float) {});
    startingUpload_ = false;
}

void ForumDetailViewController::postForumReply(const std::string& imageAddresses, const std::string& text)
{
    if (!model) {
        // Without a record, the upload's indicator is still hidden.
        hideHud(*this);
        return;
    }
    if (imageAddresses.empty()) {
        // With photos, the "正在上传" indicator is still up, so only a text-only reply shows "正在发表".
        showHudInView(*this, *view(), "正在发表");
    }
    platform::Json parameters = {{"id", model->ID},
                                 {"imgs", imageAddresses},
                                 {"phoneType", 1},
                                 {"content", ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(text)}};
    auto screen = self();
    TvHttpTool::requestPOSTWithURL(
        "forumReply/publish", parameters, [screen](const platform::Json& reply) { screen->finishPublish(reply); },
        [screen](const platform::HttpError&) {
            hideHud(*screen);
            showHint("网路错误");
        });
}

void ForumDetailViewController::finishPublish(const platform::Json& reply)
{
    // Any reply other than success 1 hides the indicator and shows the message. The bar keeps its
    // text and photos.
    if (TvReply::intValue(reply, "success") != 1) {
        hideHud(*this);
        showHint(messageOr(reply, "网络错误"));
        return;
    }
    showHint("发表成功");
    // Counts the new floor first, then clears the bar's text and photos.
    followReplies(1);
    if (postView) {
        postView->textView->setText("");
        postView->clearChooseImage();
    }
    hideHud(*this);
    // Forces reversed order so the new floor comes first on page 1. The order picture is updated
    // only if the menu lists were already built.
    sort = 2;
    if (titleMenuImageArr.size() > 0) {
        titleMenuImageArr[0] = platform::Image::named(menuImageName(0, true));
    }
    restartList();
}

void ForumDetailViewController::followReplies(int64_t delta)
{
    if (!model) {
        // Without a record, nothing is counted.
        return;
    }
    model->addReplies(delta);
    if (headView) {
        headView->showReplyCount();
    }
    // Posts the topic's id and its new replyTimes, so rows that list the topic can update.
    platform::NotificationCenter::defaultCenter().post(
        ForumListDataModel::kRepliesChangedNotification, {},
        std::make_shared<platform::Json>(platform::Json{{"id", model->ID}, {"replyTimes", model->replyTimes}}));
}

// ---- Table ------------------------------------------------------------------------------------

int ForumDetailViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // A single section with one row per floor.
    return int(floorDataSourceArray.size());
}

void ForumDetailViewController::configureCell(ForumDetailCommentCell& cell, int64_t index)
{
    // Used both for shown cells and for measuring cells, so both get the same content.
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell.setStamp(index);
    cell.setTopicOwnerPomar(model ? model->pomar : std::string());
    cell.setIsAnonymous(model && model->anonymous != 0);
    cell.setFloorModel(floorDataSourceArray[size_t(index)]);
}

std::shared_ptr<ui::TableViewCell> ForumDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<ForumDetailCommentCell>(table.dequeueReusableCell(kCommentCellIdentifier, indexPath));
    configureCell(*cell, indexPath.row);
    auto me = self();
    // The delegate and the reply-count callback are set on every dequeue because cells are reused.
    cell->setDelegate(std::shared_ptr<ForumCommentDelegate>(me, static_cast<ForumCommentDelegate*>(this)));
    std::weak_ptr<ForumDetailViewController> weak = me;
    cell->setShowReplyCountBlock([weak](int64_t stamp) {
        if (auto screen = weak.lock()) {
            screen->showFloor(stamp);
        }
    });
    return cell;
}

double ForumDetailViewController::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Asks rowHeights for the row's height, handing it the way to fill a measuring cell.
    // reloadData, invalidateAll and reloadRows elsewhere decide which cached heights stay valid.
    return rowHeights.heightForCell(table, kCommentCellIdentifier, indexPath, [this, &indexPath](ui::TableViewCell& cell) {
        configureCell(static_cast<ForumDetailCommentCell&>(cell), indexPath.row);
    });
}

double ForumDetailViewController::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // A height already known for the row, or else the 120-point estimate.
    return rowHeights.heightOr(indexPath, kEstimatedFloorHeight);
}
