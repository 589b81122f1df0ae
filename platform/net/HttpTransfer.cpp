#include "platform/net/HttpTransfer.h"

#include <stdlib.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/net/HttpErrorText.h"
#include "platform/net/ReachabilityMonitor.h"

namespace platform::net {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Redirects a request follows before it fails.
constexpr int kMaxRedirects = 10;

HttpError makeError(HttpError::Kind kind, std::string description, int status = 0)
{
    HttpError error;
    error.kind = kind;
    error.status = status;
    error.description = std::move(description);
    return error;
}

// "Application/JSON; charset=utf-8" -> "application/json".
std::string mimeType(const char* contentType)
{
    if (!contentType) {
        return {};
    }
    std::string type(contentType);
    type = type.substr(0, type.find(';'));
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    type.erase(type.begin(), std::find_if(type.begin(), type.end(), notSpace));
    type.erase(std::find_if(type.rbegin(), type.rend(), notSpace).base(), type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type;
}

bool acceptable(HttpClient::Profile profile, const std::string& type)
{
    static const char* const defaults[] = {"application/json", "text/json", "text/javascript"};
    static const char* const tuned[] = {"text/html", "text/plain", "text/xml"};
    for (const char* accepted : defaults) {
        if (type == accepted) {
            return true;
        }
    }
    if (profile != HttpClient::Profile::Tuned) {
        return false;
    }
    for (const char* accepted : tuned) {
        if (type == accepted) {
            return true;
        }
    }
    return type.rfind("image/", 0) == 0;
}

bool blank(const std::string& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return std::isspace(c); });
}

// Made once: the bundle and the device do not change while the process runs.
const std::string& userAgent()
{
    static const std::string agent = "lunavy/" + BundleInfo::value("CFBundleShortVersionString") + " (" +
                                     Device::machineModel() + "; iOS " + Device::systemVersion() + "; Scale/2.00)";
    return agent;
}

bool hasField(const HttpFields& fields, const char* name)
{
    return std::any_of(fields.begin(), fields.end(), [name](const auto& field) {
        return strcasecmp(field.first.c_str(), name) == 0;
    });
}

// JSON replies, and the replies of uploads (which callers decode as JSON), have a cap.
bool capped(const Transfer& transfer)
{
    return transfer.reply == Transfer::Reply::Json || transfer.multipart;
}

bool redirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

size_t onWrite(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const size_t length = size * count;
    if (transfer->cancelled()) {
        return 0;
    }
    if (capped(*transfer)) {
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > static_cast<curl_off_t>(transfer->maxReplyBytes) ||
            transfer->received.size() + length > transfer->maxReplyBytes) {
            transfer->tooLarge = true;
            return 0;
        }
    }
    if (transfer->file) {
        return std::fwrite(data, 1, length, transfer->file);
    }
    transfer->received.append(data, length);
    return length;
}

// Installed only for a transfer whose progress someone is shown.
int onProgress(void* context, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
{
    auto* transfer = static_cast<Transfer*>(context);
    if (transfer->cancelled()) {
        return 1;
    }
    if (transfer->progress) {
        if (transfer->multipart && upTotal > 0 && upNow != transfer->lastUp) {
            transfer->progress(upNow, upTotal);
        } else if ((transfer->reply == Transfer::Reply::File || (transfer->reply == Transfer::Reply::Bytes && !transfer->post)) &&
                   downNow > 0 && downNow != transfer->lastDown) {
            transfer->progress(downNow, downTotal > 0 ? downTotal : -1);
        }
    }
    transfer->lastDown = downNow;
    transfer->lastUp = upNow;
    return 0;
}

// The pre-request callback of SendGuard: libcurl calls it each time it hands
// the request to a connection, a re-send of its own included.
int onPrerequest(void* context, char*, char*, int, int)
{
    auto* guard = static_cast<SendGuard*>(context);
    if (++guard->sends > 1) {
        guard->stopped = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// What may not go on the wire: a header field with CR, LF or NUL (a value
// from a reply or a stored record could otherwise add header lines).
std::string refusal(const Transfer& t)
{
    for (const auto& [name, value] : t.headerFields) {
        if (name.empty() || !safeHeaderText(name) || !safeHeaderText(value) ||
            name.find(':') != std::string::npos) {
            return "The request was not sent: the header field \"" +
                   (safeHeaderText(name) ? name : std::string("(unprintable)")) +
                   "\" holds a line break or NUL.";
        }
    }
    if (!safeHeaderText(t.url)) {
        return "The request was not sent: the URL holds a line break or NUL.";
    }
    return {};
}

// The whole request's deadline, what is left of it after redirects. On a
// manual clock the deadline is the run loop's timer (armed in begin) and
// libcurl keeps no limit of its own in wall time: a test whose machine is
// slow does not see a reply time out that its clock has not waited for.
void setDeadline(Transfer& t)
{
    if (t.onManualClock) {
        curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, 0L);
        curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, 0L);
        curl_easy_setopt(t.easy, CURLOPT_LOW_SPEED_LIMIT, 0L);
        return;
    }
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - t.started).count();
    const long remaining = std::max(1L, static_cast<long>((t.timeout - elapsed) * 1000));
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, remaining);
    curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, remaining);
    // A connection that trickles (under 16 bytes a second for the time-out's
    // length) counts as stalled: libcurl's own check, with no callback of ours.
    curl_easy_setopt(t.easy, CURLOPT_LOW_SPEED_LIMIT, 16L);
    curl_easy_setopt(t.easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(t.timeout + 0.999)));
}

