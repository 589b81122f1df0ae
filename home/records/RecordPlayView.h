#pragma once

#include <memory>
#include <string>

#include "home/records/QSSlider.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sublayers.h"
#include "platform/ui/View.h"

// The reason a route-change notification carries (-1 when it has none).
int64_t routeChangeReason(const platform::Notification& note);

// What the player view asks of its owner; every operation is optional.
class RecordPlayViewDelegate {
public:
    virtual ~RecordPlayViewDelegate() = default;
    // The user moved the slider (0..1).
    virtual void dragSliderValue(double value) {}
    virtual void playAudio() {}
    virtual void pauseAudio() {}
    // The user cancelled, or the track played to its end.
    virtual void cancelAudioPlay() {}
};

// The face of a broadcast's player: the broadcast's picture under a dark
// layer, the animated bars, the play/pause button, the large start button,
// the cancel button, the progress slider and the elapsed and total times.
class RecordPlayView : public ui::View, public platform::AudioPlayerDelegate {
public:
    // Builds the view (its layout and looks) and runs setUpView.
    static std::shared_ptr<RecordPlayView> initWithFrame(ui::Rect frame);
    explicit RecordPlayView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "RecordPlayView"; }

    // Outlets.
    std::shared_ptr<ui::Button> playOrPauseBtn;
    std::shared_ptr<ui::ImageView> waveImageView;
    std::shared_ptr<ui::ImageView> backImageView;
    std::shared_ptr<ui::Label> leftProgressLabel;
    std::shared_ptr<ui::Label> rightProgressLabel;
    std::shared_ptr<QSSlider> slider;
    std::shared_ptr<ui::Button> replayBtn;
    std::shared_ptr<ui::Button> btnStartPlay;
    std::shared_ptr<ui::Button> btnCancel;

    std::shared_ptr<ui::PlainLayer> overageLayer;
    std::shared_ptr<ui::GradientLayer> gradientLayer;

    // The view's own playback path (nothing in the application sets it).
    std::shared_ptr<platform::AudioPlayer> audioPlayer();
    platform::TimerPtr timer();
    std::string fileURl;
    const std::string& mp3filePath() const { return mp3filePath_; }
    void setMp3filePath(const std::string& path);
    void updateProgress();
    void audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool successfully) override;

    double audioTotalTime = 0;
    std::weak_ptr<RecordPlayViewDelegate> delegate;

    void setUpView();
    void starPlayAudio();
    void stopPlayAudio();
    void setCurrentTime(double currentTime, double duration);
    static std::string formatSeconds(int64_t seconds);
    void setBackImageViewWithImageNamed(const std::string& url);
    void play();
    void pause();
    void playToComplete();
    void indicateOrHideReplyBtnWithIsIndicate(bool isIndicate);
    void addMaskLayer();
    void addGradientLayer();

    // Actions.
    void playOrPausebtnClicked(ui::Button& sender);
    void btnStartPlayPressed(ui::Button& sender);
    void btnCancelPressed(ui::Button& sender);
    void replyBtnClick(ui::Button& sender);
    void fafda(ui::Button& sender) {}
    void sliderTouchDown();
    void sliderTouchUpIn();
    void dragSlider(ui::Slider& sender);

private:
    void awakeFromNib();
    void removeDarkLayers();
    void startBars();
    void stopBars();
    std::shared_ptr<RecordPlayViewDelegate> delegateNow() const { return delegate.lock(); }

    std::shared_ptr<platform::AudioPlayer> audioPlayer_;
    std::weak_ptr<platform::Timer> timer_;
    std::string mp3filePath_;
    platform::ObserverToken routeObserver_;
};
