/*
 * Exports a movie asset to a new file on a background thread, with one export per session. A
 * session starts Unknown and moves to Waiting when exportAsynchronouslyWithCompletionHandler
 * queues run. It then becomes Exporting and ends Completed, Failed or Cancelled, after which the
 * stored handler runs once. The shared MediaExportEnvironment steers every session: it decides
 * whether the highest-quality preset is offered, can fail a number of exports, and can block
 * exports before or while writing. conversionFor turns the preset name into the settings handed to
 * convertMovie.
 */
#include "platform/media/MediaExport.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/DispatchQueue.h"
#include "platform/video/MovieConverter.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// What each preset converts with.
std::optional<MovieConversion> conversionFor(const std::string& preset, bool optimizeForNetworkUse)
{
    // Each named preset fills its own values, and any other name gives nullopt. For example, the
    // medium preset yields largestSide 480, quality 26 and 96000 for audio, with fastStart copied
    // from the network flag.
    MovieConversion conversion;
    conversion.fastStart = optimizeForNetworkUse;
    if (preset == kExportPresetHighestQuality) {
        conversion.quality = 20;
        conversion.audioBitRate = 128000;
    } else if (preset == kExportPresetMediumQuality) {
        conversion.largestSide = 480;
        conversion.quality = 26;
        conversion.audioBitRate = 96000;
    } else if (preset == kExportPresetLowQuality) {
        conversion.largestSide = 240;
        conversion.quality = 30;
        conversion.audioBitRate = 64000;
    } else if (preset == kExportPresetPassthrough) {
        conversion.passthrough = true;
    } else {
        return std::nullopt;
    }
    return conversion;
}

}  // namespace

MediaAsset::MediaAsset(std::string path) : path_(std::move(path))
{
    std::error_code ec;
    // Only a regular file is probed. A missing path or a directory leaves info_ empty, so
    // isReadable is false and no preset fits.
    if (fs::is_regular_file(path_, ec)) {
        info_ = probeMovie(path_);
    }
}

std::shared_ptr<MediaAsset> MediaAsset::assetWithURL(const std::string& path)
{
    return std::shared_ptr<MediaAsset>(new MediaAsset(path));
}

MediaExportEnvironment& MediaExportEnvironment::shared()
{
    static MediaExportEnvironment environment;
    return environment;
}

void MediaExportEnvironment::setHighestQualityOffered(bool offered)
{
    std::lock_guard lock(mutex_);
    highestQuality_ = offered;
}

bool MediaExportEnvironment::highestQualityOffered() const
{
    std::lock_guard lock(mutex_);
    return highestQuality_;
}

void MediaExportEnvironment::failNextExports(int count)
{
    std::lock_guard lock(mutex_);
    failing_ = count;
}

bool MediaExportEnvironment::takeFailure()
{
    std::lock_guard lock(mutex_);
    // Each true answer uses up one failure: after failNextExports(2) the next two calls return
    // true and the third returns false. A zero or negative count fails nothing.
    if (failing_ <= 0) {
        return false;
    }
    --failing_;
    return true;
}

void MediaExportEnvironment::holdExports(bool hold)
{
    {
        std::lock_guard lock(mutex_);
        held_ = hold;
    }
    released_.notify_all();
}

void MediaExportEnvironment::waitWhileHeld()
{
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !held_; });
}

void MediaExportEnvironment::holdExportsWhileWriting(bool hold)
{
    {
        std::lock_guard lock(mutex_);
        heldWriting_ = hold;
    }
    // Both kinds of hold share one condition variable, so every release wakes all waiters and each
    // rechecks its own flag before going on.
    released_.notify_all();
}

void MediaExportEnvironment::waitWhileHeldWriting()
{
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !heldWriting_; });
}

void MediaExportEnvironment::reset()
{
    {
        std::lock_guard lock(mutex_);
        highestQuality_ = true;
        failing_ = 0;
        held_ = false;
        heldWriting_ = false;
    }
    released_.notify_all();
}