void releaseHandles(Transfer& transfer, CURLM* multi)
{
    if (transfer.easy) {
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        transfer.easy = nullptr;
    }
    if (transfer.mime) {
        curl_mime_free(transfer.mime);
        transfer.mime = nullptr;
    }
    curl_slist_free_all(transfer.connectTo);
    transfer.connectTo = nullptr;
    if (transfer.file) {
        std::fclose(transfer.file);
        transfer.file = nullptr;
    }
    transfer.progress = nullptr;
}

void removeTemporary(Transfer& transfer)
{
    if (!transfer.tempPath.empty()) {
        ::unlink(transfer.tempPath.c_str());
        transfer.tempPath.clear();
    }
}

}  // namespace

// ---- Transfer ----

namespace {

struct LiveTransfers {
    std::mutex mutex;
    std::unordered_set<Transfer*> all;
};

// Reached by transfers destroyed at exit: never freed.
LiveTransfers& liveTransfers()
{
    static LiveTransfers* live = new LiveTransfers;
    return *live;
}

}  // namespace

Transfer::Transfer()
{
    auto& live = liveTransfers();
    std::lock_guard lock(live.mutex);
    live.all.insert(this);
}

Transfer::~Transfer()
{
    auto& live = liveTransfers();
    std::lock_guard lock(live.mutex);
    live.all.erase(this);
}

std::vector<std::shared_ptr<Transfer>> Transfer::live()
{
    std::vector<std::shared_ptr<Transfer>> found;
    auto& live = liveTransfers();
    std::lock_guard lock(live.mutex);
    for (Transfer* transfer : live.all) {
        // One whose last owner let go waits for this lock to leave the set.
        if (auto held = transfer->weak_from_this().lock()) {
            found.push_back(std::move(held));
        }
    }
    return found;
}

void Transfer::endUnanswered()
{
    cancelled_.store(true);
    if (delivered_.exchange(true)) {
        return;  // answered, or ended, already
    }
    // Taken out first, and gone here: what they hold may reach this transfer as it goes.
    takeAnswers();
}

Transfer::Answers Transfer::takeAnswers()
{
    Answers answers{std::move(failure), std::move(jsonSuccess), std::move(dataSuccess), std::move(fileSuccess)};
    failure = nullptr;
    jsonSuccess = nullptr;
    dataSuccess = nullptr;
    fileSuccess = nullptr;
    return answers;
}

void Transfer::cancel()
{
    if (delivered_.load()) {
        return;
    }
    bool expected = false;
    if (!cancelled_.compare_exchange_strong(expected, true)) {
        return;
    }
    auto self = shared_from_this();
    if (engine) {
        engine->cancelled(self);
    }
    RunLoop::main().post([self] { self->deliver(Outcome{}); });
}

void Transfer::passDeadline()
{
    if (delivered_.load() || overdue_.exchange(true)) {
        return;
    }
    if (engine) {
        engine->passedDeadline();
    }
}

void Transfer::deliver(const Outcome& outcome)
{
    if (delivered_.exchange(true)) {
        // An answer that came after a cancel's: its file goes with it.
        if (!outcome.written.empty()) {
            ::unlink(outcome.written.c_str());
        }
        return;
    }
    auto [onFailure, onJson, onData, onFile] = takeAnswers();

    if (cancelled_.load()) {
        if (!outcome.written.empty()) {
            ::unlink(outcome.written.c_str());
        }
        if (onFailure) {
            onFailure(makeError(HttpError::Kind::Cancelled, describeHttpFailure(HttpFailure::Cancelled)));
        }
        return;
    }
    if (!outcome.ok) {
        if (onFailure) {
            onFailure(outcome.error);
        }
        return;
    }
    switch (reply) {
    case Reply::Json:
        if (onJson) {
            static const Json null;
            onJson(outcome.json ? *outcome.json : null);
        }
        break;
    case Reply::Bytes:
        if (onData) {
            onData(outcome.bytes);
        }
        break;
    case Reply::File: {
        // Moved on the main thread, where a cancel is answered too: a file is
        // at its destination only when its success is delivered.
        std::error_code ec;
        std::filesystem::rename(outcome.written, outcome.path, ec);
        if (ec) {
            ::unlink(outcome.written.c_str());
            if (onFailure) {
                debugLog("HTTP: the file cannot be moved to %s: %s", outcome.path.c_str(), ec.message().c_str());
                onFailure(makeError(HttpError::Kind::File, describeHttpFailure(HttpFailure::CannotWriteToFile)));
            }
            break;
        }
        if (onFile) {
            onFile(outcome.path);
        }
        break;
    }
    }
}

