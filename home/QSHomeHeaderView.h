#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "home/QSAudioCollectionViewCell.h"
#include "home/QvRecordDownLoadView.h"
#include "home/records/AudioModel.h"
#include "home/records/QSAudioModel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/View.h"

class QSAudioListViewController;

// The home table's header: the selected broadcast (its download-or-listen
// view, or its player while it has one) over a carousel of broadcast tiles,
// the relationship-stage button at the top left and the notice button at the
// top right. It loads the broadcasts once, lets one broadcast download and
// one play at a time, changes the stage on the service and keeps the notice
// picture and the application badge at the unread count.
class QSHomeHeaderView : public ui::View,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegateFlowLayout,
                         public QvRecordDownLoadViewDelegate,
                         public QSAudioModelDelegate,
                         public platform::ImChatDelegate {
public:
    // The default initialiser: a zero frame; the creation sequence runs here.
    static std::shared_ptr<QSHomeHeaderView> init();
    static std::shared_ptr<QSHomeHeaderView> initWithFrame(ui::Rect frame);
    explicit QSHomeHeaderView(ui::Rect frame = ui::Rect());
    ~QSHomeHeaderView() override;
    std::string className() const override { return "QSHomeHeaderView"; }

    // The stage code the stage button shows: 1 single, 2 in love.
    int32_t isSingle = 1;
    const std::shared_ptr<ui::CollectionView>& collectionView();
    const std::shared_ptr<QvRecordDownLoadView>& downLoadView();
    QSAudioModelPtr currentAudioModel;
    QSAudioModelPtr lastAudioModel;
    QSAudioModelPtr lastDownLoadModel;
    QSAudioModelPtr lastPlayModel;
    AudioModelPtr lastUIModel;
    std::vector<AudioModelPtr>& audioUIArray() { return audioUIArray_; }
    std::vector<QSAudioModelPtr>& audioDataArray() { return audioDataArray_; }
    std::shared_ptr<ui::Button> message;
    std::shared_ptr<ui::Button> emotioStageChooseBtn;
    // The list of past broadcasts, made on first access (nothing asks for it).
    const std::shared_ptr<QSAudioListViewController>& audioListVC();

    void layoutSubviews() override;

    // Carousel.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                    const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    // QvRecordDownLoadViewDelegate
    void startDownLoad() override;
    void startPlay() override {}

    // QSAudioModelDelegate
    void audioDownLoadStateChange(int64_t state) override;
    void audioDownLoadCurrentProgress(double current, double total) override;
    void reSetUIWithIsPlayState(bool isPlayState, bool isCurrentPlayState) override;
    void continueToPlay(const QSAudioModelPtr& model) override;

    void showPlayView(bool show);
    void showDownLoadViewOrPlayViewWithDownLoadState(int64_t state);
    void suspendPlayAudio();
    void setCanPlay(bool canPlay);
    void stopAudio();
    void loadData();
    void setUpUI();

    // Stage.
    void chageEmotionStage(const std::shared_ptr<ui::Button>& sender);
    void listeningEmotionStage();
    void changeEmotionStageBtnTitle(const platform::Notification& note);
    void changeLoignUserInfoEmotionStageWithisSingle(bool single);

    // Notices.
    void messageClick();
    void registerNotifications();
    void unregisterNotifications();
    void setupUnreadMessageCount();
    void onImConversationsChanged() override;
    void onImUnreadCountChanged() override;
    void onImOfflineMessagesDone(const std::vector<platform::ImMessagePtr>& messages) override;

    // The stage code a stored "emotionStage" gives: 1 for 1, 0 or none; 2 otherwise.
    static int32_t stageFromStored(int64_t stored);
    static std::string stageTitle(int32_t code) { return code == 1 ? "单身期" : "恋爱期"; }

private:
    void create();
    std::shared_ptr<QSHomeHeaderView> self() { return std::static_pointer_cast<QSHomeHeaderView>(sharedView()); }
    void setNoticePictures(int64_t count);
    void loadSelectedPicture(const AudioModelPtr& record);

    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<QvRecordDownLoadView> downLoadView_;
    std::vector<AudioModelPtr> audioUIArray_;
    std::vector<QSAudioModelPtr> audioDataArray_;
    std::shared_ptr<QSAudioListViewController> audioListVC_;
    platform::ObserverToken stageObserver_;
    platform::ObserverToken loginObserver_;
};
