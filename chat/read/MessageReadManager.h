#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/model/MessageModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoGalleryViewer.h"

// For the chat screen's pictures and voices: shows pictures full screen in
// the photo gallery, keeps the one voice message that is playing and sets the
// played marks. One per process, main thread only.
class MessageReadManager : public ui::PhotoGalleryViewerDataSource,
                           public std::enable_shared_from_this<MessageReadManager> {
public:
    // A picture's address, as the gallery's lists hold it.
    struct PictureURL {
        std::string url;
    };
    // (previous playing model or null, model now playing or null)
    using UpdateViewCompletion = std::function<void(const MessageModelPtr& prevAudioModel, const MessageModelPtr& currentAudioModel)>;

    static MessageReadManager& defaultManager();

    // Elements: platform::ImagePtr (a picture) or PictureURL (an address);
    // anything else is skipped. An empty list shows the previous photos.
    void showBrowserWithImages(const std::vector<std::any>& imageArray, ui::ViewController& viewController);
    // True when the caller is to start playing the tapped voice.
    bool prepareMessageAudioModel(const MessageModelPtr& messageModel, const UpdateViewCompletion& updateCompletion);
    // The model that was playing, or null.
    MessageModelPtr stopMessageAudioModel();

    const MessageModelPtr& audioMessageModel() const { return audioMessageModel_; }
    const std::vector<ui::GalleryPhotoPtr>& photos() const { return photos_; }
    const std::shared_ptr<ui::PhotoGalleryViewer>& photoBrowser() const { return photoBrowser_; }
    const std::shared_ptr<ui::NavigationController>& photoNavigationController() const
    {
        return photoNavigationController_;
    }

    size_t numberOfPhotosInPhotoGallery(ui::PhotoGalleryViewer& gallery) override;
    ui::GalleryPhotoPtr photoGallery(ui::PhotoGalleryViewer& gallery, size_t photoAtIndex) override;

    // Tests: forgets the playing model, the photos and the gallery.
    void resetForTesting();

private:
    MessageModelPtr audioMessageModel_;
    std::vector<ui::GalleryPhotoPtr> photos_;
    std::shared_ptr<ui::PhotoGalleryViewer> photoBrowser_;
    std::shared_ptr<ui::NavigationController> photoNavigationController_;
};