void SendGuard::arm(CURL* easy)
{
    sends = 0;
    stopped = false;
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onPrerequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
}

// ---- Engine ----

Engine& Engine::shared()
{
    static Engine engine(false);
    return engine;
}

Engine& Engine::onLoop()
{
    static Engine engine(true);
    return engine;
}

Engine::Engine(bool onLoop) : onLoop_(onLoop)
{
    // The run loop outlives the engine: it is made first, so it is destroyed last.
    RunLoop::main();
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    setUpMulti();
    if (!onLoop_) {
        thread_ = std::thread([this] { run(); });
    }
}

void Engine::setUpMulti()
{
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 16L);
    // A burst of requests to one host shares a few connections instead of opening
    // one each: a server's listen backlog is small, and a refused SYN costs a
    // second before it is sent again.
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    if (onLoop_) {
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Engine::onSocket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Engine::onTimer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    }
}

Engine::~Engine()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        curl_multi_wakeup(multi_);
    }
    closed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    for (auto& [raw, transfer] : active_) {
        releaseHandles(*transfer, multi_);
        removeTemporary(*transfer);
    }
    active_.clear();
    incoming_.clear();
    // The run loop may be gone at exit: its watches and deadlines are left as
    // they are (the descriptors libcurl closes now are only closed).
    sockets_.clear();
    curl_multi_cleanup(multi_);
    for (CURL* easy : pool_) {
        curl_easy_cleanup(easy);
    }
    curl_slist_free_all(connectTo_);
    for (auto& [lines, list] : headerLists_) {
        curl_slist_free_all(list);
    }
    for (curl_slist* list : retiredLists_) {
        curl_slist_free_all(list);
    }
}

void Engine::start(const std::shared_ptr<Transfer>& transfer)
{
    transfer->engine = this;
    ++begun_;
    if (onLoop_) {
        ++inFlight_;
        auto run = [this, transfer] {
            // What fails at once is still answered on a later turn.
            ++beginning_;
            begin(transfer);
            --beginning_;
        };
        if (RunLoop::main().isMainThread()) {
            run();
            return;
        }
        // Counted from here on: a start the main loop drops without running it
        // (a reset of the loop) takes its count back, or the loop would wait
        // for it for ever.
        struct Counted {
            explicit Counted(std::atomic<size_t>& count) : count(count) {}
            ~Counted()
            {
                if (!begun) {
                    --count;
                }
            }
            std::atomic<size_t>& count;
            bool begun = false;
        };
        RunLoop::main().post([run, counted = std::make_shared<Counted>(inFlight_)] {
            counted->begun = true;
            run();
        });
        return;
    }
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return;
    }
    incoming_.push_back(transfer);
    ++inFlight_;
    curl_multi_wakeup(multi_);
}

void Engine::cancelled(const std::shared_ptr<Transfer>& transfer)
{
    if (onLoop_) {
        RunLoop::main().post([this] { dropCancelled(); });
        return;
    }
    std::lock_guard lock(mutex_);
    curl_multi_wakeup(multi_);
}

void Engine::passedDeadline()
{
    if (onLoop_) {
        RunLoop::main().post([this] { endOverdue(); });
        return;
    }
    std::lock_guard lock(mutex_);
    curl_multi_wakeup(multi_);
}

// Ends the transfers whose deadline on a manual clock passed, as libcurl ends
// one that runs past its own time-out.
void Engine::endOverdue()
{
    std::vector<std::shared_ptr<Transfer>> overdue;
    for (auto& [raw, transfer] : active_) {
        if (transfer->overdue() && !transfer->cancelled()) {
            overdue.push_back(transfer);
        }
    }
    for (auto& transfer : overdue) {
        if (active_.count(transfer.get())) {
            complete(transfer.get(), CURLE_OPERATION_TIMEDOUT);
        }
    }
}

