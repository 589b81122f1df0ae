#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/video/Movie.h"

namespace platform {

// Export presets and file types of the media export.
inline constexpr const char* kExportPresetLowQuality = "ExportPresetLowQuality";
inline constexpr const char* kExportPresetMediumQuality = "ExportPresetMediumQuality";
inline constexpr const char* kExportPresetHighestQuality = "ExportPresetHighestQuality";
inline constexpr const char* kExportPresetPassthrough = "ExportPresetPassthrough";
inline constexpr const char* kFileTypeMPEG4 = "public.mpeg-4";

// A movie file opened for export. It is readable when the video library
// reads a movie with pictures from it (of a size within its limits).
class MediaAsset {
public:
    static std::shared_ptr<MediaAsset> assetWithURL(const std::string& path);
    const std::string& path() const { return path_; }
    bool isReadable() const { return info_.has_value(); }
    // Its length in seconds (0 when unreadable), size and sound.
    double duration() const { return info_ ? info_->duration : 0; }
    const std::optional<MovieInfo>& info() const { return info_; }

private:
    explicit MediaAsset(std::string path);
    std::string path_;
    std::optional<MovieInfo> info_;
};
using MediaAssetPtr = std::shared_ptr<MediaAsset>;

// The device's side of exporting: which presets it offers and how exports end.
// Tests and the runner set it; by default every preset is offered and every
// export converts.
class MediaExportEnvironment {
public:
    static MediaExportEnvironment& shared();
    // Whether the highest-quality preset is among the compatible ones.
    void setHighestQualityOffered(bool offered);
    bool highestQualityOffered() const;
    // The next `count` exports fail (as a full disk would make them).
    void failNextExports(int count);
    bool takeFailure();
    // While held, exports wait before they write (so a test can cancel one).
    void holdExports(bool hold);
    void waitWhileHeld();
    // While held, exports wait once they have written part of the file (so a
    // test can cancel one half done).
    void holdExportsWhileWriting(bool hold);
    void waitWhileHeldWriting();
    void reset();

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool highestQuality_ = true;
    int failing_ = 0;
    bool held_ = false;
    bool heldWriting_ = false;
};

// Exports a movie asset to a new file of the given type with a preset,
// converting it through the video library: an MPEG-4 file of H.264 pictures
// and AAC sound. The presets: highest quality keeps the size, medium quality
// fits 480 pixels, low quality 240, passthrough copies the streams as they
// are. Optimised for network use, the file's index comes before its media
// data. The export runs on a background thread; its completion runs there
// too, once, after the outcome is settled (completed, failed or cancelled);
// a failed or cancelled export leaves no file.
class MediaExportSession : public std::enable_shared_from_this<MediaExportSession> {
public:
    enum class Status { Unknown, Waiting, Exporting, Completed, Failed, Cancelled };

    // The presets that fit the asset: none for an unreadable one.
    static std::vector<std::string> exportPresetsCompatibleWithAsset(const MediaAsset& asset);
    static std::shared_ptr<MediaExportSession> create(MediaAssetPtr asset, std::string presetName);

    std::string outputURL;
    std::string outputFileType;
    bool shouldOptimizeForNetworkUse = false;

    const std::string& presetName() const { return preset_; }
    Status status() const { return status_.load(); }
    // The share written, 0..1, as the export goes.
    float progress() const { return progress_.load(); }
    // Why the export failed (empty otherwise).
    std::string error() const;

    // Starts the export; the completion runs on the export's thread.
    void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
    // Ends an export that has not finished writing; it reports Cancelled.
    void cancelExport();

private:
    MediaExportSession(MediaAssetPtr asset, std::string preset);
    void run();

    MediaAssetPtr asset_;
    std::string preset_;
    std::atomic<Status> status_{Status::Unknown};
    std::atomic<bool> cancelled_{false};
    std::atomic<float> progress_{0};
    mutable std::mutex mutex_;
    std::string error_;
    std::function<void()> handler_;
};

}  // namespace platform
