/*
 * Shows one broadcast's picture with a listen button, a download progress bar and a continue
 * button, all three in the same bottom-left rectangle. initWithFrame lays out the picture and
 * listen button, then adds the progress bar and continue button hidden. The owner then drives
 * which control shows through updateCurrentProgress and updateViewWithDownLoadState. Each press
 * ends by asking the weakly held delegate to startDownLoad; a listen press on an incomplete
 * download first asks for confirmation when the network status is not 2.
 */
#include "home/QvRecordDownLoadView.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

namespace {

// Fill colour of the progress bar and background of the continue button.
const platform::Color kOrange = platform::Color::rgb(253, 186, 98);

}  // namespace

std::shared_ptr<QvRecordDownLoadView> QvRecordDownLoadView::initWithFrame(ui::Rect frame)
{
    // Built at the origin with the frame's size, so the bounds that awakeFromNib reads already
    // match the final size; setFrame then moves it into place.
    auto view = std::make_shared<QvRecordDownLoadView>(ui::Rect(0, 0, frame.width(), frame.height()));
    view->awakeFromNib();
    view->setFrame(frame);
    view->buildControls();
    return view;
}

QvRecordDownLoadView::QvRecordDownLoadView(ui::Rect frame) : ui::View(frame) {}

// The layout the view is loaded with: the picture over the whole view and the
// listen button at the bottom left, where the progress bar and the continue
// button also go.
void QvRecordDownLoadView::awakeFromNib()
{
    const double W = bounds().width();
    const double H = bounds().height();
    setBackgroundColor(platform::Color::rgb(40, 40, 40));
    setClipsToBounds(true);
    backImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, W, H));
    backImageView->setContentMode(platform::ContentMode::AspectFill);
    backImageView->setClipsToBounds(true);
    addSubview(backImageView);

    // Fixed at 16,178 with size 100x32, the rectangle the progress bar and continue button reuse;
    // it does not follow the view's height.
    downLoadOrPlayBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(16, 178, 100, 32));
    downLoadOrPlayBtn->setBackgroundImage(platform::Image::named("home_audio_listen"), ui::ControlStateNormal);
    downLoadOrPlayBtn->setBackgroundImage(platform::Image::named("home_audio_listen_pressed"),
                                          ui::ControlStateHighlighted);
    // sharedView needs the view to be owned by a shared_ptr already, which initWithFrame's
    // make_shared ensures; the weak capture keeps the button's action from holding its own owner
    // alive.
    std::weak_ptr<QvRecordDownLoadView> weak = std::static_pointer_cast<QvRecordDownLoadView>(sharedView());
    downLoadOrPlayBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
        if (auto self = weak.lock()) {
            self->downLoadOrPlayBtnClick(static_cast<ui::Button&>(control));
        }
    });
    addSubview(downLoadOrPlayBtn);
}

void QvRecordDownLoadView::buildControls()
{
    // Starts hidden at zero progress, until a state or progress update reveals it.
    zdProgressView = std::make_shared<ZDProgressView>(ui::Rect(16, 178, 100, 32));
    zdProgressView->setProgress(0);
    zdProgressView->setText("正在下载...");
    zdProgressView->setNoColor(platform::Color::white());
    zdProgressView->setTextFont(platform::Font::systemFont(15));
    zdProgressView->setPrsColor(kOrange);
    zdProgressView->setClipsToBounds(true);
    zdProgressView->setHidden(true);
    addSubview(zdProgressView);

    btnContinueDownload = ui::Button::create(ui::ButtonType::Custom, ui::Rect(16, 178, 100, 32));
    btnContinueDownload->titleLabel()->setFont(platform::Font::systemFont(15));
    btnContinueDownload->setCornerRadius(5);
    btnContinueDownload->setClipsToBounds(true);
    btnContinueDownload->setTitle("继续下载");
    btnContinueDownload->setTitleColor(platform::Color::white());
    btnContinueDownload->setBackgroundColor(kOrange);
    btnContinueDownload->setHidden(true);
    std::weak_ptr<QvRecordDownLoadView> weak = std::static_pointer_cast<QvRecordDownLoadView>(sharedView());
    btnContinueDownload->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
        if (auto self = weak.lock()) {
            self->btnContinueDownloadPressed(static_cast<ui::Button&>(control));
        }
    });
    addSubview(btnContinueDownload);
}

