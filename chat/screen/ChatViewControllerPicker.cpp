// Pictures and videos for the chat screen: the image picker opened from the
// more panel, and picked movies exported to MPEG-4 before they are sent.

#include <algorithm>
#include <filesystem>

#include "chat/screen/ChatViewController.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/text/Localized.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/MediaExport.h"

// Builds the picker on first use and keeps it in imagePicker_, so later calls reuse the same
// picker and its settings. The delegate is this controller, taken from weakSelf().lock(); if no
// shared_ptr owns the controller yet, the cast of that empty lock hands the picker an empty
// delegate.
const std::shared_ptr<ui::ImagePickerController>& ChatViewController::imagePicker()
{
    if (!imagePicker_) {
        imagePicker_ = std::make_shared<ui::ImagePickerController>();
        imagePicker_->setPickerDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(weakSelf().lock()));
    }
    return imagePicker_;
}

void ChatViewController::presentImagePicker(ui::ImagePickerSourceType source, std::vector<std::string> mediaTypes)
{
    // Setting "isShowPicker" to true here has two matching resets to false: the dismissal
    // completion after a pick, and the cancel handler. hideImagePicker leaves it as it is.
    platform::UserDefaults::standard().setBool("isShowPicker", true);
    keyBoardHidden();
    auto picker = imagePicker();
    picker->setSourceType(source);
    picker->setMediaTypes(std::move(mediaTypes));
    presentViewController(picker, true);
    // Marking the screen invisible makes shouldAckMessage and shouldMarkMessageAsRead answer
    // false, so read receipts and read marks are held back while the picker covers the chat.
    setIsInvisible(true);
}

void ChatViewController::moreViewPhotoAction(DXChatBarMoreView&)
{
    presentImagePicker(ui::ImagePickerSourceType::PhotoLibrary, {ui::kMediaTypeImage});
}

void ChatViewController::moreViewTakePicAction(DXChatBarMoreView&)
{
    // Unlike the photo library, the camera offers movies as well as pictures.
    presentImagePicker(ui::ImagePickerSourceType::Camera, {ui::kMediaTypeImage, ui::kMediaTypeMovie});
}

void ChatViewController::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                    const ui::ImagePickerMedia& media)
{
    auto dismissed = [] { platform::UserDefaults::standard().setBool("isShowPicker", false); };
    // A movie arrives as a file path in mediaURL. Any other media type is treated as a picture and
    // read from originalImage.
    if (media.mediaType == ui::kMediaTypeMovie) {
        picker.dismissViewController(true, dismissed);
        sendPickedMovie(media.mediaURL);
    } else {
        // The image is taken from media before the dismissal starts. A null image sends nothing,
        // but the picker is still dismissed.
        auto image = media.originalImage;
        picker.dismissViewController(true, dismissed);
        if (image) {
            sendImageMessage(image);
        }
    }
    // This runs at once and not after the dismiss animation, so receipts for the loaded messages
    // are queued right away.
    setIsInvisible(false);
}

void ChatViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    platform::UserDefaults::standard().setBool("isShowPicker", false);
    picker.dismissViewController(true);
    setIsInvisible(false);
}

// Dismisses without clearing "isShowPicker", unlike the cancel path.
void ChatViewController::hideImagePicker()
{
    if (imagePicker_) {
        imagePicker_->dismissViewController(true);
    }
    setIsInvisible(false);
}

