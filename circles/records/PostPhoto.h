#pragma once

#include <memory>

#include "platform/graphics/Image.h"

// A picture picked for a new topic, a reply or an album post.
class PostPhoto {
public:
    platform::ImagePtr image_thum;       // the thumbnail of the composer's strip
    platform::ImagePtr image_ratioThum;  // the scaled picture previewed and uploaded
    bool isSelected = false;
};

using PostPhotoPtr = std::shared_ptr<PostPhoto>;
