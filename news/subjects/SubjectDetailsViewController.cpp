/*
 * Runs the subject detail screen. viewDidLoad makes sure there is a record, subscribes to
 * reply-posted and reply-deleted notifications, then builds the web view and the toolbar. Toolbar
 * taps reach the share, comment and like handlers through `action`, and both notifications go into
 * followCommentCount. The web view's delegate callbacks switch the activity indicator through
 * setLoading, which records the state the destructor checks. A share stores its title, link and
 * introduction in the `Y` fields, which the later share callbacks read.
 */
#include "news/subjects/SubjectDetailsViewController.h"

#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/WebPageLoading.h"
#include "news/ItemCounts.h"
#include "news/ItemLikeRequest.h"
#include "news/ItemShareSteps.h"
#include "news/subjects/SubjectReplyViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

SubjectDetailsViewController::~SubjectDetailsViewController()
{
    WebPageLoading::tearDown(webView);
    // Resetting the tokens stops notifications from reaching a screen that is being destroyed.
    replyObserver_.reset();
    deleteObserver_.reset();
    // A page let go in the middle of its load hears no more of it.
    if (showsNetworkActivity_) {
        ui::Application::shared().setNetworkActivityIndicatorVisible(false);
    }
}

void SubjectDetailsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // A missing record is replaced by an empty one, so later reads of `url`, `replyTimes` and
    // `star` have an object to read from.
    if (!newsDataModel) {
        newsDataModel = std::make_shared<::newsDataModel>();
    }
    view()->setBackgroundColor(platform::Color::white());
    // The observers hold only a weak pointer, so they never keep the screen alive; a notification
    // that arrives after the screen is gone does nothing.
    std::weak_ptr<SubjectDetailsViewController> weak = self<SubjectDetailsViewController>();
    replyObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "ReplySuccessful", [weak](const platform::Notification& notification) {
            if (auto page = weak.lock()) {
                page->replySuccessful(notification);
            }
        });
    deleteObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, "ReplyDeleted", [weak](const platform::Notification& notification) {
            if (auto page = weak.lock()) {
                page->followCommentCount(notification, -1);
            }
        });
    setUpAllController();
}

void SubjectDetailsViewController::setUpAllController()
{
    const ui::Rect screen = ui::Screen::bounds();
    // Height is the screen minus the top bars and the toolbar, so the page ends where the toolbar
    // begins.
    webView = std::make_shared<ui::AdaptiveWebView>(
        ui::Rect(0, 0, screen.width(), screen.height() - ItemToolBar::kTopBarsHeight - ItemToolBar::kHeight));
    webView->setScalesPageToFit(true);
    // The delegate is set before the load starts, so the start callback shows the indicator and
    // the HUD.
    webView->setDelegate(self<ui::AdaptiveWebViewDelegate>());
    webView->loadRequest(newsDataModel->url);
    view()->addSubview(webView);
    createSubjectToolBar();
}

void SubjectDetailsViewController::createSubjectToolBar()
{
    bar_ = ItemToolBar::create(*view(), 60, ItemToolBar::plainGap(ui::Screen::bounds().width()),
                               newsDataModel->replyTimes, newsDataModel->star,
                               action(&SubjectDetailsViewController::shareBtnClick),
                               action(&SubjectDetailsViewController::commentBtnClick),
                               action(&SubjectDetailsViewController::likeBtnClick));
    // The bar's controls are copied into the public members that the like request and
    // followCommentCount update.
    toolBar = bar_.toolBar;
    commentBtn = bar_.commentBtn;
    commentLabel = bar_.commentLabel;
    starBtn = bar_.starBtn;
    likeLabel = bar_.likeLabel;
}

std::function<void()> SubjectDetailsViewController::action(void (SubjectDetailsViewController::*member)())
{
    std::weak_ptr<SubjectDetailsViewController> weak = self<SubjectDetailsViewController>();
    // The closure captures a weak pointer and a member-function pointer; a tap after the screen is
    // gone calls nothing.
    return [weak, member] {
        if (auto page = weak.lock()) {
            ((*page).*member)();
        }
    };
}

