/*
 * Holds the chat screen's shared gallery and voice-playback state. showBrowserWithImages turns the
 * given pictures into gallery photos, creates the gallery viewer and its navigation controller
 * once, and presents them. The viewer reads the photos back through numberOfPhotosInPhotoGallery
 * and photoGallery, with this object as its data source. prepareMessageAudioModel and
 * stopMessageAudioModel track the single voice model that is playing, flip isPlaying flags and
 * report changes through the callback.
 */
#include "chat/read/MessageReadManager.h"

#include <mutex>

#include "chat/device/EMCDDeviceManager.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"

MessageReadManager& MessageReadManager::defaultManager()
{
    // Ownership by a shared_ptr is needed because the gallery is handed weak_from_this, which
    // yields an empty reference otherwise. call_once builds the instance once even if first calls
    // overlap.
    static std::once_flag once;
    static std::shared_ptr<MessageReadManager> manager;
    std::call_once(once, [] { manager = std::make_shared<MessageReadManager>(); });
    return *manager;
}

void MessageReadManager::showBrowserWithImages(const std::vector<std::any>& imageArray,
                                               ui::ViewController& viewController)
{
    // An empty list keeps photos_ from the previous call, so the gallery shows the earlier
    // pictures again.
    if (!imageArray.empty()) {
        std::vector<ui::GalleryPhotoPtr> photoArray;
        for (const auto& object : imageArray) {
            // any_cast on a pointer returns null on a type mismatch instead of throwing, so
            // unsupported elements are simply skipped.
            if (const auto* image = std::any_cast<platform::ImagePtr>(&object)) {
                photoArray.push_back(ui::GalleryPhoto::photoWithImage(*image));
            } else if (const auto* address = std::any_cast<PictureURL>(&object)) {
                photoArray.push_back(ui::GalleryPhoto::photoWithURL(address->url));
            }
        }
        photos_ = std::move(photoArray);
    }

    if (!photoBrowser_) {
        // The viewer receives only a weak reference to this manager as its data source.
        photoBrowser_ = std::make_shared<ui::PhotoGalleryViewer>(weak_from_this());
        photoBrowser_->displayActionButton = true;
        photoBrowser_->displayNavArrows = true;
        photoBrowser_->displaySelectionButtons = false;
        photoBrowser_->alwaysShowControls = false;
        photoBrowser_->wantsFullScreenLayout = true;
        photoBrowser_->zoomPhotosToFill = true;
        photoBrowser_->enableGrid = false;
        photoBrowser_->startOnGrid = false;
        // These settings and the starting index apply only when the viewer is first created; later
        // calls reuse it as it stands.
        photoBrowser_->setCurrentPhotoIndex(0);
    }
    if (!photoNavigationController_) {
        photoNavigationController_ = std::make_shared<ui::NavigationController>(photoBrowser_);
        photoNavigationController_->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    }
    // The reload makes the reused viewer ask the data source again after photos_ may have changed.
    photoBrowser_->reloadData();
    viewController.presentViewController(photoNavigationController_, true);
}

bool MessageReadManager::prepareMessageAudioModel(const MessageModelPtr& messageModel,
                                                  const UpdateViewCompletion& updateCompletion)
{
    if (!messageModel || messageModel->type != platform::ImMessageBodyTypeVoice) {
        return false;
    }
    // The previous model is kept so the callback can redraw the row that stops.
    MessageModelPtr prevAudioModel = audioMessageModel_;
    audioMessageModel_ = messageModel;

    if (messageModel->isPlaying) {
        // A second tap on the playing voice stops it.
        messageModel->isPlaying = false;
        // Stopping the device happens here, while starting playback is left to the caller and
        // signalled by a true return.
        audioMessageModel_ = nullptr;
        EMCDDeviceManager::sharedInstance().stopPlaying();
        if (updateCompletion) {
            updateCompletion(prevAudioModel, nullptr);
        }
        return false;
    }

    messageModel->isPlaying = true;
    if (prevAudioModel) {
        prevAudioModel->isPlaying = false;
    }
    // The model flag is set once. The stored extension is rewritten and saved only when it lacks a
    // true mark, judged by the same rules used when the model was built. A message without an
    // extension gets only the model flag.
    if (!messageModel->isPlayed) {
        messageModel->isPlayed = true;
        auto& chatMessage = messageModel->message;
        if (chatMessage && chatMessage->ext) {
            const platform::Json& ext = *chatMessage->ext;
            auto mark = ext.is_object() ? ext.find("isPlayed") : ext.end();
            bool alreadyPlayed = ext.is_object() && mark != ext.end() &&
                                 ((mark->is_boolean() && mark->get<bool>()) || (mark->is_number() && mark->get<double>() != 0));
            if (!alreadyPlayed) {
                // A non-object extension is replaced by a fresh dictionary and its old value is
                // lost; an object keeps its other keys. The dictionary is copied because the
                // stored one is const.
                platform::Json dict = ext.is_object() ? ext : platform::Json::object();
                dict["isPlayed"] = true;
                chatMessage->ext = std::make_shared<const platform::Json>(std::move(dict));
                platform::ImClient::shared().chatService().saveImMessageExt(chatMessage);
            }
        }
    }
    if (updateCompletion) {
        updateCompletion(prevAudioModel, messageModel);
    }
    return true;
}

MessageModelPtr MessageReadManager::stopMessageAudioModel()
{
    if (!audioMessageModel_ || audioMessageModel_->type != platform::ImMessageBodyTypeVoice) {
        return nullptr;
    }
    // The model is returned only when it was still playing; either way the tracked model is
    // cleared and marked stopped. The device is not stopped here.
    MessageModelPtr model;
    if (audioMessageModel_->isPlaying) {
        model = audioMessageModel_;
    }
    audioMessageModel_->isPlaying = false;
    audioMessageModel_ = nullptr;
    return model;
}

size_t MessageReadManager::numberOfPhotosInPhotoGallery(ui::PhotoGalleryViewer&)
{
    return photos_.size();
}

ui::GalleryPhotoPtr MessageReadManager::photoGallery(ui::PhotoGalleryViewer&, size_t photoAtIndex)
{
    // An out-of-range index gives null instead of failing.
    return photoAtIndex < photos_.size() ? photos_[photoAtIndex] : nullptr;
}

void MessageReadManager::resetForTesting()
{
    audioMessageModel_.reset();
    photos_.clear();
    photoBrowser_.reset();
    photoNavigationController_.reset();
}
