/*
 * Applies the anonymous_author rule to one avatar view and one label: either the fixed anonymous
 * picture and name with taps off, or the member's remote picture and name with taps on.
 */
#include "circles/AnonymousAuthor.h"

#include "foundation/controls/ImageViewRemote.h"

namespace anonymous_author {

void show(const std::shared_ptr<ui::ImageView>& avatar, ui::Label& name, const std::string& pomar,
          const std::string& avatarUrl, const std::string& placeholder, const std::string& memberName)
{
    if (isAnonymous(pomar)) {
        avatar->setImage(platform::Image::named(kPicture));
        avatar->setImageURL("");
        avatar->setUserInteractionEnabled(false);
        name.setText(kName);
        return;
    }
    image_view_remote::TvSetImageWithUrl(avatar, avatarUrl, platform::Image::named(placeholder));
    avatar->setUserInteractionEnabled(true);
    name.setText(memberName);
}

}  // namespace anonymous_author
