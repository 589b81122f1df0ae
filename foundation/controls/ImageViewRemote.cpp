/*
 * Loads a remote picture into an image view through the shared loader: the placeholder shows at
 * once, the address is recorded on the view, and the loader's answer is applied only while the
 * view still records that address. The two shorter forms fill in empty options, progress and
 * completion; the second of them reduces the completion to the picture and the loaded address.
 */
#include "foundation/controls/ImageViewRemote.h"

namespace image_view_remote {

void TvSetImageWithUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                       const platform::ImagePtr& placeholder, platform::RemoteImageOptions options,
                       platform::RemoteImageLoader::Progress progress,
                       platform::RemoteImageLoader::Completion complete)
{
    // With no placeholder, the view keeps whatever it showed until the picture comes.
    if (placeholder) {
        view->setImage(placeholder);
    }
    // Recorded before the load starts, so the answer can tell whether it still belongs to the
    // latest request.
    view->setImageURL(url);
    std::weak_ptr<ui::ImageView> weak = view;
    platform::RemoteImageLoader::shared().load(
        url,
        [weak, url, complete = std::move(complete)](const platform::ImagePtr& image,
                                                    const std::optional<platform::ImageLoadError>& error,
                                                    platform::ImageCacheType cacheType, const std::string& loadedUrl) {
            auto v = weak.lock();
            // A view reused for another address (a cell given its next row), or
            // given a picture of its own since, no longer wants this one: a
            // picture finishing late must not cover the one it asked for last.
            if (v && v->imageURL() != url) {
                return;
            }
            // When the view is gone, nothing is set, but the completion is still called.
            if (v && image) {
                v->setImage(image);
                // Set again after the picture, so the view still records this address once it
                // shows it.
                v->setImageURL(url);
            }
            if (complete) {
                complete(image, error, cacheType, loadedUrl);
            }
        },
        std::move(progress), options);
}

void TvSetImageWithUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                       const platform::ImagePtr& placeholder)
{
    TvSetImageWithUrl(view, url, placeholder, {}, {}, {});
}

void TvSetImageWithUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                       const platform::ImagePtr& placeholder,
                       std::function<void(const platform::ImagePtr& image, const std::string& url)> completed)
{
    TvSetImageWithUrl(view, url, placeholder, {}, {},
                      [completed = std::move(completed)](const platform::ImagePtr& image,
                                                         const std::optional<platform::ImageLoadError>&,
                                                         platform::ImageCacheType, const std::string& loadedUrl) {
                          if (completed) {
                              completed(image, loadedUrl);
                          }
                      });
}

}  // namespace image_view_remote
