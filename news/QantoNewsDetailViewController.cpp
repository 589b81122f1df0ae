/*
 * The item detail page. `viewDidLoad` supplies a record if none was set, observes comment
 * notifications, and builds the author header for type 0. It then loads the item's URL into a web
 * view sized to stop at the toolbar and builds one of two toolbar layouts. The header views are
 * made once but placed into the navigation bar by `installAuthorHeader`, which runs at load,
 * will-appear and did-appear because the bar may arrive later. The header is shown on appear,
 * hidden on disappear and removed in the destructor. Button, tap, notification and share callbacks
 * capture weak pointers, while the follow request's callbacks hold the page strongly until they
 * run.
 */
#include "news/QantoNewsDetailViewController.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/controls/NameLabel.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "foundation/controls/WebPageLoading.h"
#include "foundation/screens/NqNavigationController.h"
#include "news/ItemCounts.h"
#include "news/ItemLikeRequest.h"
#include "news/ItemShareSteps.h"
#include "news/columns/OldCommunityVC.h"
#include "news/comments/ReplyViewController.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kToolBarHeight = 56;
constexpr double kTopBarsHeight = 64;
// What the author's name in the bar leaves free at its left for the back item.
constexpr double kBackItemRoom = 80;

const char* const kNotFollowedPicture = "community_detail_add";
const char* const kFollowedPicture = "community_detail_sendmsg";

// Forwards to `ItemToolBar`, so the follow button swaps pictures with the same normal and
// "_pressed" naming as the toolbar buttons.
void setPictures(ui::Button& button, const std::string& picture)
{
    ItemToolBar::setPictures(button, picture);
}

}  // namespace

QantoNewsDetailViewController::~QantoNewsDetailViewController()
{
    WebPageLoading::tearDown(webView);
    replyObserver_.reset();
    deleteObserver_.reset();
    // The header views sit in the navigation controller's bar, not in this page's view. They have
    // to be taken out of it here, or they would stay on the bar after the page is gone.
    for (const auto& headerView : {std::shared_ptr<ui::View>(userImageView), std::shared_ptr<ui::View>(userNameLabel),
                                   std::shared_ptr<ui::View>(introlLabel)}) {
        if (headerView) {
            headerView->removeFromSuperview();
        }
    }
}

void QantoNewsDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // An opener that set no record gets an empty one, so the later `model->url` and
    // `model->replyTimes` reads never dereference null.
    if (!model) {
        model = std::make_shared<newsDataModel>();
    }
    view()->setBackgroundColor(platform::Color::white());
    // `self` builds an aliasing shared_ptr on `sharedController()`, so this weak pointer expires
    // together with the controller itself.
    std::weak_ptr<QantoNewsDetailViewController> weak = self<QantoNewsDetailViewController>();
    replyObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "ReplySuccessful", [weak](const platform::Notification& notification) {
            if (auto page = weak.lock()) {
                page->replySuccessful(notification);
            }
        });
    deleteObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "ReplyDeleted", [weak](const platform::Notification& notification) {
            if (auto page = weak.lock()) {
                // A deletion reuses the counting path with -1. A posted comment reaches it with +1
                // through `replySuccessful`.
                page->followCommentCount(notification, -1);
            }
        });

    if (type == 0) {
        createAuthorHeader();
        // May return early when no navigation controller exists yet; `viewWillAppear` and
        // `viewDidAppear` try again.
        installAuthorHeader();
    }
    // Type 1 also takes the plain toolbar below (type != 0) and only adds the "往期" item on the
    // right.
    if (type == 1) {
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle("往期", [weak](ui::BarButtonItem&) {
            if (auto page = weak.lock()) {
                page->checkPassedList();
            }
        }));
    }

    setAutomaticallyAdjustsScrollViewInsets(false);
    const ui::Rect screen = ui::Screen::bounds();
    webView = std::make_shared<ui::AdaptiveWebView>(
        ui::Rect(0, 0, screen.width(), screen.height() - kToolBarHeight - kTopBarsHeight));
    webView->setScalesPageToFit(true);
    webView->setDelegate(self<ui::AdaptiveWebViewDelegate>());
    webView->loadRequest(model->url);
    view()->addSubview(webView);

    // Any nonzero type, not only 1, gets the plain three-button layout.
    if (type != 0) {
        createSlowLifeToolBar();
    } else {
        createQantoToolBar();
    }
}

void QantoNewsDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    installAuthorHeader();
    // The author may have been followed or unfollowed elsewhere meanwhile (on the profile).
    showFollowState(isAuthorFollowed());
}

void QantoNewsDetailViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    installAuthorHeader();
    // The header was hidden in `viewWillDisappear`, so coming back to this page shows it again.
    setHeaderHidden(false);
}

void QantoNewsDetailViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The navigation bar stays on screen for the next page, so the header is hidden before this
    // page leaves.
    setHeaderHidden(true);
}

void QantoNewsDetailViewController::createAuthorHeader()
{
    const double w = ui::Screen::bounds().width();
    // With no author, the header is built from a default `Pomaruser`, so the views still exist
    // with empty texts.
    const Pomaruser author = model->poMarUser ? *model->poMarUser : Pomaruser();

    // The avatar is 40 wide and sits 26 points from the right edge; on a 375-point screen its x is
    // 309. Its y is set later by `installAuthorHeader`.
    userImageView = std::make_shared<ui::ImageView>(ui::Rect(w - 66, 0, 40, 40));
    image_view_remote::TvSetImageWithUrl(userImageView, author.userImg, platform::Image::named("PlaceHolder"));
    // A radius of half the 40-point height turns the square avatar into a circle.
    userImageView->setCornerRadius(userImageView->height() / 2);
    userImageView->setClipsToBounds(true);
    userImageView->setContentMode(platform::ContentMode::AspectFill);
    userImageView->setUserInteractionEnabled(true);
    std::weak_ptr<QantoNewsDetailViewController> weak = self<QantoNewsDetailViewController>();
    view_utils::setTapActionWithBlock(*userImageView, [weak] {
        auto page = weak.lock();
        if (!page) {
            return;
        }
        auto profile = routes::open<routes::OtherPeopleViewController>();
        // The author is read from the page at tap time. If the record or author is gone by then,
        // the profile gets an empty id.
        profile->setPomarId(page->model && page->model->poMarUser ? page->model->poMarUser->pomar : std::string());
        profile.push(page->navigationController(), true);
    });

    const platform::Font nameFont = platform::Font::systemFont(12);
    // The x and width are placeholders; `installAuthorHeader` right-aligns the name once the bar
    // is known.
    userNameLabel = std::make_shared<ui::Label>(ui::Rect(0, userImageView->top() + 3, 40, 15));
    userNameLabel->setText(author.userName);
    userNameLabel->setFont(nameFont);

    const platform::Font introFont = platform::Font::systemFont(10);
    introlLabel = std::make_shared<ui::Label>(ui::Rect(0, userNameLabel->bottom() + 5, 0, 20));
    introlLabel->setFont(introFont);
    introlLabel->setText(author.message);
}