void QvRecordDownLoadView::updateCurrentProgress(double current, double total)
{
    // Only the first update swaps the listen button for the bar; later calls just move the bar.
    if (zdProgressView->isHidden()) {
        zdProgressView->setHidden(false);
        downLoadOrPlayBtn->setHidden(true);
    }
    // For example, current 30 of total 120 gives 0.25; a total of 0 gives 0 instead of dividing by
    // zero.
    zdProgressView->setProgress(total != 0 ? current / total : 0);
}

void QvRecordDownLoadView::updateViewWithDownLoadState(int64_t state)
{
    // State 1 shows the bar, 2 shows the continue button, and any other value shows the listen
    // button; each case shows exactly one of the three.
    switch (state) {
    case 1:
        downLoadOrPlayBtn->setHidden(true);
        zdProgressView->setHidden(false);
        btnContinueDownload->setHidden(true);
        break;
    case 2:
        downLoadOrPlayBtn->setHidden(true);
        zdProgressView->setHidden(true);
        btnContinueDownload->setHidden(false);
        break;
    default:  // 0 and 3
        downLoadOrPlayBtn->setHidden(false);
        zdProgressView->setHidden(true);
        btnContinueDownload->setHidden(true);
        break;
    }
}

void QvRecordDownLoadView::showProgress()
{
    downLoadOrPlayBtn->setHidden(true);
    zdProgressView->setHidden(false);
}

void QvRecordDownLoadView::downLoadOrPlayBtnClick(ui::Button&)
{
    // Holds the view alive while the delegate's callback runs.
    auto keep = sharedView();
    if (!audioModel) {
        // No broadcast arrived: there is nothing to fetch or play.
        return;
    }
    // A download the shared downloader reports complete skips both the confirmation and the
    // progress bar.
    const bool complete =
        audioModel && platform::ResumableDownloader::shared().isCompletion(audioModel->downloadModel());
    // Incomplete and on a network status other than 2: the download waits for the user's answer,
    // and cancelling does nothing.
    if (!complete && TvHttpTool::sharedTvNetworking().networkStatus() != 2) {
        ui::ViewController* owner = view_utils::ViewController(*this);
        // Without a view controller to present the alert from, the press is dropped.
        if (!owner) {
            return;
        }
        auto alert = ui::AlertController::create("你确定在非WIFI环境下播放吗？", "", ui::AlertControllerStyle::Alert);
        std::weak_ptr<QvRecordDownLoadView> weak = std::static_pointer_cast<QvRecordDownLoadView>(sharedView());
        // Weak, since the alert can outlive the view; the bar is shown before the delegate is
        // asked, as on the direct path.
        alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->showProgress();
            if (auto target = self->delegate.lock()) {
                target->startDownLoad();
            }
        }));
        alert->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
        owner->presentViewController(alert, true);
        return;
    }
    // Complete downloads go to the delegate with the listen button still showing.
    if (!complete) {
        showProgress();
    }
    if (auto target = delegate.lock()) {
        target->startDownLoad();
    }
}

void QvRecordDownLoadView::btnContinueDownloadPressed(ui::Button&)
{
    auto keep = sharedView();
    // Both buttons hide before the delegate is asked; the bar keeps whatever progress it last had.
    downLoadOrPlayBtn->setHidden(true);
    btnContinueDownload->setHidden(true);
    zdProgressView->setHidden(false);
    if (auto target = delegate.lock()) {
        target->startDownLoad();
    }
}
