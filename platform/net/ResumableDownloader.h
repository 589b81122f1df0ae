#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/HttpClient.h"

namespace platform {

// What a download reports to its state callback.
enum class DownloadState {
    Running,    // started, resumed, or asked to start while it runs
    Suspended,  // cancelled by suspend(); the partial file stays
    Completed,  // the file is complete (the path comes with it)
    Failed,     // the transfer failed (the error comes with it); the partial file stays
};

class DownloadTask;

// The bounds every download keeps to.
struct DownloadLimits {
    // A transfer that moves fewer bytes a second than this, for this many
    // seconds on end, has stalled: it fails (TimedOut) and keeps its partial file.
    int64_t slowestBytesPerSecond = 4 * 1024;
    long stallSeconds = 30;
    // The largest file taken. A reply whose length (or range total) says more
    // fails (TooLarge) before a byte is written, leaving any partial file of
    // an earlier try as it was; a reply without a length fails once it brings more.
    int64_t largestFileBytes = int64_t(512) << 20;
};

// One file to download: its URL and where it goes. Made without a path, the
// file goes into the default folder under a name taken from the URL (the MD5
// hex digest of the whole URL, plus the path's extension when that is 1 to 5
// letters or digits), so the service's text never reaches the file system.
class DownloadRecord {
public:
    using Progress = std::function<void(int64_t written, int64_t expected)>;
    using StateChange = std::function<void(DownloadState state, const std::string& filePath, const HttpError* error)>;

    explicit DownloadRecord(std::string url, std::string filePath = {});

    const std::string& url() const { return url_; }
    // Made from the default folder of the moment when no path was given.
    std::string filePath() const;

    // The file name a URL gets in the default folder.
    static std::string fileNameForURL(const std::string& url);

private:
    friend class ResumableDownloader;
    friend class DownloadTask;

    const std::string url_;
    const std::string filePath_;
    // Main thread only.
    Progress progress_;
    StateChange stateChange_;
    std::shared_ptr<DownloadTask> task_;
};

using DownloadRecordPtr = std::shared_ptr<DownloadRecord>;

// Downloads files that can be suspended and resumed. A transfer runs on a
// worker thread with libcurl and streams into the file; a resumed transfer
// asks for the missing bytes with a Range request (a 206 appends, a 200 or a
// total other than the one expected starts the file over). The size each
// file is expected to reach is kept outside the download folder, so a
// complete file is known as such after a restart and a cleared folder counts
// as missing; that bookkeeping is replaced whole on every change, and a
// download whose size cannot be kept fails. Every report comes on the main
// run loop; start, suspend and the questions are called there too.
class ResumableDownloader {
public:
    static ResumableDownloader& shared();

    // Puts the two callbacks on the record (replacing earlier ones) and starts.
    // A complete file reports Completed before this returns; a running
    // transfer reports Running; otherwise the transfer begins or resumes.
    void start(const DownloadRecordPtr& record, DownloadRecord::Progress progress,
               DownloadRecord::StateChange stateChange);
    // The same, keeping the callbacks the record has.
    void start(const DownloadRecordPtr& record);
    // Cancels the running transfer, keeping the partial file; Suspended follows.
    void suspend(const DownloadRecordPtr& record);
    // The expected size is known, above 0, and equal to the file's size.
    bool isCompletion(const DownloadRecordPtr& record) const;
    bool isRunning(const DownloadRecordPtr& record) const;
    // The size the file is expected to reach (0 when unknown).
    int64_t expectedSize(const std::string& filePath) const;

    // "<caches>/QSDownloadCache".
    static std::string defaultFolder();
    // Where the expected sizes are kept: "<caches>/ResumableDownloader.json", beside the folder.
    static std::string sizesFile();

    // The bounds of the downloads started from now on (tests shorten them).
    static void setLimits(const DownloadLimits& limits);
    static DownloadLimits limits();

    // Transfers started and not yet reported (counted by HttpClient::transfersInFlight()).
    static size_t transfersInFlight();
    // Transfers started since the process started (counted by HttpClient::transfersBegun()).
    static size_t transfersBegun();
    // Closes the connections kept between downloads (by HttpClient::closeIdleConnections());
    // a running download keeps its own until it ends.
    static void closeIdleConnections();
    // The program's end (by HttpClient::endTransfers()): every running
    // transfer is cancelled and its thread waited for, up to `timeout`
    // seconds each; what they report is dropped with the main loop's work.
    static void endDownloads(double timeout);

private:
    ResumableDownloader() = default;
    void begin(const DownloadRecordPtr& record);
};

}  // namespace platform