bool Engine::closeIdleConnections(double timeout)
{
    if (onLoop_) {
        if (!RunLoop::main().isMainThread()) {
            return false;
        }
        // Nothing drives these transfers while the caller blocks: the ones
        // still running are dropped unanswered (a test server going away, the
        // process ending).
        std::vector<Transfer*> running;
        for (auto& [raw, transfer] : active_) {
            running.push_back(raw);
        }
        for (Transfer* transfer : running) {
            finish(transfer, Outcome{}, false);
        }
        renewLoopMulti();
        return true;
    }
    std::unique_lock lock(mutex_);
    const uint64_t ticket = ++closeRequests_;
    curl_multi_wakeup(multi_);
    return closed_.wait_for(lock, std::chrono::duration<double>(timeout),
                            [&] { return closesDone_ >= ticket || stopping_; });
}

// A new multi handle drops every pooled connection; done only while nothing runs.
void Engine::renewMultiIfAsked()
{
    std::lock_guard lock(mutex_);
    if (closesDone_ == closeRequests_ || !active_.empty() || !incoming_.empty()) {
        return;
    }
    curl_multi_cleanup(multi_);
    setUpMulti();
    closesDone_ = closeRequests_;
    closed_.notify_all();
}

void Engine::run()
{
    while (true) {
        std::vector<std::shared_ptr<Transfer>> incoming;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                break;
            }
            incoming.swap(incoming_);
        }
        for (auto& transfer : incoming) {
            begin(transfer);
        }
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            CURL* easy = message->easy_handle;
            CURLcode result = message->data.result;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
            if (transfer) {
                complete(transfer, result);
            }
        }
        sweep();
        renewMultiIfAsked();
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(pollTimeout()), nullptr);
    }
}

long Engine::pollTimeout()
{
    long wait = 500;
    long curlWait = -1;
    curl_multi_timeout(multi_, &curlWait);
    if (curlWait >= 0) {
        wait = std::min(wait, curlWait);
    }
    return wait;
}

// Drops cancelled transfers and ends those past their deadline on a manual
// clock. On the system clock a transfer that stalls or runs past its deadline
// is ended by libcurl itself (its time-out and low-speed limit).
void Engine::sweep()
{
    endOverdue();
    std::vector<Transfer*> cancelled;
    for (auto& [raw, transfer] : active_) {
        if (transfer->cancelled()) {
            cancelled.push_back(raw);
        }
    }
    for (Transfer* transfer : cancelled) {
        finish(transfer, Outcome{}, false);
    }
}

void Engine::begin(const std::shared_ptr<Transfer>& shared)
{
    Transfer& t = *shared;
    auto fail = [&](HttpError error) {
        Outcome outcome;
        outcome.error = std::move(error);
        active_.emplace(&t, shared);
        finish(&t, std::move(outcome), true);
    };
    if (t.cancelled()) {
        active_.emplace(&t, shared);
        finish(&t, Outcome{}, false);
        return;
    }
    if (std::string reason = refusal(t); !reason.empty()) {
        debugLog("HTTP: %s", reason.c_str());
        fail(makeError(HttpError::Kind::Refused, describeHttpFailure(HttpFailure::RequestNotSent)));
        return;
    }
    if (ReachabilityMonitor::shared().offline()) {
        fail(offlineError());
        return;
    }
    t.easy = onLoop_ ? takeEasy() : curl_easy_init();
    if (!t.easy) {
        fail(makeError(HttpError::Kind::Network, describeHttpFailure(HttpFailure::CannotStartRequest)));
        return;
    }
    CURL* easy = t.easy;
    t.currentUrl = t.url;
    t.started = SteadyClock::now();
    t.onManualClock = RunLoop::main().hasManualClock();
    if (t.onManualClock) {
        std::weak_ptr<Transfer> weak = shared;
        t.deadline = RunLoop::main().postDelayed(t.timeout, [weak] {
            if (auto transfer = weak.lock()) {
                transfer->passDeadline();
            }
        });
    }
    curl_easy_setopt(easy, CURLOPT_URL, t.currentUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    static const bool verbose = std::getenv("LUNAVY_CURL_VERBOSE") != nullptr;
    if (verbose) {  // libcurl's trace on standard error, for debugging
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // Redirects are followed by followRedirect, within the origin only.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    setDeadline(t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    // libcurl calls a progress function on every turn of a transfer: only a
    // transfer whose progress is shown has one. A cancellation does not need
    // it: the engine drops a cancelled transfer itself.
    if (t.progress) {
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    }
    t.sendGuard.arm(easy);

    setHeaders(t);

    setRoute(t);
    setBody(t);

    if (t.reply == Transfer::Reply::File) {
        std::string pattern = t.destination + ".download-XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd < 0 || !(t.file = ::fdopen(fd, "wb"))) {
            if (fd >= 0) {
                ::close(fd);
                ::unlink(pattern.c_str());
            }
            debugLog("HTTP: cannot write at %s", t.destination.c_str());
            fail(makeError(HttpError::Kind::File, describeHttpFailure(HttpFailure::CannotWriteToFile)));
            return;
        }
        t.tempPath = pattern;
    }

    active_.emplace(&t, shared);
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        Outcome outcome;
        outcome.error = makeError(HttpError::Kind::Network, describeHttpFailure(HttpFailure::CannotStartRequest));
        finish(&t, std::move(outcome), true);
    }
}