void ChatViewController::sendPickedMovie(const std::string& movieURL)
{
    std::error_code ec;
    // If the size cannot be read, ec is set and the size check is skipped, so the movie still goes
    // on to conversion.
    const auto bytes = std::filesystem::file_size(movieURL, ec);
    if (!ec && bytes > kLargestSentMovieBytes) {
        // Refused before anything is converted; the picked movie stays where it is.
        showHint(*this, Localized("message.videoTooLarge"));
        return;
    }
    // The weak pointer keeps a slow export from holding the screen alive. If the screen has gone
    // by the time the result arrives, the result is dropped.
    std::weak_ptr<ChatViewController> weak = weakSelf();
    convert2Mp4(movieURL, [weak, movieURL](const std::optional<std::string>& mp4) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!mp4) {
            // Nothing is sent; the picked movie stays where the camera put it.
            showHint(*self, Localized("message.videoSendFail"));
            return;
        }
        std::error_code ec;
        // The source movie is deleted only after a successful conversion. A failed delete is only
        // logged, and the MP4 is still sent.
        if (std::filesystem::exists(movieURL, ec)) {
            if (!std::filesystem::remove(movieURL, ec)) {
                platform::debugLog("failed to remove file, error:%s.", ec.message().c_str());
            }
        }
        auto video = std::make_shared<platform::ImVideoContent>();
        video->displayName = "video.mp4";
        video->localPath = *mp4;
        self->sendVideoMessage(video);
    });
}

// The completion always runs on the main queue, with the MP4 path or with nullopt, including in
// the early-out case below.
void ChatViewController::convert2Mp4(const std::string& movieURL,
                                     std::function<void(const std::optional<std::string>&)> completion)
{
    namespace fs = std::filesystem;
    auto asset = platform::MediaAsset::assetWithURL(movieURL);
    const auto presets = platform::MediaExportSession::exportPresetsCompatibleWithAsset(*asset);
    // When the highest-quality preset cannot be used for this asset, the call reports failure
    // through an async main-queue hop rather than calling completion directly, so callers see the
    // same timing either way.
    if (std::find(presets.begin(), presets.end(), platform::kExportPresetHighestQuality) == presets.end()) {
        platform::DispatchQueue::main().async([completion] { completion(std::nullopt); });
        return;
    }
    // A file of its own next to the picked one, never the picked file itself.
    const fs::path source(movieURL);
    fs::path output = fs::path(source).replace_extension("mp4");
    std::error_code ec;
    // For example, /tmp/clip.mov is tried first as /tmp/clip.mp4, and if that exists, as
    // clip-1.mp4, then clip-2.mp4, and so on. A source that is already clip.mp4 matches the first
    // candidate, so it moves on to clip-1.mp4. An error from exists counts as "not there" and ends
    // the loop.
    for (int n = 1; output == source || fs::exists(output, ec); ++n) {
        output = source.parent_path() / (source.stem().string() + "-" + std::to_string(n) + ".mp4");
    }
    auto session = platform::MediaExportSession::create(asset, platform::kExportPresetHighestQuality);
    session->outputURL = output.string();
    session->outputFileType = platform::kFileTypeMPEG4;
    session->shouldOptimizeForNetworkUse = true;
    // The export thread only logs; the answer goes back through the main queue.
    session->exportAsynchronouslyWithCompletionHandler([session, completion] {
        std::optional<std::string> result;
        switch (session->status()) {
        case platform::MediaExportSession::Status::Completed:
            platform::debugLog("completed.");
            // Only Completed yields a path. Failed, Cancelled and any other status leave result
            // empty, and the caller reads that as failure.
            result = session->outputURL;
            break;
        case platform::MediaExportSession::Status::Failed:
            platform::debugLog("failed, error:%s.", session->error().c_str());
            break;
        case platform::MediaExportSession::Status::Cancelled:
            platform::debugLog("cancelled.");
            break;
        default:
            platform::debugLog("others.");
            break;
        }
        platform::DispatchQueue::main().async([completion, result] { completion(result); });
    });
}

// Stops capture only when the picker exists and the first entry of its media types is a movie. The
// order of mediaTypes therefore decides this, not whether a movie is among them.
void ChatViewController::stopVideoCaptureOfPicker()
{
    if (imagePicker_ && !imagePicker_->mediaTypes().empty() &&
        imagePicker_->mediaTypes().front() == ui::kMediaTypeMovie) {
        imagePicker_->stopVideoCapture();
    }
}
