#include "home/QSHomeHeaderView.h"

#include <algorithm>

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/routes/AppNotifications.h"
#include "foundation/text/NotificationObject.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "home/broadcasts/QSAudioListViewController.h"
#include "home/records/QSDownloadCache.h"
#include "home/records/QSAudioDataModel.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImConversation.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kTileIdentifier = "QSImpressionViewCell";
constexpr double kUpperHeight = 230;
constexpr double kCarouselHeight = 110;

platform::ImagePtr picture(const std::string& name)
{
    return platform::Image::named(name);
}

}  // namespace

std::shared_ptr<QSHomeHeaderView> QSHomeHeaderView::init()
{
    return initWithFrame(ui::Rect());
}

std::shared_ptr<QSHomeHeaderView> QSHomeHeaderView::initWithFrame(ui::Rect frame)
{
    auto header = std::make_shared<QSHomeHeaderView>(frame);
    header->create();
    return header;
}

QSHomeHeaderView::QSHomeHeaderView(ui::Rect frame) : ui::View(frame) {}

QSHomeHeaderView::~QSHomeHeaderView()
{
    loginObserver_.reset();
}

int32_t QSHomeHeaderView::stageFromStored(int64_t stored)
{
    return stored == 1 || stored == 0 ? 1 : 2;
}

void QSHomeHeaderView::create()
{
    setBackgroundColor(platform::Color::white());
    isSingle = stageFromStored(TvReply::intValue(TvuserInfoTool::GetUserInfo(), "emotionStage"));
    listeningEmotionStage();
    registerNotifications();
    setUpUI();
    loadData();
    std::weak_ptr<QSHomeHeaderView> weak = self();
    loginObserver_ = platform::NotificationCenter::defaultCenter().observe(this, app_notifications::kLoginStateChange,
                                                                           [weak](const platform::Notification&) {
                                                                               if (auto header = weak.lock()) {
                                                                                   header->stopAudio();
                                                                               }
                                                                           });
}

const std::shared_ptr<QSAudioListViewController>& QSHomeHeaderView::audioListVC()
{
    if (!audioListVC_) {
        audioListVC_ = std::make_shared<QSAudioListViewController>();
    }
    return audioListVC_;
}

// ---- Subviews ----

const std::shared_ptr<QvRecordDownLoadView>& QSHomeHeaderView::downLoadView()
{
    if (!downLoadView_) {
        downLoadView_ = QvRecordDownLoadView::initWithFrame(ui::Rect(0, 0, ui::Screen::bounds().width(), kUpperHeight));
        downLoadView_->setDelegate(std::static_pointer_cast<QvRecordDownLoadViewDelegate>(self()));
    }
    return downLoadView_;
}

const std::shared_ptr<ui::CollectionView>& QSHomeHeaderView::collectionView()
{
    if (!collectionView_) {
        auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
        layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
        layout->setMinimumLineSpacing(5);
        layout->setSectionInset(ui::EdgeInsets{5, 5, 5, 5});
        collectionView_ = std::make_shared<ui::CollectionView>(
            ui::Rect(0, 0, ui::Screen::bounds().width(), kCarouselHeight), layout);
        collectionView_->registerClass<QSAudioCollectionViewCell>(kTileIdentifier);
        collectionView_->setShowsHorizontalScrollIndicator(false);
        collectionView_->setBackgroundColor(platform::Color::white());
        collectionView_->setDelegate(static_cast<ui::CollectionViewDelegate*>(this));
        collectionView_->setDataSource(static_cast<ui::CollectionViewDataSource*>(this));
    }
    return collectionView_;
}

void QSHomeHeaderView::setUpUI()
{
    addSubview(downLoadView());
    addSubview(collectionView());

    message = ui::Button::create(ui::ButtonType::Custom);
    message->setBackgroundImage(picture("home_notice"), ui::ControlStateNormal);
    message->setBackgroundImage(picture("home_notice_pressed"), ui::ControlStateHighlighted);
    std::weak_ptr<QSHomeHeaderView> weak = self();
    message->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto header = weak.lock()) {
            header->messageClick();
        }
    });
    addSubview(message);

    emotioStageChooseBtn = ui::Button::create(ui::ButtonType::System);
    emotioStageChooseBtn->setClipsToBounds(true);
    emotioStageChooseBtn->setBackgroundColor(platform::Color::black().withAlpha(0.6));
    emotioStageChooseBtn->setCornerRadius(17);
    emotioStageChooseBtn->setTitle(stageTitle(isSingle));
    emotioStageChooseBtn->titleLabel()->setFont(platform::Font::systemFont(16));
    emotioStageChooseBtn->setTitleColor(platform::Color::white(), ui::ControlStateNormal);
    emotioStageChooseBtn->setTitleColor(platform::Color::rgb(247, 227, 137), ui::ControlStateHighlighted);
    emotioStageChooseBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto header = weak.lock()) {
            header->chageEmotionStage(header->emotioStageChooseBtn);
        }
    });
    addSubview(emotioStageChooseBtn);
}