// Where the transfer connects: the service host's redirection, and on the
// loop the open and close callbacks that keep the loop's set.
void Engine::setRoute(Transfer& t)
{
    if (onLoop_) {
        // A connection is opened here, to be known as one, and a descriptor
        // libcurl closes leaves the loop's set first.
        curl_easy_setopt(t.easy, CURLOPT_OPENSOCKETFUNCTION, &Engine::onOpenSocket);
        curl_easy_setopt(t.easy, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(t.easy, CURLOPT_CLOSESOCKETFUNCTION, &Engine::onCloseSocket);
        curl_easy_setopt(t.easy, CURLOPT_CLOSESOCKETDATA, this);
        if (curl_slist* list = sharedConnectTo()) {
            curl_easy_setopt(t.easy, CURLOPT_CONNECT_TO, list);
        }
    } else {
        for (const auto& entry : connectToEntries()) {
            t.connectTo = curl_slist_append(t.connectTo, entry.c_str());
        }
        if (t.connectTo) {
            curl_easy_setopt(t.easy, CURLOPT_CONNECT_TO, t.connectTo);
        }
    }
}

// The form or multipart body of a POST.
void Engine::setBody(Transfer& t)
{
    if (t.multipart) {
        t.mime = curl_mime_init(t.easy);
        for (const auto& [name, value] : t.multipartFields) {
            curl_mimepart* part = curl_mime_addpart(t.mime);
            curl_mime_name(part, name.c_str());
            curl_mime_data(part, value.data(), value.size());
        }
        for (const auto& file : t.fileParts) {
            curl_mimepart* part = curl_mime_addpart(t.mime);
            curl_mime_name(part, file.fieldName.c_str());
            curl_mime_filename(part, file.fileName.c_str());
            curl_mime_type(part, file.contentType.empty() ? "application/octet-stream" : file.contentType.c_str());
            curl_mime_data(part, file.data.data(), file.data.size());
        }
        curl_easy_setopt(t.easy, CURLOPT_MIMEPOST, t.mime);
    } else if (t.post) {
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.formBody.data());
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.formBody.size()));
    }
}

Outcome judgeReply(Transfer::Reply reply, HttpClient::Profile profile, bool checkContentType, long status,
                   const char* contentType, std::string body, size_t maxReplyBytes)
{
    Outcome outcome;
    const std::string type = mimeType(contentType);
    if (status < 200 || status > 299) {
        outcome.error = makeError(HttpError::Kind::BadStatus, describeBadStatus(status), static_cast<int>(status));
    } else if (reply == Transfer::Reply::Json) {
        if (body.size() > maxReplyBytes) {
            outcome.error = makeError(HttpError::Kind::TooLarge,
                                      describeHttpFailure(HttpFailure::DataLengthExceedsMaximum),
                                      static_cast<int>(status));
        } else if (body.empty() && type.empty()) {
            outcome.ok = true;
        } else if (!acceptable(profile, type)) {
            outcome.error = makeError(HttpError::Kind::UnacceptableContent, describeUnacceptableContentType(type),
                                      static_cast<int>(status));
        } else if (blank(body)) {
            outcome.ok = true;
        } else {
            auto parsed = std::make_shared<Json>(platform::parseJson(body));
            if (parsed->is_object() || parsed->is_array()) {
                outcome.ok = true;
                outcome.json = std::move(parsed);
            } else {
                outcome.error = makeError(HttpError::Kind::BadJson,
                                          describeHttpFailure(HttpFailure::CannotParseResponse),
                                          static_cast<int>(status));
            }
        }
    } else if (reply == Transfer::Reply::Bytes && checkContentType && !acceptable(profile, type)) {
        outcome.error = makeError(HttpError::Kind::UnacceptableContent, describeUnacceptableContentType(type),
                                  static_cast<int>(status));
    } else {
        outcome.ok = true;
        if (reply == Transfer::Reply::Bytes) {
            outcome.bytes = std::move(body);
        }
    }
    return outcome;
}

