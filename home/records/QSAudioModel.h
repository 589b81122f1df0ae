#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "home/records/QSAudioPlayController.h"
#include "platform/net/ResumableDownloader.h"

class QSAudioModel;

// What a broadcast item reports; every operation is optional.
class QSAudioModelDelegate {
public:
    virtual ~QSAudioModelDelegate() = default;
    // The item entered state 1, 2 or 3.
    virtual void audioDownLoadStateChange(int64_t state) {}
    // Bytes written, bytes expected.
    virtual void audioDownLoadCurrentProgress(double current, double total) {}
    // The item started playing.
    virtual void continueToPlay(const std::shared_ptr<QSAudioModel>& model) {}
    // Playback was cancelled or ended; the item has no player in use any more.
    virtual void reSetUIWithIsPlayState(bool isPlayState, bool isCurrentPlayState) {}
};

// One broadcast item: downloads its audio file with the resumable download
// manager into the download folder, reports download state and progress to
// its delegate, and plays the file with its own player controller as soon as
// the file is complete.
//
// Download states: 0 none started by this item, 1 downloading, 2 suspended
// (also after a failed transfer: the partial file stays and a new start
// continues it), 3 file complete and playback started.
class QSAudioModel : public std::enable_shared_from_this<QSAudioModel> {
public:
    static std::shared_ptr<QSAudioModel> init();
    static std::shared_ptr<QSAudioModel> audioModelWithAudioURLString(const std::string& url,
                                                                      std::weak_ptr<QSAudioModelDelegate> delegate);

    // Made on first access and kept for the item's life.
    const std::shared_ptr<QSAudioPlayController>& playController();
    std::weak_ptr<QSAudioModelDelegate> delegate;
    std::weak_ptr<QSAudioModelDelegate> playerControl;
    int64_t downLoadState = 0;
    const platform::DownloadRecordPtr& downloadModel() const { return downloadModel_; }
    const std::string& audioUrlStr() const { return audioUrlStr_; }
    std::string backImg;
    bool isCurrentPlay = false;
    bool isPlayState = false;
    bool isCurrentPlayState = false;
    double currentProgress = 0.0;
    double totalProgress = 1.0;

    void setAudioUrlStr(const std::string& url);
    void setDelegate(std::weak_ptr<QSAudioModelDelegate> value) { delegate = std::move(value); }
    void setPlayerControl(std::weak_ptr<QSAudioModelDelegate> value) { playerControl = std::move(value); }
    void setBackImg(const std::string& url) { backImg = url; }
    void setIsCurrentPlay(bool value) { isCurrentPlay = value; }

    void starDownLoadAudio();
    void justDownload();
    void suspendDownLoad();
    void suspend();
    void resume();
    void destroyAudio();

    // Whether the item's file is complete on disk.
    bool isFileComplete() const;

private:
    QSAudioModel() = default;
    void downloadStateChanged(platform::DownloadState state, const std::string& filePath);
    std::shared_ptr<QSAudioModelDelegate> delegateNow() const { return delegate.lock(); }

    std::shared_ptr<QSAudioPlayController> playController_;
    platform::DownloadRecordPtr downloadModel_;
    std::string audioUrlStr_;
};

using QSAudioModelPtr = std::shared_ptr<QSAudioModel>;
