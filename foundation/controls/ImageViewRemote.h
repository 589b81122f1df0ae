#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/RemoteImageLoader.h"
#include "platform/ui/ImageView.h"

// Remote pictures on an image view: the placeholder at once, the picture
// when the loader brings it (the view is held weakly meanwhile). A view shows
// only the picture of the address it was given last: one that arrives for an
// earlier address, or after a picture was set on the view directly, is
// dropped, and its completion is not called.
namespace image_view_remote {

void TvSetImageWithUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                       const platform::ImagePtr& placeholder);
void TvSetImageWithUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                       const platform::ImagePtr& placeholder,
                       std::function<void(const platform::ImagePtr& image, const std::string& url)> completed);
void TvSetImageWithUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                       const platform::ImagePtr& placeholder, platform::RemoteImageOptions options,
                       platform::RemoteImageLoader::Progress progress,
                       platform::RemoteImageLoader::Completion complete);

}  // namespace image_view_remote
