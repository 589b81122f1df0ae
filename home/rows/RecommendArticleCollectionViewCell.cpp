/*
 * Builds a topic card through TopicCardViews with a sample picture and title. It keeps the card's
 * picture and title views so setDataModel can replace them with a record's title and remote
 * picture, and layoutSubviews lays the card out to the cell's bounds.
 */
#include "home/rows/RecommendArticleCollectionViewCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "platform/graphics/Image.h"

RecommendArticleCollectionViewCell::RecommendArticleCollectionViewCell()
{
    card_.build(*contentView(), platform::Font::systemFont(16), "4.jpg", "遇到一个总是让你哭的男人要小心了，他可能是洋葱精");
    recommendImage = card_.picture;
    recommendImage->setContentMode(platform::ContentMode::AspectFill);
    recommendImage->setClipsToBounds(true);
    titeleLab = card_.title;
}

void RecommendArticleCollectionViewCell::setDataModel(const ForumListDataModelPtr& model)
{
    // The comparison is by pointer identity. A null record after a non-null one is stored but
    // leaves the old title and picture showing.
    if (model == dataModel) {
        return;
    }
    dataModel = model;
    if (!model) {
        return;
    }
    titeleLab->setText(model->shownTitle());
    // The placeholder image shows until the remote picture arrives.
    image_view_remote::TvSetImageWithUrl(recommendImage, model->img, platform::Image::named("home_forum_holder"));
}

void RecommendArticleCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    card_.layout(bounds().size);
}