void QSHomeHeaderView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double W = bounds().width();
    collectionView()->setFrame(ui::Rect(0, bounds().height() - kCarouselHeight, W, kCarouselHeight));
    message->setFrame(ui::Rect(W - 58, 26, 40, 40));
    emotioStageChooseBtn->setFrame(ui::Rect(18, 26, 80, 35));
}

// ---- Broadcasts ----

void QSHomeHeaderView::loadData()
{
    std::weak_ptr<QSHomeHeaderView> weak = self();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "broadcast/files", platform::Json::array({{{"page", "1"}}, {{"pageSize", "20"}}}),
        [weak](const platform::Json& reply) {
            auto header = weak.lock();
            if (!header) {
                return;
            }
            // The envelope is not judged: whatever records came are shown.
            auto envelope = QSAudioDataModel::modelFromJson(reply);
            auto& tiles = header->audioUIArray_;
            auto& items = header->audioDataArray_;
            const size_t first = tiles.size();
            tiles.insert(tiles.end(), envelope->data.begin(), envelope->data.end());
            for (const auto& record : envelope->data) {
                auto item = QSAudioModel::init();
                item->setAudioUrlStr(record->url);
                item->setBackImg(record->img);
                item->setPlayerControl(std::static_pointer_cast<QSAudioModelDelegate>(header));
                items.push_back(item);
            }
            auto past = std::make_shared<AudioModel>();
            past->img = "QSBeforeAudio";
            tiles.push_back(past);
            if (envelope->data.empty() || first >= items.size()) {
                header->collectionView()->reloadData();
                return;
            }
            header->lastUIModel = tiles[first];
            header->lastUIModel->isSelected = true;
            header->currentAudioModel = items[first];
            header->currentAudioModel->setDelegate(std::static_pointer_cast<QSAudioModelDelegate>(header));
            header->currentAudioModel->setIsCurrentPlay(true);
            header->lastAudioModel = header->currentAudioModel;
            header->downLoadView()->setAudioModel(header->currentAudioModel);
            header->loadSelectedPicture(tiles[first]);
            header->collectionView()->reloadData();
            if (TvHttpTool::sharedTvNetworking().networkStatus() == 2) {
                items[first]->justDownload();
            }
        },
        [](const platform::HttpError&) {});
}

void QSHomeHeaderView::loadSelectedPicture(const AudioModelPtr& record)
{
    image_view_remote::TvSetImageWithUrl(downLoadView()->backImageView, record ? record->img : std::string(),
                                         picture("home_audio_placeholder"));
}

int QSHomeHeaderView::numberOfItemsInSection(ui::CollectionView&, int)
{
    return std::max(0, static_cast<int>(audioUIArray_.size()) - 1);
}

std::shared_ptr<ui::CollectionViewCell> QSHomeHeaderView::cellForItemAtIndexPath(ui::CollectionView& grid,
                                                                                 const ui::IndexPath& indexPath)
{
    auto tile = std::dynamic_pointer_cast<QSAudioCollectionViewCell>(grid.dequeueReusableCell(kTileIdentifier, indexPath));
    if (tile && indexPath.item() < static_cast<int>(audioUIArray_.size())) {
        tile->updateCellWithAudioModel(audioUIArray_[indexPath.item()]);
    }
    return tile;
}

ui::Size QSHomeHeaderView::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                  const ui::IndexPath&)
{
    return {135, 100};
}

void QSHomeHeaderView::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    const int i = indexPath.item();
    if (i < 0 || i >= static_cast<int>(audioDataArray_.size())) {
        return;
    }
    auto keep = self();
    const auto& item = audioDataArray_[i];
    if (item == lastAudioModel) {
        return;
    }
    if (lastAudioModel) {
        lastAudioModel->setDelegate({});
    }
    currentAudioModel = item;
    currentAudioModel->setDelegate(std::static_pointer_cast<QSAudioModelDelegate>(keep));
    showPlayView(currentAudioModel->isPlayState);
    loadSelectedPicture(audioUIArray_[i]);
    downLoadView()->setRecordUrl(currentAudioModel->audioUrlStr());
    downLoadView()->setAudioModel(currentAudioModel);
    lastAudioModel = currentAudioModel;
    audioUIArray_[i]->isSelected = true;
    if (lastUIModel && lastUIModel != audioUIArray_[i]) {
        lastUIModel->isSelected = false;
    }
    lastUIModel = audioUIArray_[i];
    collectionView()->reloadData();
}