void QantoNewsDetailViewController::installAuthorHeader()
{
    // Only type 0 builds the header, so every other type stops here.
    if (!userImageView) {
        return;
    }
    ui::NavigationController* nav = navigationController();
    if (!nav) {
        return;
    }
    // The container may give the page's navigation controller its own bar
    // after the page's view has loaded: the header follows the bar shown.
    const auto& bar = nav->navigationBar();
    // Nothing to do when the avatar already sits in this bar. A different bar gets all three views
    // added to it.
    if (!bar || userImageView->superview() == bar.get()) {
        return;
    }
    const double w = ui::Screen::bounds().width();
    // The avatar's bottom sits 3 points above the bar's bottom. With a 44-high bar, the avatar's
    // top is at 1 and the name's top at 4.
    view_utils::setBottom(*userImageView, bar->height() - 3);
    userNameLabel->setY(userImageView->top() + 3);
    // The name ends beside the avatar and, however long, leaves the bar's back item its room.
    const double nameRoom = w - 66 - 10 - kBackItemRoom;
    const double nameWidth =
        placeNameLabel(*userNameLabel, {0, userNameLabel->y()}, userNameLabel->height(), nameRoom);
    // Right-aligns the name 10 points left of the avatar. A 100-point name on a 375-point screen
    // starts at x 199.
    userNameLabel->setX(w - 66 - 10 - nameWidth);
    introlLabel->setY(userNameLabel->bottom() + 5);
    // The intro is measured with the same 10-point font and 20-point height as its label, then
    // right-aligned on the same edge as the name.
    const double introWidth = TvCaculateWidthOrHeight::getWidth(introlLabel->text(), platform::Font::systemFont(10), 20);
    introlLabel->setWidth(introWidth);
    introlLabel->setX(w - 66 - 10 - introWidth);
    bar->addSubview(userNameLabel);
    bar->addSubview(userImageView);
    bar->addSubview(introlLabel);
}

void QantoNewsDetailViewController::setHeaderHidden(bool hidden)
{
    // The null checks cover the plain layout, where no header views exist.
    for (const auto& headerView : {std::shared_ptr<ui::View>(userImageView), std::shared_ptr<ui::View>(userNameLabel),
                                   std::shared_ptr<ui::View>(introlLabel)}) {
        if (headerView) {
            headerView->setHidden(hidden);
        }
    }
}

std::shared_ptr<ui::Button> QantoNewsDetailViewController::addToolButton(double x, const std::string& picture,
                                                                        std::function<void()> action)
{
    return bar_.addButton(x, picture, std::move(action));
}

std::shared_ptr<ui::Label> QantoNewsDetailViewController::addCaption(const ui::Button& button, const std::string& text,
                                                                    double widen)
{
    return bar_.addCaption(button, text, widen);
}

void QantoNewsDetailViewController::createToolBar(double shareX, double gap)
{
    bar_ = ItemToolBar::create(*view(), shareX, gap, model->replyTimes, model->star,
                               action(&QantoNewsDetailViewController::shareBtnClick),
                               action(&QantoNewsDetailViewController::commentBtnClick),
                               action(&QantoNewsDetailViewController::likeBtnClick));
    // The bar's views are copied into the page's fields so that the like request and comment
    // counting can update them later.
    toolBar = bar_.toolBar;
    commentLabel = bar_.commentLabel;
    starBtn = bar_.starBtn;
    likeLabel = bar_.likeLabel;
}

// The member function runs on the locked page only. The bar's buttons are owned through the page,
// so a strong capture here would keep the page alive through its own toolbar.
std::function<void()> QantoNewsDetailViewController::action(void (QantoNewsDetailViewController::*member)())
{
    std::weak_ptr<QantoNewsDetailViewController> weak = self<QantoNewsDetailViewController>();
    return [weak, member] {
        if (auto page = weak.lock()) {
            ((*page).*member)();
        }
    };
}

void QantoNewsDetailViewController::createSlowLifeToolBar()
{
    // plainGap is (w - 210) / 2. On a 375-point screen the gap is 82.5, buttons start at 60, 172.5
    // and 285, and the last ends 60 points from the right edge, matching the left margin.
    createToolBar(60, ItemToolBar::plainGap(ui::Screen::bounds().width()));
}