std::vector<std::string> MediaExportSession::exportPresetsCompatibleWithAsset(const MediaAsset& asset)
{
    if (!asset.isReadable()) {
        return {};
    }
    std::vector<std::string> presets{kExportPresetLowQuality, kExportPresetMediumQuality};
    if (MediaExportEnvironment::shared().highestQualityOffered()) {
        presets.push_back(kExportPresetHighestQuality);
    }
    presets.push_back(kExportPresetPassthrough);
    return presets;
}

std::shared_ptr<MediaExportSession> MediaExportSession::create(MediaAssetPtr asset, std::string presetName)
{
    return std::shared_ptr<MediaExportSession>(new MediaExportSession(std::move(asset), std::move(presetName)));
}

MediaExportSession::MediaExportSession(MediaAssetPtr asset, std::string preset)
    : asset_(std::move(asset)), preset_(std::move(preset))
{
}

std::string MediaExportSession::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

void MediaExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler)
{
    Status expected = Status::Unknown;
    // Only the first call finds Unknown and moves it to Waiting. Any later call returns at once,
    // and its handler is neither stored nor run.
    if (!status_.compare_exchange_strong(expected, Status::Waiting)) {
        return;  // one export per session
    }
    handler_ = std::move(handler);
    // The queued lambda owns a shared_ptr, so the session outlives the caller's pointer until run
    // returns.
    auto self = shared_from_this();
    DispatchQueue::global().async([self] { self->run(); });
}

void MediaExportSession::cancelExport()
{
    cancelled_ = true;
}

void MediaExportSession::run()
{
    // Stores the reason, sets the final status, then takes the handler out before calling it, so
    // it runs at most once and sees the settled status. The explicit nullptr is needed because a
    // moved-from std::function is left in an unspecified state.
    auto finish = [this](Status status, std::string why) {
        {
            std::lock_guard lock(mutex_);
            error_ = std::move(why);
        }
        status_ = status;
        auto handler = std::move(handler_);
        handler_ = nullptr;
        if (handler) {
            handler();
        }
    };
    MediaExportEnvironment::shared().waitWhileHeld();
    if (cancelled_) {
        return finish(Status::Cancelled, {});
    }
    status_ = Status::Exporting;
    // A null asset gives an empty list and fails the preset check, so asset_ is non-null from here
    // on.
    const auto presets = asset_ ? exportPresetsCompatibleWithAsset(*asset_) : std::vector<std::string>{};
    if (std::find(presets.begin(), presets.end(), preset_) == presets.end()) {
        return finish(Status::Failed, "the preset does not fit the asset");
    }
    if (outputFileType != kFileTypeMPEG4) {
        return finish(Status::Failed, "unsupported output file type");
    }
    std::error_code ec;
    // Fails for an empty path, an existing file or the asset's own path. fs::exists with an error
    // code reports false when the check itself fails.
    if (outputURL.empty() || fs::exists(outputURL, ec) || fs::path(outputURL) == fs::path(asset_->path())) {
        return finish(Status::Failed, "the output file exists");
    }
    // A forced failure is used up only by exports that get this far. Exports rejected by an
    // earlier check leave the count untouched.
    if (MediaExportEnvironment::shared().takeFailure()) {
        return finish(Status::Failed, "cannot write the output file");
    }
    const auto conversion = conversionFor(preset_, shouldOptimizeForNetworkUse);
    if (!conversion) {
        return finish(Status::Failed, "unknown preset");
    }
    auto result = convertMovie(
        asset_->path(), outputURL, *conversion,
        [this](double share) {
            // The share is stored before waiting, so progress() shows how far the file got while
            // holdExportsWhileWriting keeps the conversion paused here.
            progress_ = static_cast<float>(share);
            MediaExportEnvironment::shared().waitWhileHeldWriting();
        },
        &cancelled_);
    switch (result.outcome) {
    case MovieConversionOutcome::Completed:
        // Set explicitly so a completed export reads 1, whatever share the last callback reported.
        progress_ = 1;
        return finish(Status::Completed, {});
    case MovieConversionOutcome::Cancelled:
        return finish(Status::Cancelled, {});
    case MovieConversionOutcome::Failed:
        break;
    }
    finish(Status::Failed, result.error);
}

}  // namespace platform