void QSHomeHeaderView::showPlayView(bool show)
{
    const auto children = subviews();
    for (const auto& child : children) {
        if (std::dynamic_pointer_cast<RecordPlayView>(child)) {
            child->removeFromSuperview();
        }
    }
    if (show) {
        downLoadView()->setHidden(true);
        if (currentAudioModel) {
            // Over the upper area, under the carousel and the two buttons.
            insertSubviewAbove(currentAudioModel->playController()->view(), downLoadView().get());
        }
        return;
    }
    if (currentAudioModel) {
        downLoadView()->updateCurrentProgress(currentAudioModel->currentProgress, currentAudioModel->totalProgress);
        downLoadView()->updateViewWithDownLoadState(currentAudioModel->downLoadState);
    }
    downLoadView()->setHidden(false);
}

void QSHomeHeaderView::showDownLoadViewOrPlayViewWithDownLoadState(int64_t state)
{
    showPlayView(state == 3);
}

void QSHomeHeaderView::suspendPlayAudio()
{
    if (currentAudioModel) {
        currentAudioModel->suspend();
    }
}

void QSHomeHeaderView::setCanPlay(bool canPlay)
{
    if (currentAudioModel) {
        currentAudioModel->setIsCurrentPlay(canPlay);
    }
}

void QSHomeHeaderView::startDownLoad()
{
    auto keep = self();
    if (lastDownLoadModel) {
        lastDownLoadModel->suspendDownLoad();
    }
    if (!currentAudioModel) {
        return;
    }
    auto current = currentAudioModel;
    current->starDownLoadAudio();
    lastDownLoadModel = current;
}

void QSHomeHeaderView::audioDownLoadStateChange(int64_t state)
{
    if (state == 3) {
        if (currentAudioModel) {
            const auto children = subviews();
            for (const auto& child : children) {
                if (std::dynamic_pointer_cast<RecordPlayView>(child)) {
                    child->removeFromSuperview();
                }
            }
            insertSubviewAbove(currentAudioModel->playController()->view(), downLoadView().get());
        }
        downLoadView()->setHidden(true);
    } else if (state == 2) {
        downLoadView()->updateViewWithDownLoadState(2);
    }
}

void QSHomeHeaderView::audioDownLoadCurrentProgress(double current, double total)
{
    downLoadView()->updateCurrentProgress(current, total);
}

void QSHomeHeaderView::reSetUIWithIsPlayState(bool, bool isCurrentPlayState)
{
    if (isCurrentPlayState) {
        lastPlayModel.reset();
    }
    showPlayView(false);
}

void QSHomeHeaderView::continueToPlay(const QSAudioModelPtr& model)
{
    if (model == lastPlayModel) {
        return;
    }
    if (lastPlayModel) {
        lastPlayModel->suspend();
    }
    lastPlayModel = model;
}

void QSHomeHeaderView::stopAudio()
{
    for (const auto& item : audioDataArray_) {
        item->destroyAudio();
    }
    if (currentAudioModel) {
        currentAudioModel->destroyAudio();
    }
}

// ---- Stage ----

void QSHomeHeaderView::listeningEmotionStage()
{
    std::weak_ptr<QSHomeHeaderView> weak = self();
    stageObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, app_notifications::kChangeLoginUserEmotionStage, [weak](const platform::Notification& note) {
            if (auto header = weak.lock()) {
                header->changeEmotionStageBtnTitle(note);
            }
        });
}

void QSHomeHeaderView::changeEmotionStageBtnTitle(const platform::Notification& note)
{
    isSingle = static_cast<int32_t>(notificationIntValue(note));
    emotioStageChooseBtn->setTitle(stageTitle(isSingle));
}

void QSHomeHeaderView::chageEmotionStage(const std::shared_ptr<ui::Button>& sender)
{
    auto menu = TvDropdownMenu::menu();
    menu->setOrendation(0);
    menu->setBackGroundImage(picture("home_states_pop"));
    auto list = routes::open<routes::WJPostDropdownMenuWithTitleVC>();
    if (!list) {
        return;
    }
    list->setTitleDataSourceArr({"恋爱期", "单身期"});
    list->setMenu(menu);
    list->setSelectedRow(isSingle == 1 ? 1 : 0);
    // The block holds the list weakly and the header strongly.
    std::weak_ptr<ui::ViewController> weakList = list.screen();
    std::weak_ptr<routes::WJPostDropdownMenuWithTitleVC> weakOps =
        std::dynamic_pointer_cast<routes::WJPostDropdownMenuWithTitleVC>(list.screen());
    auto header = self();
    list->setTvMenuBlock([weakList, weakOps, header](int64_t row) {
        if (auto ops = weakOps.lock()) {
            ops->setSelectedRow(row != 0 ? 1 : 0);
        }
        if (auto table = std::dynamic_pointer_cast<ui::TableViewController>(weakList.lock())) {
            table->tableView()->reloadData();
        }
        header->changeLoignUserInfoEmotionStageWithisSingle(row != 0);
    });
    list.screen()->view()->setFrame(ui::Rect(0, 0, 90, 90));
    menu->setContentController(list.screen());
    menu->showFrom(sender);
}

