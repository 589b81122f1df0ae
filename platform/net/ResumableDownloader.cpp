/*
 * Downloads a URL into a file on a detached worker thread per transfer, resuming a partial file
 * with a Range request when its expected size is known and the file on disk is shorter.
 * ResumableDownloader::begin makes a DownloadTask, stores it in the record and in the running
 * list, and starts its thread; suspend and endDownloads only set the task's cancelled flag, which
 * the curl callbacks poll. Expected sizes live in one JSON file keyed by path and are written
 * before a full download truncates the file, so a later start can tell a partial file from a whole
 * one. Reports from the worker are posted to the main run loop and dropped if the record is gone.
 */
#include "platform/net/ResumableDownloader.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SafeFiles.h"
#include "platform/core/Sandbox.h"
#include "platform/net/HttpErrorText.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/net/HttpTransfer.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Raised in begin; runningTransfers falls again when a task's run returns, while startedTransfers
// only grows.
std::atomic<size_t> runningTransfers{0};
std::atomic<size_t> startedTransfers{0};

// Guarded by limitsMutex; each task copies it when made, so setLimits only affects downloads begun
// afterwards.
std::mutex limitsMutex;
DownloadLimits currentLimits;

// Progress is reported once per hundredth of the file, and at least once per
// this many bytes (and at the end): a small file's bar moves in hundredths, a
// large one's every 64 KiB.
constexpr int64_t kProgressStep = 64 * 1024;

// Downloads run on threads of their own; they share one connection cache, so
// a download after another from the same host goes on over a warm connection.
// Closing the kept connections starts a new cache for the downloads to come;
// the old one closes its connections when the last download using it ends.
class ConnectionShare {
public:
    ConnectionShare() : share_(curl_share_init())
    {
        // curl_share_init may return null; then no option is set, handle() returns null and
        // attempt attaches no share, so each download uses connections of its own.
        if (share_) {
            curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &ConnectionShare::lock);
            curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ConnectionShare::unlock);
            // The lock callbacks get this object back, so the object must outlive every easy
            // handle using it; the shared_ptr attempt holds ensures that.
            curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        }
    }
    // Runs when the last shared_ptr goes: the one held() keeps, or the last download still holding
    // a renewed-away cache.
    ~ConnectionShare()
    {
        if (share_) {
            curl_share_cleanup(share_);
        }
    }
    ConnectionShare(const ConnectionShare&) = delete;
    ConnectionShare& operator=(const ConnectionShare&) = delete;

    // The cache a new download joins; it holds it until its handle is gone.
    static std::shared_ptr<ConnectionShare> current()
    {
        std::lock_guard lock(held().mutex);
        if (!held().share) {
            held().share = std::make_shared<ConnectionShare>();
        }
        return held().share;
    }
    static void renew()
    {
        // Declared before the lock, so it is destroyed after the lock: a cache no download holds
        // is cleaned up outside held().mutex.
        std::shared_ptr<ConnectionShare> old;
        std::lock_guard lock(held().mutex);
        old.swap(held().share);
    }

    CURLSH* handle() const { return share_; }

private:
    struct Held {
        std::mutex mutex;
        std::shared_ptr<ConnectionShare> share;
    };
    // Kept for the process's life: a detached download may still start at exit.
    static Held& held()
    {
        static Held* held = new Held;
        return *held;
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
        // Each kind of shared data has its own mutex; the access mode is ignored, so shared and
        // exclusive access both take it fully. The modulo keeps any value inside the array.
        static_cast<ConnectionShare*>(self)->locks_[size_t(data) % kLocks].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self)
    {
        static_cast<ConnectionShare*>(self)->locks_[size_t(data) % kLocks].unlock();
    }

    static constexpr size_t kLocks = CURL_LOCK_DATA_LAST;
    CURLSH* share_;
    std::mutex locks_[kLocks];
};