void QantoNewsDetailViewController::createQantoToolBar()
{
    // Four buttons from x 30. On a 375-point screen the gap is 65, buttons start at 30, 125, 220
    // and 315, and the last ends 30 points from the right edge.
    const double gap = (ui::Screen::bounds().width() - 180) / 3;
    createToolBar(30, gap);
    const bool followed = isAuthorFollowed();
    addOrContactBtn = addToolButton(starBtn->right() + gap, followed ? kFollowedPicture : kNotFollowedPicture,
                                    action(&QantoNewsDetailViewController::chatOrAddFriendBtn));
    // The caption is 10 points wider than the button and stays centred under it.
    addOrContactLabel = addCaption(*addOrContactBtn, followed ? "发消息" : "加关注", 10);
}

bool QantoNewsDetailViewController::isAuthorFollowed() const
{
    // Without a record, an author or an account name, the author counts as not followed and the
    // cache is not asked.
    return model && model->poMarUser && !model->poMarUser->hxKey.empty() &&
           TvTools::isMemberOfFollowingPeopleWithHxKey(model->poMarUser->hxKey);
}

FriendDataPtr QantoNewsDetailViewController::transFormFromPomarUserModel(const Pomaruser& user)
{
    auto record = std::make_shared<FriendData>();
    // The numeric gender is stored in the record as text.
    record->gender = std::to_string(user.gender);
    record->userName = user.userName;
    record->hxKey = user.hxKey;
    record->message = user.message;
    record->userImg = user.userImg;
    record->pomar = user.pomar;
    record->signature = user.signature;
    return record;
}

void QantoNewsDetailViewController::likeBtnClick()
{
    // Without a login the page presents the login screen inside an NqNavigationController and
    // stops; the like is not sent afterwards.
    if (!TvuserInfoTool::isLogin()) {
        routes::open<routes::LoginViewController>().present(
            *this, true, [](std::shared_ptr<ui::ViewController> login) { return NqNavigationController::create(login); });
        return;
    }
    if (!model || model->ID.empty()) {
        return;  // an offline record has no id to like
    }
    // The string id is turned into an integer for the request body.
    const int64_t id = ItemCounts::integerValue(model->ID);
    // Impressions and news use different endpoints and id keys. The button, label and record go
    // along so the request can update them.
    if (isImpression) {
        ItemLikeRequest::send(sharedController(), "impressApi/star", platform::Json{{"impressEditId", id}}, starBtn,
                              likeLabel, model);
    } else {
        ItemLikeRequest::send(sharedController(), "news/star", platform::Json{{"id", id}}, starBtn, likeLabel, model);
    }
}

void QantoNewsDetailViewController::commentBtnClick()
{
    if (!model || model->ID.empty()) {
        return;  // an offline record has no comment list
    }
    auto reply = std::make_shared<ReplyViewController>();
    reply->setTitle("查看评论");
    reply->setNewsId(model->ID);
    // The kind given here (1 for impressions, 0 otherwise) is the one `followCommentCount` later
    // compares against.
    reply->setReplytype(isImpression ? 1 : 0);
    if (auto* nav = navigationController()) {
        nav->pushViewController(reply, true);
    }
}

void QantoNewsDetailViewController::replySuccessful(const platform::Notification& notification)
{
    followCommentCount(notification, 1);
}

void QantoNewsDetailViewController::followCommentCount(const platform::Notification& notification, int delta)
{
    if (!model || model->ID.empty()) {
        return;
    }
    const platform::Json& info = notification.info();
    const auto newsId = TvReply::text(info, "newsId");
    const int64_t kind = TvReply::intValue(info, "replytype");
    // Skips notifications without a newsId, for another item, or of the other kind. A comment on
    // news "12" leaves impression "12" unchanged.
    if (!newsId || *newsId != model->ID || kind != (isImpression ? 1 : 0)) {
        return;
    }
    // Counts are held as text, so `ItemCounts` does the step up or down.
    model->replyTimes = delta > 0 ? ItemCounts::incremented(model->replyTimes)
                                : ItemCounts::decremented(model->replyTimes);
    if (commentLabel) {
        commentLabel->setText(model->replyTimes);
    }
}

