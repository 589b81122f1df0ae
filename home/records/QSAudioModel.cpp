/*
 * Holds one broadcast's download and playback state and passes changes on to its delegate and
 * player control. starDownLoadAudio either resumes an existing player or starts a resumable
 * download. Completion runs through downloadStateChanged, which starts playback. downLoadState
 * goes 1 while downloading, 2 when stopped or failed, and 3 when done; suspendDownLoad and resume
 * move between 1 and 2.
 */
#include "home/records/QSAudioModel.h"

#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Log.h"

std::shared_ptr<QSAudioModel> QSAudioModel::init()
{
    // Each model is owned by a shared pointer from the start, which weak_from_this and
    // shared_from_this rely on later.
    return std::shared_ptr<QSAudioModel>(new QSAudioModel());
}

std::shared_ptr<QSAudioModel> QSAudioModel::audioModelWithAudioURLString(const std::string& url,
                                                                         std::weak_ptr<QSAudioModelDelegate> delegate)
{
    auto model = init();
    model->setAudioUrlStr(url);
    model->setDelegate(std::move(delegate));
    return model;
}

void QSAudioModel::setAudioUrlStr(const std::string& url)
{
    audioUrlStr_ = url;
    // An empty URL keeps any earlier download record.
    if (!url.empty()) {
        // No explicit path: the download folder and the name made from the URL apply.
        downloadModel_ = std::make_shared<platform::DownloadRecord>(url);
    }
}

bool QSAudioModel::isFileComplete() const
{
    return platform::ResumableDownloader::shared().isCompletion(downloadModel_);
}

const std::shared_ptr<QSAudioPlayController>& QSAudioModel::playController()
{
    // Created once; its callbacks hold the model weakly, so the controller the model owns does not
    // keep the model alive.
    if (!playController_) {
        playController_ = QSAudioPlayController::create();
        std::weak_ptr<QSAudioModel> weak = weak_from_this();
        playController_->setPlayBlock([weak] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->isCurrentPlayState = true;
            if (auto control = self->playerControl.lock()) {
                control->continueToPlay(self);
            }
        });
        playController_->setCancelPalyBlock([weak] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // The delegate is told the current-play flag before it is cleared, so it sees whether
            // this broadcast was the one sounding.
            self->currentProgress = 0;
            self->isPlayState = false;
            if (auto target = self->delegateNow()) {
                target->reSetUIWithIsPlayState(false, self->isCurrentPlayState);
            }
            self->isCurrentPlayState = false;
        });
        // Another broadcast started somewhere: this one was paused with the stopped look.
        playController_->setPausedByOtherBlock([weak] {
            if (auto self = weak.lock()) {
                self->isCurrentPlayState = false;
            }
        });
    }
    return playController_;
}

void QSAudioModel::starDownLoadAudio()
{
    if (audioUrlStr_.empty() || !downloadModel_) {
        return;
    }
    // An item that already has a player resumes it instead of downloading again.
    if (isPlayState) {
        playController()->resumePlay();
        isCurrentPlayState = true;
        return;
    }
    downLoadState = 1;
    std::weak_ptr<QSAudioModel> weak = weak_from_this();
    auto self = shared_from_this();  // a complete file plays within this call
    platform::ResumableDownloader::shared().start(
        downloadModel_,
        [weak](int64_t written, int64_t expected) {
            auto model = weak.lock();
            if (!model) {
                return;
            }
            // Progress is kept in bytes: written 512000 of 1024000 logs 0.5, and an unknown total
            // of 0 logs 0.
            model->currentProgress = static_cast<double>(written);
            model->totalProgress = static_cast<double>(expected);
            platform::debugLog("progress = %f, c = %f , d = %f",
                               expected > 0 ? double(written) / double(expected) : 0.0, model->currentProgress,
                               model->totalProgress);
            if (auto target = model->delegateNow()) {
                target->audioDownLoadCurrentProgress(model->currentProgress, model->totalProgress);
            }
        },
        [weak](platform::DownloadState state, const std::string& filePath, const platform::HttpError*) {
            if (auto model = weak.lock()) {
                model->downloadStateChanged(state, filePath);
            }
        });
}

void QSAudioModel::downloadStateChanged(platform::DownloadState state, const std::string& filePath)
{
    platform::debugLog("state = %d filePath = %s", static_cast<int>(state), filePath.c_str());
    auto keep = shared_from_this();
    if (state == platform::DownloadState::Failed) {
        // The partial file stays; the continue button starts the transfer again.
        if (downLoadState != 1) {
            return;
        }
        downLoadState = 2;
        if (auto target = delegateNow()) {
            target->audioDownLoadStateChange(2);
        }
        showHint("网络错误");
        return;
    }
    if (state != platform::DownloadState::Completed) {
        return;
    }
    // The delegate hears of state 3 first so its row can add the player view; playback starts
    // after that, and isPlayState is set only if the start succeeds.
    downLoadState = 3;
    if (auto target = delegateNow()) {
        target->audioDownLoadStateChange(3);
    }
    playController()->setMp3filePath(filePath);
    if (playController()->startPlayAudio()) {
        isPlayState = true;
        isCurrentPlayState = true;
    }
    // The player control is told even when playback did not start.
    if (auto control = playerControl.lock()) {
        control->continueToPlay(keep);
    }
    playController()->setAudioPlayerBackImageViewWithImageNamed(backImg);
}

void QSAudioModel::justDownload()
{
    if (audioUrlStr_.empty() || !downloadModel_) {
        return;
    }
    // Starts the transfer without progress or completion callbacks, leaving downLoadState and the
    // delegate untouched.
    platform::ResumableDownloader::shared().start(downloadModel_);
}

void QSAudioModel::suspendDownLoad()
{
    // Only a running download can be paused; state 2 is what lets resume start it again.
    if (downLoadState != 1) {
        return;
    }
    platform::ResumableDownloader::shared().suspend(downloadModel_);
    downLoadState = 2;
    if (auto target = delegateNow()) {
        target->audioDownLoadStateChange(2);
    }
}

void QSAudioModel::suspend()
{
    // Pauses only an existing player; a running download continues.
    if (!isPlayState) {
        return;
    }
    playController()->suspendPlay();
    isCurrentPlayState = false;
}

void QSAudioModel::resume()
{
    if (isPlayState) {
        playController()->resumePlay();
        isCurrentPlayState = true;
        return;
    }
    // Otherwise only a paused download restarts: the last progress is shown again, state 1 is
    // reported, then starDownLoadAudio starts the transfer.
    if (downLoadState != 2) {
        return;
    }
    if (auto target = delegateNow()) {
        target->audioDownLoadCurrentProgress(currentProgress, totalProgress);
    }
    downLoadState = 1;
    if (auto target = delegateNow()) {
        target->audioDownLoadStateChange(1);
    }
    starDownLoadAudio();
}

void QSAudioModel::destroyAudio()
{
    // Only a controller already made is torn down; none is created here.
    if (playController_) {
        playController_->destroyAudio();
    }
}
