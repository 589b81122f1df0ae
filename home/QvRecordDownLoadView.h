#pragma once

#include <memory>
#include <string>

#include "foundation/controls/ZDProgressView.h"
#include "home/records/QSAudioModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// What the download-or-listen view asks of its owner; both are optional.
class QvRecordDownLoadViewDelegate {
public:
    virtual ~QvRecordDownLoadViewDelegate() = default;
    // The user asked to download or to listen.
    virtual void startDownLoad() {}
    // Declared; the view never calls it.
    virtual void startPlay() {}
};

// One broadcast's picture with a listen button, a download progress bar or a
// continue button. Off Wi-Fi it asks before a download.
class QvRecordDownLoadView : public ui::View {
public:
    // Builds the view with its layout, the progress bar and the continue button.
    static std::shared_ptr<QvRecordDownLoadView> initWithFrame(ui::Rect frame);
    explicit QvRecordDownLoadView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "QvRecordDownLoadView"; }

    std::shared_ptr<ui::Button> downLoadOrPlayBtn;
    std::shared_ptr<ZDProgressView> zdProgressView;
    std::shared_ptr<ui::Button> btnContinueDownload;
    std::shared_ptr<ui::ImageView> backImageView;
    std::shared_ptr<QSAudioModel> audioModel;
    std::string recordUrl;
    std::weak_ptr<QvRecordDownLoadViewDelegate> delegate;

    void setAudioModel(std::shared_ptr<QSAudioModel> model) { audioModel = std::move(model); }
    void setRecordUrl(const std::string& url) { recordUrl = url; }
    void setDelegate(std::weak_ptr<QvRecordDownLoadViewDelegate> value) { delegate = std::move(value); }

    void updateCurrentProgress(double current, double total);
    void updateViewWithDownLoadState(int64_t state);
    void downLoadOrPlayBtnClick(ui::Button& sender);
    void btnContinueDownloadPressed(ui::Button& sender);

private:
    void awakeFromNib();
    void buildControls();
    void showProgress();
};
