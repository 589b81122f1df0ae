#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Export presets and file types of the media export.
inline constexpr const char* kExportPresetLowQuality = "ExportPresetLowQuality";
inline constexpr const char* kExportPresetMediumQuality = "ExportPresetMediumQuality";
inline constexpr const char* kExportPresetHighestQuality = "ExportPresetHighestQuality";
inline constexpr const char* kExportPresetPassthrough = "ExportPresetPassthrough";
inline constexpr const char* kFileTypeMPEG4 = "public.mpeg-4";

// A movie file opened for export. It is readable when the file begins with an
// ISO base media type box ("ftyp"), as MPEG-4 and camera movie files do.
class MediaAsset {
public:
    static std::shared_ptr<MediaAsset> assetWithURL(const std::string& path);
    const std::string& path() const { return path_; }
    bool isReadable() const { return readable_; }

private:
    explicit MediaAsset(std::string path);
    std::string path_;
    bool readable_ = false;
};
using MediaAssetPtr = std::shared_ptr<MediaAsset>;

// The device's side of exporting: which presets it offers and how exports end.
// Tests and the runner set it; by default every preset is offered and exports
// copy the movie.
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
    void reset();

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool highestQuality_ = true;
    int failing_ = 0;
    bool held_ = false;
};

// Exports a movie asset to a new file of the given type with a preset. The
// export runs on a background thread; its completion runs there too, once,
// after the outcome is settled (completed, failed or cancelled).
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
    mutable std::mutex mutex_;
    std::string error_;
    std::function<void()> handler_;
};

}  // namespace platform