void QSHomeHeaderView::changeLoignUserInfoEmotionStageWithisSingle(bool single)
{
    const int32_t previous = isSingle;
    const int32_t code = single ? 1 : 2;
    isSingle = code;
    ui::ViewController* owner = view_utils::ViewController(*this);
    if (owner) {
        showHudInView(*owner, *owner->view(), "");
    }
    std::weak_ptr<QSHomeHeaderView> weak = self();
    TvHttpTool::requestNSArrayPOSTWithURL(
        "home/info/change/emotionStage", platform::Json::array({{{"emotionStage", code}}}),
        [weak, code, previous](const platform::Json& reply) {
            auto header = weak.lock();
            if (!header) {
                return;
            }
            ui::ViewController* screen = view_utils::ViewController(*header);
            if (TvReply::isSuccess(reply)) {
                platform::Json user = TvuserInfoTool::GetUserInfo();
                if (!user.is_object()) {
                    user = platform::Json::object();
                }
                user["emotionStage"] = code;
                TvuserInfoTool::SaveUserInfo(user);
                header->emotioStageChooseBtn->setTitle(stageTitle(code));
                platform::NotificationCenter::defaultCenter().post(app_notifications::kChangeLoginUserEmotionStage,
                                                                   int64_t(code));
            } else {
                // Refused: the next menu marks the stored stage again.
                header->isSingle = previous;
                const std::string text = TvReply::text(reply, "message").value_or("");
                if (screen) {
                    showHint(*screen, text);
                }
            }
            if (screen) {
                hideHud(*screen);
            }
        },
        [weak, previous](const platform::HttpError& error) {
            auto header = weak.lock();
            if (!header) {
                return;
            }
            header->isSingle = previous;
            if (ui::ViewController* screen = view_utils::ViewController(*header)) {
                hideHud(*screen);
                showHint(*screen, error.description);
            }
        });
}

// ---- Notices ----

void QSHomeHeaderView::messageClick()
{
    auto messages = routes::open<routes::MessageViewController>();
    messages->setIsDragToReply(true);
    ui::ViewController* owner = view_utils::ViewController(*this);
    messages.push(owner ? owner->navigationController() : nullptr, true);
}

void QSHomeHeaderView::registerNotifications()
{
    unregisterNotifications();
    platform::ImClient::shared().addImListener(std::static_pointer_cast<platform::ImChatDelegate>(self()));
}

void QSHomeHeaderView::unregisterNotifications()
{
    platform::ImClient::shared().removeImListener(static_cast<platform::ImChatDelegate*>(this));
}

void QSHomeHeaderView::onImConversationsChanged()
{
    setupUnreadMessageCount();
}

void QSHomeHeaderView::onImUnreadCountChanged()
{
    setupUnreadMessageCount();
}

void QSHomeHeaderView::onImOfflineMessagesDone(const std::vector<platform::ImMessagePtr>&)
{
    setupUnreadMessageCount();
}

void QSHomeHeaderView::setNoticePictures(int64_t count)
{
    if (count >= 1) {
        message->setImage(picture("home_notice_new"), ui::ControlStateNormal);
        message->setImage(picture("home_notice_new_pressed"), ui::ControlStateHighlighted);
    } else {
        message->setImage(picture("home_notice"), ui::ControlStateNormal);
        message->setImage(picture("home_notice_pressed"), ui::ControlStateHighlighted);
    }
    ui::Application::shared().setApplicationIconBadgeNumber(static_cast<int>(count));
}

void QSHomeHeaderView::setupUnreadMessageCount()
{
    int64_t sum = 0;
    for (const auto& conversation : platform::ImClient::shared().allImConversations()) {
        if (conversation) {
            sum += conversation->imUnreadCount();
        }
    }
    std::weak_ptr<QSHomeHeaderView> weak = self();
    TvHttpTool::requestPOSTWithURL(
        "forumMsgPush/count", platform::Json::object(),
        [weak, sum](const platform::Json& reply) {
            auto header = weak.lock();
            if (!header) {
                return;
            }
            if (TvReply::isSuccess(reply)) {
                header->setNoticePictures(sum + TvReply::intValue(reply, "data"));
            } else if (ui::ViewController* screen = view_utils::ViewController(*header)) {
                showHint(*screen, TvReply::text(reply, "message").value_or(""));
            }
        },
        [weak](const platform::HttpError& error) {
            auto header = weak.lock();
            if (!header) {
                return;
            }
            if (ui::ViewController* screen = view_utils::ViewController(*header)) {
                showHint(*screen, error.description);
            }
        });
    setNoticePictures(sum);
}