std::string md5HexOf(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Lowercase hex, two characters per digest byte: 32 characters for MD5's 16 bytes.
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// The path part of a URL: after the authority, before the query or fragment.
std::string urlPath(const std::string& url)
{
    size_t start = 0;
    const size_t scheme = url.find("://");
    if (scheme != std::string::npos) {
        start = url.find('/', scheme + 3);
        if (start == std::string::npos) {
            return {};
        }
    }
    const size_t end = url.find_first_of("?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int64_t fileSize(const std::string& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // -1 for a missing file or any error; callers clamp it or compare it with a positive size.
    return ec ? -1 : static_cast<int64_t>(size);
}

// ---- The expected sizes, one JSON object keyed by file path ----

std::mutex sizesMutex;

Json readSizes()
{
    // A missing or unreadable file, or contents that do not parse to an object, give an empty
    // object, so every size is then unknown.
    std::ifstream in(ResumableDownloader::sizesFile());
    if (!in) {
        return Json::object();
    }
    std::stringstream text;
    text << in.rdbuf();
    Json sizes = platform::parseJson(text.str());
    return sizes.is_object() ? sizes : Json::object();
}

// Replaces the whole bookkeeping; false (the old file left whole) when it cannot be written.
bool storeExpectedSize(const std::string& path, int64_t size)
{
    // Read, change and write happen under sizesMutex, so two tasks storing different paths keep
    // each other's entries. A size of 0 or less removes the path.
    std::lock_guard lock(sizesMutex);
    Json sizes = readSizes();
    if (size > 0) {
        sizes[path] = size;
    } else {
        sizes.erase(path);
    }
    std::string why;
    if (!files::writeAtomically(ResumableDownloader::sizesFile(), sizes.dump(), &why)) {
        debugLog(LogLevel::Warning, "download sizes not kept: %s", why.c_str());
        return false;
    }
    return true;
}

int64_t storedExpectedSize(const std::string& path)
{
    // 0 means unknown: no entry, or one that is not an integer.
    std::lock_guard lock(sizesMutex);
    const Json sizes = readSizes();
    auto it = sizes.find(path);
    return it != sizes.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

}  // namespace

// One transfer of one record, run on a worker thread of its own.
class DownloadTask : public std::enable_shared_from_this<DownloadTask> {
public:
    std::string url;
    std::string path;
    // Weak so a task never keeps its record alive; reports for a record already gone are dropped.
    std::weak_ptr<DownloadRecord> record;
    // Set by suspend and endDownloads from other threads; read on the worker in every curl
    // callback.
    std::atomic<bool> cancelled{false};
    std::shared_ptr<DownloadTask> previous;  // a suspended transfer of the same record still ending
    std::promise<void> finished;
    // Shared so both a later task of the same record (through previous) and endDownloads can wait
    // on it; set by the thread in begin once run returns.
    std::shared_future<void> finishedFuture = finished.get_future().share();
    DownloadLimits limits;  // taken when the task is made

    void run();

private:
    // Restart means the partial file does not belong to the server's file; run deletes it and
    // tries once more without resuming.
    enum class Verdict { Done, Restart };
    Verdict attempt(bool allowResume, HttpError& error, bool& ok);
    void report(DownloadState state, const HttpError* error);
    void reportProgress(int64_t written, int64_t expected);

    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    bool openFile();
    // The reply says the file is bigger than the largest taken.
    bool announcesTooMuch() const;

    // The current attempt.
    long status_ = 0;
    // From Content-Range; -1 while unknown, reset at each new status line.
    int64_t rangeStart_ = -1;
    int64_t rangeTotal_ = -1;
    int64_t contentLength_ = -1;
    int64_t resumeFrom_ = 0;      // the bytes asked for start here (0: the whole file)
    int64_t storedExpected_ = 0;  // the size expected when the attempt began
    // The size the file is to reach; 0 when no length was announced.
    int64_t expected_ = 0;
    int64_t written_ = 0;
    // -1 so the first chunk is measured against a value below any written count.
    int64_t lastReported_ = -1;
    FILE* file_ = nullptr;
    // openFile runs at most once per attempt: on the first body chunk or, for a reply without a
    // body, after the transfer.
    bool opened_ = false;
    bool restart_ = false;
    bool badStatus_ = false;
    bool fileError_ = false;
    bool tooLarge_ = false;
};

void DownloadTask::report(DownloadState state, const HttpError* error)
{
    // The error is copied because the pointer may not outlive this call. The posted handler clears
    // record->task_ only while it is still this task, so a newer task started in the meantime
    // stays in place; the callback is copied before it is called.
    std::weak_ptr<DownloadRecord> weakRecord = record;
    std::weak_ptr<DownloadTask> weakTask = weak_from_this();
    std::optional<HttpError> copy;
    if (error) {
        copy = *error;
    }
    RunLoop::main().post([weakRecord, weakTask, state, path = path, copy] {
        auto target = weakRecord.lock();
        if (!target) {
            return;
        }
        auto task = weakTask.lock();
        if (task && target->task_ == task) {
            target->task_.reset();
        }
        if (auto callback = target->stateChange_) {
            callback(state, path, copy ? &*copy : nullptr);
        }
    });
}

void DownloadTask::reportProgress(int64_t written, int64_t expected)
{
    // Updated on the worker at once, so the next step is measured from the last posted value, not
    // the last one delivered.
    lastReported_ = written;
    std::weak_ptr<DownloadRecord> weakRecord = record;
    RunLoop::main().post([weakRecord, written, expected] {
        auto target = weakRecord.lock();
        if (target && target->progress_) {
            auto callback = target->progress_;
            callback(written, expected);
        }
    });
}

// curl calls this once per header line, the status line and the final blank line included;
// returning size * count goes on, any other value aborts the transfer.
size_t DownloadTask::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto& task = *static_cast<DownloadTask*>(self);
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new header block (after a 100 Continue, say) starts afresh.
        task.status_ = 0;
        task.rangeStart_ = task.rangeTotal_ = task.contentLength_ = -1;
        const size_t space = line.find(' ');
        if (space != std::string::npos) {
            // "HTTP/1.1 206 Partial Content" gives 206, "HTTP/2 200" gives 200.
            task.status_ = std::strtol(line.c_str() + space + 1, nullptr, 10);
        }
        return size * count;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        // Returning 0 here aborts before any body byte arrives; tooLarge_ makes attempt report
        // TooLarge rather than a network failure.
        if (line.find_first_not_of("\r\n") == std::string::npos && task.announcesTooMuch()) {
            // The end of the headers: nothing of a file beyond the cap is taken.
            task.tooLarge_ = true;
            return 0;
        }
        return size * count;
    }
    std::string name = line.substr(0, colon);
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string value = line.substr(colon + 1);
    if (name == "content-length") {
        task.contentLength_ = std::strtoll(value.c_str(), nullptr, 10);
    } else if (name == "content-range") {
        // "bytes START-END/TOTAL"
        long long start = -1, end = -1, total = -1;
        if (std::sscanf(value.c_str(), " bytes %lld-%lld/%lld", &start, &end, &total) == 3) {
            task.rangeStart_ = start;
            task.rangeTotal_ = total;
        }
    }
    return size * count;
}