void Engine::complete(Transfer* transfer, CURLcode result)
{
    Transfer& t = *transfer;
    Outcome outcome;
    if (t.cancelled()) {
        finish(transfer, std::move(outcome), false);
        return;
    }
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    char* contentType = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &contentType);

    if (result == CURLE_ABORTED_BY_CALLBACK && t.sendGuard.stopped) {
        // A reused connection closed before any reply came, and libcurl was
        // about to send the request again (see SendGuard). Only a request
        // that changes nothing goes once more.
        const bool get = !t.post || t.bodyDropped;
        if (get && !t.sentAgain && sendOnFreshConnection(t)) {
            return;
        }
        outcome.error = makeError(HttpError::Kind::Network, describeHttpFailure(HttpFailure::NetworkConnectionLost));
        finish(transfer, std::move(outcome), true);
        return;
    }
    if (result == CURLE_OK && redirectStatus(status) && followRedirect(t, status)) {
        return;
    }
    if (result == CURLE_OK && redirectStatus(status) && t.redirects >= kMaxRedirects) {
        outcome.error = makeError(HttpError::Kind::BadStatus, describeHttpFailure(HttpFailure::HttpTooManyRedirects),
                                  static_cast<int>(status));
        finish(transfer, std::move(outcome), true);
        return;
    }
    if (t.tooLarge) {
        outcome.error = makeError(HttpError::Kind::TooLarge,
                                  describeHttpFailure(HttpFailure::DataLengthExceedsMaximum), static_cast<int>(status));
    } else if (result != CURLE_OK) {
        if (result == CURLE_OPERATION_TIMEDOUT) {
            outcome.error = makeError(HttpError::Kind::TimedOut, describeHttpFailure(HttpFailure::TimedOut));
        } else if (result == CURLE_WRITE_ERROR && t.file) {
            outcome.error = makeError(HttpError::Kind::File, describeHttpFailure(HttpFailure::CannotWriteToFile));
        } else {
            debugLog("HTTP: %s failed: %s", t.currentUrl.c_str(), t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result));
            outcome.error = makeError(HttpError::Kind::Network, describeHttpFailure(failureOfCurlCode(result)));
        }
        outcome.error.status = static_cast<int>(status);
    } else if (t.reply != Transfer::Reply::File || status < 200 || status > 299) {
        outcome = judgeReply(t.reply, t.profile, t.checkContentType, status, contentType, std::move(t.received),
                             t.maxReplyBytes);
    } else {
        bool written = std::fflush(t.file) == 0;
        written = ::fsync(::fileno(t.file)) == 0 && written;
        written = std::fclose(t.file) == 0 && written;
        t.file = nullptr;
        if (!written) {
            outcome.error = makeError(HttpError::Kind::File, describeHttpFailure(HttpFailure::CannotWriteToFile));
        } else {
            // The delivery moves it to the destination (or drops it, cancelled).
            outcome.ok = true;
            outcome.path = t.destination;
            outcome.written = std::move(t.tempPath);
            t.tempPath.clear();
        }
    }
    finish(transfer, std::move(outcome), true);
}

// A redirect within the request's scheme, host and port is followed on the
// same handle: 307/308 repeat method and body, 301/302/303 turn a POST into a
// GET without body. Anything else is left to fail with its 3xx status.
bool Engine::followRedirect(Transfer& t, long status)
{
    char* location = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    if (!location || t.redirects >= kMaxRedirects) {
        return false;
    }
    const std::string target = location;
    if (!safeHeaderText(target) || !sameOrigin(t.currentUrl, target)) {
        debugLog("HTTP: not following a redirect to another scheme, host or port (%ld)", status);
        return false;
    }
    ++t.redirects;
    t.currentUrl = target;
    curl_multi_remove_handle(multi_, t.easy);
    curl_easy_setopt(t.easy, CURLOPT_URL, t.currentUrl.c_str());
    if (t.post && !t.bodyDropped && status != 307 && status != 308) {
        t.bodyDropped = true;
        curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
        setHeaders(t);
    }
    return restart(t);
}

// A GET whose reused connection closed before any reply goes once more, on a
// connection of its own, as browsers do; the pool's other idle connections
// may be just as stale.
bool Engine::sendOnFreshConnection(Transfer& t)
{
    t.sentAgain = true;
    curl_multi_remove_handle(multi_, t.easy);
    curl_easy_setopt(t.easy, CURLOPT_FRESH_CONNECT, 1L);
    return restart(t);
}

// Adds a removed handle again for another attempt, dropping what the last one
// received, within what is left of the request's deadline.
bool Engine::restart(Transfer& t)
{
    t.received.clear();
    if (t.file) {
        std::fflush(t.file);
        if (::ftruncate(::fileno(t.file), 0) != 0) {
            return false;
        }
        std::rewind(t.file);
    }
    t.sendGuard.arm(t.easy);
    setDeadline(t);
    if (curl_multi_add_handle(multi_, t.easy) != CURLM_OK) {
        return false;  // never added: finish() removes nothing more
    }
    return true;
}

