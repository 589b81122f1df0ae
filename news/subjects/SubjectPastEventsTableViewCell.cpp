/*
 * Shows one past subject as a full-width picture. The constructor builds the image view with a
 * bundled background image, and setNewsDataModel replaces it with the record's remote picture,
 * showing a placeholder until that picture loads.
 */
#include "news/subjects/SubjectPastEventsTableViewCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

SubjectPastEventsTableViewCell::SubjectPastEventsTableViewCell(ui::TableViewCellStyle style,
                                                               const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setUI();
}

void SubjectPastEventsTableViewCell::setUI()
{
    subjectImage = std::make_shared<ui::ImageView>(ui::Rect(0, 0, ui::Screen::bounds().width(), kPictureHeight));
    subjectImage->setImage(platform::Image::named("朋友圈bg"));
    subjectImage->setClipsToBounds(true);
    // Aspect fill together with clipping crops the picture to the frame instead of letting it
    // spill into the gap below.
    subjectImage->setContentMode(platform::ContentMode::AspectFill);
    addSubview(subjectImage);
}

void SubjectPastEventsTableViewCell::setNewsDataModel(const newsDataModelPtr& model)
{
    // The check compares pointers: the same shared record skips the reload, while a different
    // object with the same `img` still loads again.
    if (model == newsDataModel) {
        return;
    }
    newsDataModel = model;
    // A null record passes an empty address together with the placeholder.
    image_view_remote::TvSetImageWithUrl(subjectImage, model ? model->img : std::string(),
                                         platform::Image::named("home_audio_topic_placeholder"));
}
