#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"
#include "news/ItemToolBar.h"
#include "news/records/newsDataModel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/AdaptiveWebView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"

// The one detail page of a news article, an interview, a slow-life article
// and an impression: the item's web page above a toolbar with share, comment
// and like. `type` 0 is the interview layout: the author in the navigation
// bar and a fourth button that follows the author or, once followed, opens a
// chat; any other type is the plain layout, and type 1 adds "往期".
//
// The page writes new like and comment counts into the record it was given.
// A comment published elsewhere raises its count only when the notification
// names this item (its id and kind). An item without an id (an offline
// record) shows its page and counts but sends no like, opens no comment list
// and reports no share.
class QantoNewsDetailViewController : public BaseViewController,
                                      public routes::QantoNewsDetailViewController,
                                      public ui::AdaptiveWebViewDelegate,
                                      public platform::ShareDelegate,
                                      public ChatViewControllerDelegate {
public:
    ~QantoNewsDetailViewController() override;
    std::string className() const override { return "QantoNewsDetailViewController"; }

    void setModel(const std::shared_ptr<newsDataModel>& item) override { model = item; }
    void setType(int64_t kind) override { type = kind; }
    void setIsImpression(bool impression) override { isImpression = impression; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Actions.
    void shareBtnClick();
    void commentBtnClick();
    void likeBtnClick();
    void chatOrAddFriendBtn();
    void checkPassedList();
    void replySuccessful(const platform::Notification& notification);
    // A comment posted (+1) or deleted (-1) on this item changes its shown count.
    void followCommentCount(const platform::Notification& notification, int delta);

    void createSlowLifeToolBar();
    void createQantoToolBar();
    // The follow operation's record of the author.
    static FriendDataPtr transFormFromPomarUserModel(const Pomaruser& user);
    // Whether the author counts as followed (the followed-user cache has its account name).
    bool isAuthorFollowed() const;

    // Chat delegate: the profile of an account name, without forcing an update.
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;
    // Web page.
    void webViewDidStartLoad(ui::AdaptiveWebView& webView) override;
    void webViewDidFinishLoad(ui::AdaptiveWebView& webView) override;
    void webViewDidFailLoadWithError(ui::AdaptiveWebView& webView, const ui::WebLoadError& error) override;
    // Share panel.
    void onSharePlatformChosen(const std::string& platformName, platform::ShareContent& content) override;
    void onShareFinished(const platform::ShareResponse& response) override;

    // Set by the opener.
    newsDataModelPtr model;
    int64_t type = 0;
    bool isImpression = false;

    std::shared_ptr<ui::AdaptiveWebView> webView;
    std::shared_ptr<ui::Toolbar> toolBar;
    std::shared_ptr<ui::Button> starBtn;
    std::shared_ptr<ui::Label> likeLabel;
    std::shared_ptr<ui::Label> commentLabel;
    std::shared_ptr<ui::Button> addOrContactBtn;
    std::shared_ptr<ui::Label> addOrContactLabel;
    std::shared_ptr<ui::ImageView> userImageView;
    std::shared_ptr<ui::Label> userNameLabel;
    std::shared_ptr<ui::Label> introlLabel;
    // The last share.
    std::string Ytitle;
    std::string Yurl;
    std::string Yintroduction;

private:
    template <class T>
    std::shared_ptr<T> self()
    {
        return std::shared_ptr<T>(sharedController(), static_cast<T*>(this));
    }
    void createAuthorHeader();
    // Puts the author header into this screen's navigation bar (again when the bar changed).
    void installAuthorHeader();
    void setHeaderHidden(bool hidden);
    // The toolbar with the share, comment and like buttons from `shareX`, `gap` apart.
    void createToolBar(double shareX, double gap);
    // A member action that runs while the page lives.
    std::function<void()> action(void (QantoNewsDetailViewController::*member)());
    // A toolbar button at x with its pictures and action, and its caption.
    std::shared_ptr<ui::Button> addToolButton(double x, const std::string& picture, std::function<void()> action);
    std::shared_ptr<ui::Label> addCaption(const ui::Button& button, const std::string& text, double widen = 0);
    // The follow button for a followed author ("发消息") or not ("加关注").
    void showFollowState(bool followed);

    ItemToolBar bar_;
    platform::ObserverToken replyObserver_;
    platform::ObserverToken deleteObserver_;
};