bool DownloadTask::announcesTooMuch() const
{
    const int64_t largest = limits.largestFileBytes;
    // A cap of 0 or less means none; unknown lengths (-1) never exceed a cap, and onBody still
    // checks the bytes as they come.
    if (largest <= 0) {
        return false;
    }
    if (status_ == 206) {
        // A partial reply is judged by the whole file's size, not by the length of the part.
        return rangeTotal_ > largest;
    }
    return status_ == 200 && contentLength_ > largest;
}

bool DownloadTask::openFile()
{
    opened_ = true;
    if (announcesTooMuch()) {
        tooLarge_ = true;
        return false;
    }
    if (status_ == 206) {
        // Only the bytes asked for, of the file that was expected, may be appended.
        if (resumeFrom_ <= 0 || rangeStart_ != resumeFrom_ || rangeTotal_ != storedExpected_) {
            restart_ = true;
            return false;
        }
        file_ = std::fopen(path.c_str(), "ab");
        expected_ = rangeTotal_;
        written_ = resumeFrom_;
    } else if (status_ == 200) {
        // The whole file: it starts over.
        expected_ = contentLength_ > 0 ? contentLength_ : 0;
        written_ = 0;
        // The size the file is to reach is kept before the file starts over.
        if (!storeExpectedSize(path, expected_)) {
            fileError_ = true;
            return false;
        }
        // "wb" truncates any partial file left from before.
        file_ = std::fopen(path.c_str(), "wb");
    } else {
        // Any other status (404 with a body, say) writes nothing.
        badStatus_ = true;
        return false;
    }
    if (!file_) {
        fileError_ = true;
        return false;
    }
    return true;
}

