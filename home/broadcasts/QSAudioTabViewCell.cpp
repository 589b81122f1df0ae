/*
 * Builds and drives one row of the past-broadcasts list. The row's download view is made lazily
 * and becomes its delegate once the row is owned by a shared pointer. Binding an item makes the
 * row that item's delegate, so download progress and state changes come back here. When a download
 * completes, the row lays the item's player view over itself and runs its play callback. The
 * user's download tap goes to the item first and then to the row's download callback.
 */
#include "home/broadcasts/QSAudioTabViewCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "home/records/RecordPlayView.h"
#include "platform/ui/Window.h"

QSAudioTabViewCell::QSAudioTabViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Building the view here runs before the row is owned, so the delegate link is made by a later
    // downLoadView() call, such as the one in updateCellWithQSAudioModel.
    contentView()->addSubview(downLoadView());
}

std::shared_ptr<QSAudioTabViewCell> QSAudioTabViewCell::self()
{
    return std::static_pointer_cast<QSAudioTabViewCell>(sharedView());
}

const std::shared_ptr<QvRecordDownLoadView>& QSAudioTabViewCell::downLoadView()
{
    if (!downLoadView_) {
        downLoadView_ = QvRecordDownLoadView::initWithFrame(ui::Rect(0, 0, ui::Screen::bounds().width(), kRowHeight));
    }
    // The row is the view's delegate as soon as it is owned (not yet while it is built).
    if (downLoadView_->delegate.expired() && !weak_from_this().expired()) {
        downLoadView_->setDelegate(std::static_pointer_cast<QvRecordDownLoadViewDelegate>(self()));
    }
    return downLoadView_;
}

bool QSAudioTabViewCell::showsPlayView() const
{
    // contentView() is only reachable through a non-const pointer, hence the cast; the answer is
    // true as soon as one player view is found.
    for (const auto& child : const_cast<QSAudioTabViewCell*>(this)->contentView()->subviews()) {
        if (std::dynamic_pointer_cast<RecordPlayView>(child)) {
            return true;
        }
    }
    return false;
}

void QSAudioTabViewCell::removePlayViews()
{
    // A copy of the subview list is walked, so removing children from the live list does not
    // disturb the loop.
    const auto children = contentView()->subviews();
    for (const auto& child : children) {
        if (std::dynamic_pointer_cast<RecordPlayView>(child)) {
            child->removeFromSuperview();
        }
    }
}

void QSAudioTabViewCell::addPlayView(const QSAudioModelPtr& item)
{
    const auto& player = item->playController()->view();
    // An item whose controller has no view leaves the row without a player view.
    if (!player) {
        return;
    }
    // The player covers the whole content view and resizes along with it.
    player->setFrame(contentView()->bounds());
    player->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    contentView()->addSubview(player);
}

void QSAudioTabViewCell::updateCellWithQSAudioModel(const QSAudioModelPtr& item)
{
    auto keep = self();
    // The old item is released only if it still reports to this row; if another row has already
    // bound it, that row's link is left alone.
    if (model && model != item && model->delegate.lock().get() == static_cast<QSAudioModelDelegate*>(this)) {
        model->setDelegate({});
    }
    model = item;
    if (!item) {
        return;
    }
    item->setDelegate(std::static_pointer_cast<QSAudioModelDelegate>(keep));
    // A reused row may still hold the previous item's player, so it is removed before the new
    // item's player is added when that one is playing.
    removePlayViews();
    if (item->isPlayState) {
        addPlayView(item);
    }
    const auto& view = downLoadView();
    view->updateCurrentProgress(item->currentProgress, item->totalProgress);
    view->updateViewWithDownLoadState(item->downLoadState);
    view->setAudioModel(item);
    view->setRecordUrl(item->audioUrlStr());
    image_view_remote::TvSetImageWithUrl(view->backImageView, item->backImg,
                                         platform::Image::named("home_audio_placeholder"));
}

void QSAudioTabViewCell::audioDownLoadStateChange(int64_t state)
{
    auto keep = self();
    if (!model) {
        return;
    }
    // State 3 is a finished download: the player view goes over the row and the play callback
    // runs. State 2 is a stopped download, shown with its last progress. Any other state, such as
    // 1, changes nothing here.
    if (state == 3) {
        downLoadView()->updateViewWithDownLoadState(3);
        addPlayView(model);
        continueToPlay(model);
    } else if (state == 2) {
        downLoadView()->updateCurrentProgress(model->currentProgress, model->totalProgress);
        downLoadView()->updateViewWithDownLoadState(2);
    }
}

void QSAudioTabViewCell::audioDownLoadCurrentProgress(double current, double total)
{
    downLoadView()->updateCurrentProgress(current, total);
}

void QSAudioTabViewCell::continueToPlay(const QSAudioModelPtr&)
{
    if (playBlock) {
        // The callback is copied before it is called, so it keeps running even if it replaces
        // playBlock.
        auto block = playBlock;
        block(self());
    }
}

void QSAudioTabViewCell::startDownLoad()
{
    auto keep = self();
    if (model) {
        // The local copy keeps the item alive for this call even if the row is rebound meanwhile.
        auto item = model;
        item->starDownLoadAudio();
    }
    // The callback runs even when no item is bound.
    if (downLoadBlock) {
        auto block = downLoadBlock;
        block(keep);
    }
}