void SubjectDetailsViewController::likeBtnClick()
{
    // The like is sent only when the record has an id; the text id is converted to an integer for
    // the request body.
    if (!newsDataModel || newsDataModel->ID.empty()) {
        return;
    }
    ItemLikeRequest::send(sharedController(), "news/star",
                          platform::Json{{"id", ItemCounts::integerValue(newsDataModel->ID)}}, starBtn, likeLabel,
                          newsDataModel);
}

void SubjectDetailsViewController::commentBtnClick()
{
    if (!newsDataModel || newsDataModel->ID.empty()) {
        return;
    }
    // setReplytype is never called, so the reply screen lists the comments for this news id.
    auto reply = std::make_shared<SubjectReplyViewController>();
    reply->setTitle("查看评论");
    reply->setNewsId(newsDataModel->ID);
    // Without a navigation controller the tap shows nothing.
    if (auto* nav = navigationController()) {
        nav->pushViewController(reply, true);
    }
}

void SubjectDetailsViewController::replySuccessful(const platform::Notification& notification)
{
    followCommentCount(notification, 1);
}

void SubjectDetailsViewController::followCommentCount(const platform::Notification& notification, int delta)
{
    if (!newsDataModel || newsDataModel->ID.empty()) {
        return;
    }
    const platform::Json& info = notification.info();
    const auto newsId = TvReply::text(info, "newsId");
    // A notification is ignored unless it carries a `newsId` equal to this record's id and a
    // `replytype` of 0.
    if (!newsId || *newsId != newsDataModel->ID || TvReply::intValue(info, "replytype") != 0) {
        return;
    }
    // The sign of `delta` decides the direction: a positive value goes through incremented,
    // anything else through decremented.
    newsDataModel->replyTimes = delta > 0 ? ItemCounts::incremented(newsDataModel->replyTimes)
                                      : ItemCounts::decremented(newsDataModel->replyTimes);
    // The label is touched only once the toolbar exists; the count in the record changes either
    // way.
    if (commentLabel) {
        commentLabel->setText(newsDataModel->replyTimes);
    }
}

void SubjectDetailsViewController::shareBtnClick()
{
    if (!newsDataModel) {
        return;
    }
    // Kept so that onSharePlatformChosen builds its text from the same introduction and link the
    // panel was opened with.
    Ytitle = newsDataModel->title;
    Yurl = ItemShareSteps::shareLink(newsDataModel->url);
    Yintroduction = newsDataModel->introduction;
    ItemShareSteps::presentSharePanel(
        *this, ItemShareSteps::shareContent(Ytitle, Yurl, Yintroduction, newsDataModel->img),
        self<platform::ShareDelegate>());
}

void SubjectDetailsViewController::onSharePlatformChosen(const std::string& platformName,
                                                         platform::ShareContent& content)
{
    content.text = ItemShareSteps::chosenText(platformName, Yintroduction, Yurl);
}

void SubjectDetailsViewController::onShareFinished(const platform::ShareResponse& response)
{
    // With no record, the share is reported with an empty id.
    ItemShareSteps::reportShare(response, newsDataModel ? newsDataModel->ID : std::string());
}

void SubjectDetailsViewController::setLoading(bool loading)
{
    // Recorded so the destructor knows whether the indicator is still on.
    showsNetworkActivity_ = loading;
    ui::Application::shared().setNetworkActivityIndicatorVisible(loading);
}

void SubjectDetailsViewController::webViewDidStartLoad(ui::AdaptiveWebView&)
{
    setLoading(true);
    showHudInView(*this, *view(), "");
}

void SubjectDetailsViewController::webViewDidFinishLoad(ui::AdaptiveWebView&)
{
    setLoading(false);
    hideHud(*this);
}

void SubjectDetailsViewController::webViewDidFailLoadWithError(ui::AdaptiveWebView&, const ui::WebLoadError&)
{
    // A failure shows the hint, then does the same cleanup as a finished load.
    showHint("网络错误");
    setLoading(false);
    hideHud(*this);
}