size_t DownloadTask::onBody(char* data, size_t size, size_t count, void* self)
{
    auto& task = *static_cast<DownloadTask*>(self);
    const size_t bytes = size * count;
    if (task.cancelled.load()) {
        return 0;
    }
    if (!task.opened_ && !task.openFile()) {
        return 0;
    }
    if (!task.file_) {
        return 0;
    }
    // written_ starts at the resumed offset for 206, so the cap applies to the whole file, not
    // just the bytes of this attempt.
    if (task.limits.largestFileBytes > 0 && task.written_ + static_cast<int64_t>(bytes) > task.limits.largestFileBytes) {
        task.tooLarge_ = true;
        return 0;
    }
    if (std::fwrite(data, 1, bytes, task.file_) != bytes) {
        task.fileError_ = true;
        return 0;
    }
    task.written_ += static_cast<int64_t>(bytes);
    // Examples: 1,000,000 expected gives a step of 10,000; 100 MiB gives 1,048,576, clamped to
    // 65,536; 50 bytes gives 0, clamped to 1; an unknown size steps by 65,536.
    const int64_t step = task.expected_ > 0 ? std::clamp<int64_t>(task.expected_ / 100, 1, kProgressStep) : kProgressStep;
    if (task.written_ - task.lastReported_ >= step) {
        task.reportProgress(task.written_, task.expected_);
    }
    return bytes;
}

int DownloadTask::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return aborts with CURLE_ABORTED_BY_CALLBACK, so a cancel takes effect even while
    // no body bytes arrive.
    return static_cast<DownloadTask*>(self)->cancelled.load() ? 1 : 0;
}

