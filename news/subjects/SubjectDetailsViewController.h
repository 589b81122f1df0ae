#pragma once

#include <memory>
#include <string>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/screens/BaseViewController.h"
#include "news/ItemToolBar.h"
#include "news/records/newsDataModel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/AdaptiveWebView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

// One subject: its web page above a toolbar with share, comment and like,
// the plain layout of the item detail page with the same share and like.
// Liking needs no login and always goes to "news/star"; the comment button
// opens the subject's comments; while the page loads the status bar's
// network activity indicator shows.
//
// The page writes new like and comment counts into the record it was given;
// a comment published elsewhere raises the count only when the notification
// names this subject (its id, kind 0).
class SubjectDetailsViewController : public BaseViewController,
                                     public routes::SubjectDetailsViewController,
                                     public ui::AdaptiveWebViewDelegate,
                                     public platform::ShareDelegate {
public:
    ~SubjectDetailsViewController() override;
    std::string className() const override { return "SubjectDetailsViewController"; }

    void setNewsDataModel(const std::shared_ptr<newsDataModel>& model) override { newsDataModel = model; }

    void viewDidLoad() override;
    // The web view, then the toolbar.
    void setUpAllController();
    void createSubjectToolBar();

    // Actions.
    void shareBtnClick();
    void commentBtnClick();
    void likeBtnClick();
    void replySuccessful(const platform::Notification& notification);
    // A comment posted (+1) or deleted (-1) on this item changes its shown count.
    void followCommentCount(const platform::Notification& notification, int delta);

    // Web page.
    void webViewDidStartLoad(ui::AdaptiveWebView& webView) override;
    void webViewDidFinishLoad(ui::AdaptiveWebView& webView) override;
    void webViewDidFailLoadWithError(ui::AdaptiveWebView& webView, const ui::WebLoadError& error) override;
    // Share panel.
    void onSharePlatformChosen(const std::string& platformName, platform::ShareContent& content) override;
    void onShareFinished(const platform::ShareResponse& response) override;

    // Set by the opener.
    newsDataModelPtr newsDataModel;

    std::shared_ptr<ui::AdaptiveWebView> webView;
    std::shared_ptr<ui::Toolbar> toolBar;
    std::shared_ptr<ui::Button> commentBtn;
    std::shared_ptr<ui::Button> starBtn;
    std::shared_ptr<ui::Label> likeLabel;
    std::shared_ptr<ui::Label> commentLabel;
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
    std::function<void()> action(void (SubjectDetailsViewController::*member)());
    void setLoading(bool loading);

    ItemToolBar bar_;
    platform::ObserverToken replyObserver_;
    platform::ObserverToken deleteObserver_;
    // The page shows the network activity indicator (a load is under way).
    bool showsNetworkActivity_ = false;
};