void Engine::finish(Transfer* transfer, Outcome outcome, bool post)
{
    auto it = active_.find(transfer);
    if (it == active_.end()) {
        return;
    }
    std::shared_ptr<Transfer> shared = std::move(it->second);
    active_.erase(it);
    if (shared->deadline) {
        shared->deadline->invalidate();
        shared->deadline.reset();
    }
    if (onLoop_ && shared->easy) {
        // Back to the pool: the connection stays with the multi handle.
        curl_multi_remove_handle(multi_, shared->easy);
        curl_easy_reset(shared->easy);
        if (pool_.size() < 16) {
            pool_.push_back(shared->easy);
        } else {
            curl_easy_cleanup(shared->easy);
        }
        shared->easy = nullptr;
    }
    releaseHandles(*shared, multi_);
    removeTemporary(*shared);
    shared->received.clear();
    shared->received.shrink_to_fit();
    if (active_.empty()) {
        for (curl_slist* list : retiredLists_) {
            curl_slist_free_all(list);
        }
        retiredLists_.clear();
    }
    if (!onLoop_) {
        // The answer is queued before the count drops: a main loop that sees no
        // transfer left finds every answer already waiting in its queue.
        if (post) {
            RunLoop::main().post([shared, outcome = std::move(outcome)] { shared->deliver(outcome); });
        }
        --inFlight_;
        // Wakes a main loop that waits for the count to reach zero.
        RunLoop::main().post([] {});
        return;
    }
    --inFlight_;
    if (!post) {
        return;
    }
    if (beginning_ > 0) {
        RunLoop::main().post([shared, outcome = std::move(outcome)] { shared->deliver(outcome); });
    } else {
        shared->deliver(outcome);  // in this turn of the loop, on the main thread
    }
}

// Header fields: the client's own, then the defaults it did not set (the
// user agent among them: as a line of the list, libcurl copies it as it is
// instead of formatting it twice a request). A form POST that became a GET
// drops its Content-Type. The lists are made once for each set of lines and
// kept; one retired while transfers may use it goes when none runs.
void Engine::setHeaders(Transfer& t)
{
    std::string lines;  // each ended by a line feed
    lines.reserve(256);
    auto add = [&lines](std::string_view name, std::string_view separator, std::string_view value) {
        lines.append(name).append(separator).append(value).push_back('\n');
    };
    for (const auto& [name, value] : t.headerFields) {
        // "Name;" sends an empty field; "Name:" would remove it.
        if (value.empty()) {
            add(name, ";", {});
        } else {
            add(name, ": ", value);
        }
    }
    if (!hasField(t.headerFields, "User-Agent")) {
        add("User-Agent", ": ", userAgent());
    }
    if (!hasField(t.headerFields, "Accept-Language")) {
        add("Accept-Language", ": ", "zh-Hans-CN;q=1");
    }
    if (t.post && !t.multipart && !t.bodyDropped && !hasField(t.headerFields, "Content-Type")) {
        add("Content-Type", ": ", "application/x-www-form-urlencoded");
    }
    add("Expect:", {}, {});

    auto found = headerLists_.find(lines);
    if (found == headerLists_.end()) {
        if (headerLists_.size() >= kKeptHeaderLists) {
            for (auto& [text, list] : headerLists_) {
                retiredLists_.push_back(list);
            }
            headerLists_.clear();
        }
        curl_slist* list = nullptr;
        for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
            list = curl_slist_append(list, lines.substr(start, end - start).c_str());
        }
        found = headerLists_.emplace(std::move(lines), list).first;
    }
    curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, found->second);
}

// ---- The loop engine ----

CURL* Engine::takeEasy()
{
    if (pool_.empty()) {
        return curl_easy_init();
    }
    CURL* easy = pool_.back();
    pool_.pop_back();
    return easy;
}

// The redirections as one list, made again only when they change. A list
// replaced while transfers use it is kept until none runs.
curl_slist* Engine::sharedConnectTo()
{
    const uint64_t version = connectToVersion();
    if (version != connectToVersion_) {
        if (connectTo_) {
            retiredLists_.push_back(connectTo_);
        }
        connectTo_ = nullptr;
        for (const auto& entry : connectToEntries()) {
            connectTo_ = curl_slist_append(connectTo_, entry.c_str());
        }
        connectToVersion_ = version;
    }
    return connectTo_;
}

int Engine::onSocket(CURL*, curl_socket_t fd, int what, void* context, void*)
{
    auto* engine = static_cast<Engine*>(context);
    if (what == CURL_POLL_REMOVE) {
        engine->forgetSocket(fd);
        return 0;
    }
    engine->watchSocket(fd, what);
    return 0;
}