void QantoNewsDetailViewController::chatOrAddFriendBtn()
{
    if (!model || !model->poMarUser) {
        return;
    }
    const Pomaruser author = *model->poMarUser;
    if (isAuthorFollowed()) {
        // A followed author opens a chat under the author's account name, titled with the author's
        // name.
        auto chat = routes::open<routes::ChatViewController>(author.hxKey, false);
        if (chat) {
            chat.screen()->setTitle(author.userName);
        }
        chat->setPomar(author.pomar);
        chat->setDelelgate(self<ChatViewControllerDelegate>());
        chat.push(navigationController(), true);
        return;
    }
    auto page = self<QantoNewsDetailViewController>();
    // An author not yet followed is followed with flag 0 and a `FriendData` record built from the
    // author.
    TvTools::addOrDeleteLocalFollowingPeopleByPomarStr(
        author.pomar, 0, transFormFromPomarUserModel(author),
        [page](bool done, const std::optional<std::string>& message) {
            if (done) {
                page->showFollowState(true);
                showHint("关注成功");
            } else {
                // A failure without a message shows an empty hint.
                showHint(message.value_or(""));
            }
        },
        [page](const platform::HttpError& error) { showHint(error.description); });
}

void QantoNewsDetailViewController::showFollowState(bool followed)
{
    if (addOrContactBtn) {
        setPictures(*addOrContactBtn, followed ? kFollowedPicture : kNotFollowedPicture);
    }
    if (addOrContactLabel) {
        addOrContactLabel->setText(followed ? "发消息" : "加关注");
    }
}

void QantoNewsDetailViewController::checkPassedList()
{
    // `OldCommunityVC` picks its column by its title, so this title selects the slow-life list.
    auto list = std::make_shared<OldCommunityVC>();
    list->setTitle("两性百科");
    if (auto* nav = navigationController()) {
        nav->pushViewController(list, true);
    }
}

void QantoNewsDetailViewController::shareBtnClick()
{
    if (!model) {
        return;
    }
    // The title, link and introduction are stored because `onSharePlatformChosen` builds the text
    // later from `Yintroduction` and `Yurl`.
    Ytitle = model->title;
    Yurl = ItemShareSteps::shareLink(model->url);
    Yintroduction = model->introduction;
    ItemShareSteps::presentSharePanel(*this, ItemShareSteps::shareContent(Ytitle, Yurl, Yintroduction, model->img),
                                      self<platform::ShareDelegate>());
}

void QantoNewsDetailViewController::onSharePlatformChosen(const std::string& platformName,
                                                          platform::ShareContent& content)
{
    // Weibo gets "<introduction> <link>"; every other target gets the introduction alone.
    content.text = ItemShareSteps::chosenText(platformName, Yintroduction, Yurl);
}

void QantoNewsDetailViewController::onShareFinished(const platform::ShareResponse& response)
{
    // Without a record the id is empty, and `reportShare` sends nothing.
    ItemShareSteps::reportShare(response, model ? model->ID : std::string());
}

void QantoNewsDetailViewController::avatarWithChatter(const std::string& chatter,
                                                      std::function<void(const FriendDataPtr&)> successBlock,
                                                      std::function<void(const platform::HttpError&)> failedBlock)
{
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}

// Loading start, finish and failure each go to `WebPageLoading` along with this page.
void QantoNewsDetailViewController::webViewDidStartLoad(ui::AdaptiveWebView&)
{
    WebPageLoading::didStartLoad(*this);
}

void QantoNewsDetailViewController::webViewDidFinishLoad(ui::AdaptiveWebView&)
{
    WebPageLoading::didFinishLoad(*this);
}

void QantoNewsDetailViewController::webViewDidFailLoadWithError(ui::AdaptiveWebView&, const ui::WebLoadError&)
{
    WebPageLoading::didFailLoad(*this);
}