DownloadTask::Verdict DownloadTask::attempt(bool allowResume, HttpError& error, bool& ok)
{
    // Every field is reset because run may call attempt twice on the same task.
    ok = false;
    status_ = 0;
    rangeStart_ = rangeTotal_ = contentLength_ = -1;
    opened_ = restart_ = badStatus_ = fileError_ = tooLarge_ = false;
    file_ = nullptr;
    written_ = 0;
    lastReported_ = -1;

    std::error_code ec;
    // Errors are ignored here; a directory that cannot be made shows up as fopen failing, reported
    // as a file error.
    fs::create_directories(fs::path(path).parent_path(), ec);
    storedExpected_ = storedExpectedSize(path);
    const int64_t partial = std::max<int64_t>(0, fileSize(path));
    // Resumes only when the stored size is known and the partial file lies strictly between 0 and
    // it. Example: 5000 stored, 1200 on disk: the range is "1200-". A file at or beyond the stored
    // size downloads in full.
    resumeFrom_ = allowResume && storedExpected_ > 0 && partial > 0 && partial < storedExpected_ ? partial : 0;

    // Done with ok false: run reports Failed with the offline error.
    if (ReachabilityMonitor::shared().offline()) {
        error = offlineError();
        return Verdict::Done;
    }
    // Declared before the handle: the cache outlives it.
    const std::shared_ptr<ConnectionShare> share = ConnectionShare::current();
    CURL* easy = curl_easy_init();
    if (!easy) {
        error = {HttpError::Kind::Network, 0, describeHttpFailure(HttpFailure::CannotStartRequest)};
        return Verdict::Done;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* connectTo = nullptr;
    // The list is freed only after the handle is cleaned up, since libcurl keeps using the slist
    // rather than copying it.
    for (const auto& entry : net::connectToEntries()) {
        connectTo = curl_slist_append(connectTo, entry.c_str());
    }
    const std::string range = std::to_string(resumeFrom_) + "-";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for timeouts, as threads of their own require.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // "*" turns proxies off for every host.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);
    if (share->handle()) {
        curl_easy_setopt(easy, CURLOPT_SHARE, share->handle());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    // A connection that trickles has stalled: it fails, and the partial file stays for a later start.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT,
                     static_cast<long>(std::clamp<int64_t>(limits.slowestBytesPerSecond, 1, INT32_MAX)));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, limits.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &DownloadTask::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DownloadTask::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // The transfer-info callback only runs with progress enabled; it is the cancel check when no
    // data flows.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &DownloadTask::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    if (resumeFrom_ > 0) {
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
    }
    net::SendGuard guard;
    guard.arm(easy);
    CURLcode result = curl_easy_perform(easy);
    if (result == CURLE_ABORTED_BY_CALLBACK && guard.stopped && !cancelled.load()) {
        // The kept connection closed before any reply (nothing was written):
        // the request goes once more, on a connection of its own.
        guard.arm(easy);
        // Forces a new connection for the one retry; a cancelled transfer is not retried.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        result = curl_easy_perform(easy);
    }
    // The easy handle goes before share, which was declared earlier and is released later.
    curl_easy_cleanup(easy);
    curl_slist_free_all(connectTo);

    // openFile still sorts the status: a bodiless 404 becomes badStatus_, a bodiless 200 creates
    // an empty file.
    if (!opened_ && !cancelled.load() && result == CURLE_OK) {
        // A reply without a body.
        openFile();
    }
    if (file_) {
        if (std::fclose(file_) != 0) {
            fileError_ = true;
        }
        file_ = nullptr;
    }
    // The order matters: a cancel outweighs everything, and an abort from onHeader or onBody makes
    // result an error, so tooLarge_, restart_, fileError_ and badStatus_ are checked before
    // result.
    if (cancelled.load()) {
        return Verdict::Done;
    }
    if (tooLarge_) {
        error = {HttpError::Kind::TooLarge, static_cast<int>(status_),
                 describeHttpFailure(HttpFailure::DataLengthExceedsMaximum)};
        return Verdict::Done;
    }
    // 416 on a resumed request: the range lies beyond the server's file, so it starts over.
    if (restart_ || (status_ == 416 && resumeFrom_ > 0)) {
        return Verdict::Restart;
    }
    if (fileError_) {
        error = {HttpError::Kind::File, 0, describeHttpFailure(HttpFailure::CannotWriteToFile)};
        return Verdict::Done;
    }
    if (badStatus_ || (result == CURLE_OK && status_ != 200 && status_ != 206)) {
        error = {HttpError::Kind::BadStatus, static_cast<int>(status_), describeBadStatus(status_)};
        return Verdict::Done;
    }
    if (result != CURLE_OK) {
        const bool timedOut = result == CURLE_OPERATION_TIMEDOUT;
        debugLog("download of %s failed: %s", url.c_str(), errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        error = {timedOut ? HttpError::Kind::TimedOut : HttpError::Kind::Network, static_cast<int>(status_),
                 describeHttpFailure(failureOfCurlCode(result))};
        return Verdict::Done;
    }
    // Only reached with CURLE_OK.
    if (expected_ <= 0 && written_ > 0) {
        // No length was announced: what arrived in full is the file.
        expected_ = written_;
        if (!storeExpectedSize(path, expected_)) {
            error = {HttpError::Kind::File, 0, describeHttpFailure(HttpFailure::CannotWriteToFile)};
            return Verdict::Done;
        }
    }
    // An empty or short file fails; the partial file and its stored size stay, so a later start
    // resumes it.
    if (expected_ <= 0 || written_ != expected_) {
        error = {HttpError::Kind::Network, static_cast<int>(status_), describeHttpFailure(HttpFailure::NetworkConnectionLost)};
        return Verdict::Done;
    }
    ok = true;
    return Verdict::Done;
}

void DownloadTask::run()
{
    // Waits for a suspended transfer of the same record, so two threads never write the same file;
    // the reset then lets it be freed.
    if (previous) {
        previous->finishedFuture.wait();
        previous.reset();
    }
    HttpError error;
    bool ok = false;
    Verdict verdict = attempt(true, error, ok);
    if (verdict == Verdict::Restart && !cancelled.load()) {
        // The server's file is not the one the partial file belongs to.
        std::error_code ec;
        fs::remove(path, ec);
        storeExpectedSize(path, 0);  // a failure here leaves a size the fresh attempt replaces
        verdict = attempt(false, error, ok);
        // A second Restart, with resuming off, comes from any 206 reply to a request without a
        // range.
        if (verdict == Verdict::Restart) {
            error = {HttpError::Kind::BadStatus, static_cast<int>(status_), describeHttpFailure(HttpFailure::BadServerResponse)};
            ok = false;
        }
    }
    // Checked after the retry too, so a suspend during it reports Suspended.
    if (cancelled.load()) {
        report(DownloadState::Suspended, nullptr);
    } else if (ok) {
        // Posted before Completed on the same run loop, so the final count arrives before the
        // completion.
        if (lastReported_ != written_) {
            reportProgress(written_, expected_);
        }
        report(DownloadState::Completed, nullptr);
    } else {
        report(DownloadState::Failed, &error);
    }
}

// ---- DownloadRecord ----

DownloadRecord::DownloadRecord(std::string url, std::string filePath)
    : url_(std::move(url)), filePath_(std::move(filePath))
{
}

std::string DownloadRecord::filePath() const
{
    // Without a path of its own the file goes to the default folder under a name made from the
    // URL.
    return filePath_.empty() ? ResumableDownloader::defaultFolder() + "/" + fileNameForURL(url_) : filePath_;
}

std::string DownloadRecord::fileNameForURL(const std::string& url)
{
    // Examples: ".../report.pdf?v=2" gives the hash plus ".pdf"; ".../archive.tar.gz" gives ".gz";
    // ".../data.backup01" (8 characters) and ".../a.b-c" (non-alphanumeric) get no extension.
    std::string name = md5HexOf(url);
    const std::string path = urlPath(url);
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = last.rfind('.');
    if (dot != std::string::npos) {
        const std::string extension = last.substr(dot + 1);
        bool plain = !extension.empty() && extension.size() <= 5;
        for (char c : extension) {
            plain = plain && std::isalnum(static_cast<unsigned char>(c));
        }
        if (plain) {
            name += "." + extension;
        }
    }
    return name;
}

// ---- ResumableDownloader ----

namespace {

// The tasks whose threads run, for the program's end. Never freed: a thread
// may still end after the exit handlers ran.
struct RunningTasks {
    std::mutex mutex;
    // Weak so finished tasks are not kept; expired entries are pruned in begin.
    std::vector<std::weak_ptr<DownloadTask>> tasks;
};

RunningTasks& runningTasks()
{
    static RunningTasks* running = new RunningTasks;
    return *running;
}

}  // namespace

ResumableDownloader& ResumableDownloader::shared()
{
    static ResumableDownloader downloader;
    return downloader;
}

std::string ResumableDownloader::defaultFolder()
{
    return Sandbox::caches() + "/QSDownloadCache";
}

std::string ResumableDownloader::sizesFile()
{
    return Sandbox::caches() + "/ResumableDownloader.json";
}

void ResumableDownloader::setLimits(const DownloadLimits& limits)
{
    std::lock_guard lock(limitsMutex);
    currentLimits = limits;
}

DownloadLimits ResumableDownloader::limits()
{
    std::lock_guard lock(limitsMutex);
    return currentLimits;
}

size_t ResumableDownloader::transfersInFlight()
{
    return runningTransfers.load();
}

size_t ResumableDownloader::transfersBegun()
{
    return startedTransfers.load();
}

int64_t ResumableDownloader::expectedSize(const std::string& filePath) const
{
    return storedExpectedSize(filePath);
}

bool ResumableDownloader::isCompletion(const DownloadRecordPtr& record) const
{
    if (!record) {
        return false;
    }
    const std::string path = record->filePath();
    const int64_t expected = storedExpectedSize(path);
    // An unknown size never counts as complete, whatever is on disk.
    return expected > 0 && fileSize(path) == expected;
}

bool ResumableDownloader::isRunning(const DownloadRecordPtr& record) const
{
    // A cancelled task counts as not running, so a new start is allowed while it ends; the new
    // task waits for it through previous.
    return record && record->task_ && !record->task_->cancelled.load();
}

void ResumableDownloader::closeIdleConnections()
{
    ConnectionShare::renew();
}

void ResumableDownloader::endDownloads(double timeout)
{
    std::vector<std::shared_ptr<DownloadTask>> tasks;
    {
        auto& running = runningTasks();
        std::lock_guard lock(running.mutex);
        for (const auto& weak : running.tasks) {
            if (auto task = weak.lock()) {
                tasks.push_back(std::move(task));
            }
        }
        // Cleared so tasks begun after this are tracked afresh.
        running.tasks.clear();
    }
    for (const auto& task : tasks) {
        // All are cancelled before any wait, so they wind down together; each wait lasts up to
        // timeout, and a task still running afterwards goes on detached.
        task->cancelled.store(true);
    }
    for (const auto& task : tasks) {
        task->finishedFuture.wait_for(std::chrono::duration<double>(timeout));
    }
}

void ResumableDownloader::start(const DownloadRecordPtr& record, DownloadRecord::Progress progress,
                                DownloadRecord::StateChange stateChange)
{
    if (!record) {
        return;
    }
    // Replaces both callbacks; the other overload keeps the ones already set.
    record->progress_ = std::move(progress);
    record->stateChange_ = std::move(stateChange);
    begin(record);
}

void ResumableDownloader::start(const DownloadRecordPtr& record)
{
    if (record) {
        begin(record);
    }
}

void ResumableDownloader::begin(const DownloadRecordPtr& record)
{
    const std::string path = record->filePath();
    if (isCompletion(record)) {
        // Called at once on the caller's thread, not posted.
        if (auto callback = record->stateChange_) {
            callback(DownloadState::Completed, path, nullptr);
        }
        return;
    }
    if (isRunning(record)) {
        if (auto callback = record->stateChange_) {
            callback(DownloadState::Running, path, nullptr);
        }
        return;
    }
    auto task = std::make_shared<DownloadTask>();
    task->url = record->url();
    task->path = path;
    task->record = record;
    task->limits = limits();
    // Keeps the old task alive until the new one's run has waited for it.
    task->previous = record->task_;  // a suspended transfer still ending, if any
    record->task_ = task;
    ++startedTransfers;
    ++runningTransfers;
    {
        auto& running = runningTasks();
        std::lock_guard lock(running.mutex);
        std::erase_if(running.tasks, [](const auto& weak) { return weak.expired(); });
        running.tasks.push_back(task);
    }
    // The lambda holds the task, so it lives until run returns whether or not the record remains.
    std::thread([task] {
        task->run();
        // Counted out before it is told finished: whoever waited for it
        // finds it no longer in flight.
        --runningTransfers;
        task->finished.set_value();
    }).detach();
    if (auto callback = record->stateChange_) {
        callback(DownloadState::Running, path, nullptr);
    }
}

void ResumableDownloader::suspend(const DownloadRecordPtr& record)
{
    if (record && record->task_) {
        // Only the flag is set: the thread stops at its next callback and posts Suspended, which
        // clears task_.
        record->task_->cancelled.store(true);
    }
}

}  // namespace platform
