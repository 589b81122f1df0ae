#include "home/QSAudioCollectionViewCell.h"

#include "foundation/controls/ImageViewRemote.h"

QSAudioCollectionViewCell::QSAudioCollectionViewCell()
{
    backImageView = std::make_shared<ui::ImageView>();
    backImageView->setContentMode(platform::ContentMode::AspectFill);
    backImageView->setClipsToBounds(true);
    contentView()->addSubview(backImageView);
    maskView = std::make_shared<ui::View>();
    maskView->setBackgroundColor(platform::Color::black().withAlpha(0.5));
    contentView()->addSubview(maskView);
}

void QSAudioCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    backImageView->setFrame(contentView()->bounds());
    maskView->setFrame(contentView()->bounds());
}

void QSAudioCollectionViewCell::updateCellWithAudioModel(const AudioModelPtr& model)
{
    if (model && model->img == "QSBeforeAudio") {
        backImageView->setImage(platform::Image::named("8.jpg"));
    } else {
        image_view_remote::TvSetImageWithUrl(backImageView, model ? model->img : std::string(),
                                             platform::Image::named("home_audio_past_placeholder"));
    }
    maskView->setHidden(true);
}