// A connection kept in libcurl's cache mostly comes back at once, for the
// next request, with the same interest: it stays in the loop's set, idle, and
// costs no system call either way. Whatever it reports while idle (its peer
// closing it) takes it out of the set; libcurl closing it does too
// (onCloseSocket), before its number can be given to another. Any other
// descriptor (the resolver's socket pair) leaves the set at once: libcurl
// closes it without the close callback.
void Engine::forgetSocket(curl_socket_t fd)
{
    auto found = sockets_.find(fd);
    if (found == sockets_.end()) {
        return;
    }
    if (found->second.connection) {
        found->second.idle = true;
        return;
    }
    sockets_.erase(found);
    RunLoop::main().unwatch(fd);
}

void Engine::watchSocket(curl_socket_t fd, int what)
{
    Socket& socket = sockets_[fd];
    const bool watched = socket.what != 0;
    socket.idle = false;
    if (watched && socket.what == what) {
        return;  // in the set already, with this interest
    }
    socket.what = what;
    uint32_t events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) {
        events |= RunLoop::IoRead;
    }
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) {
        events |= RunLoop::IoWrite;
    }
    RunLoop::main().watch(fd, events, [this](int ready, uint32_t found) {
        if (auto idle = sockets_.find(ready); idle != sockets_.end() && idle->second.idle) {
            sockets_.erase(idle);
            RunLoop::main().unwatch(ready);
            return;
        }
        int flags = 0;
        if (found & RunLoop::IoRead) {
            flags |= CURL_CSELECT_IN;
        }
        if (found & RunLoop::IoWrite) {
            flags |= CURL_CSELECT_OUT;
        }
        if (found & RunLoop::IoError) {
            flags |= CURL_CSELECT_ERR;
        }
        socketAction(ready, flags);
    });
}

// Opens a socket as libcurl would (it sets its options itself), marking a
// connection's as one to keep while idle.
curl_socket_t Engine::onOpenSocket(void* context, curlsocktype purpose, curl_sockaddr* address)
{
    auto* engine = static_cast<Engine*>(context);
    const curl_socket_t fd = ::socket(address->family, address->socktype, address->protocol);
    if (fd != CURL_SOCKET_BAD) {
        // A number given again starts afresh: watched anew when libcurl reports it.
        Socket& socket = engine->sockets_[fd];
        socket = Socket{};
        socket.connection = purpose == CURLSOCKTYPE_IPCXN;
    }
    return fd;
}

int Engine::onCloseSocket(void* context, curl_socket_t fd)
{
    auto* engine = static_cast<Engine*>(context);
    if (engine->sockets_.erase(fd) > 0) {
        RunLoop::main().unwatch(fd);
    }
    return ::close(fd);
}

int Engine::onTimer(CURLM*, long timeoutMs, void* context)
{
    auto* engine = static_cast<Engine*>(context);
    RunLoop& loop = RunLoop::main();
    if (engine->timerSet_) {
        loop.cancelDeadline(engine->timer_);
        engine->timerSet_ = false;
    }
    if (timeoutMs < 0) {
        return 0;
    }
    // Not from inside libcurl: the deadline runs on the loop's next turn at the earliest.
    engine->timerAt_ = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    engine->timer_ = loop.addDeadline(engine->timerAt_, [engine] {
        engine->timerSet_ = false;
        engine->socketAction(CURL_SOCKET_TIMEOUT, 0);
    });
    engine->timerSet_ = true;
    return 0;
}

void Engine::socketAction(curl_socket_t fd, int flags)
{
    int running = 0;
    curl_multi_socket_action(multi_, fd, flags, &running);
    collectDone();
}

// The finished transfers, taken from libcurl before any is completed: a
// completion may start, cancel or finish other transfers.
void Engine::collectDone()
{
    std::vector<std::pair<std::shared_ptr<Transfer>, CURLcode>> done;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        auto found = active_.find(transfer);
        if (found != active_.end()) {
            done.emplace_back(found->second, message->data.result);
        }
    }
    for (auto& [transfer, result] : done) {
        auto found = active_.find(transfer.get());
        if (found != active_.end() && found->second == transfer) {
            complete(transfer.get(), result);
        }
    }
}

void Engine::dropCancelled()
{
    std::vector<Transfer*> cancelled;
    for (auto& [raw, transfer] : active_) {
        if (transfer->cancelled()) {
            cancelled.push_back(raw);
        }
    }
    for (Transfer* transfer : cancelled) {
        finish(transfer, Outcome{}, false);
    }
}

// A new multi handle drops every pooled connection; done only while nothing runs.
void Engine::renewLoopMulti()
{
    curl_multi_cleanup(multi_);
    for (const auto& [fd, socket] : sockets_) {
        RunLoop::main().unwatch(fd);
    }
    sockets_.clear();
    if (timerSet_) {
        RunLoop::main().cancelDeadline(timer_);
        timerSet_ = false;
    }
    setUpMulti();
}

}  // namespace platform::net
