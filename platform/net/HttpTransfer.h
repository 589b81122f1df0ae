#pragma once

// The transfer engine behind HttpClient. Private to platform/net.

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/net/HttpClient.h"

namespace platform {
class Timer;
}

namespace platform::net {

// libcurl sends a request again on its own when a reused connection closes
// before any byte of the reply came (up to five more times, each on the next
// idle pooled connection to that host and then on a new one; libcurl 7.88 has
// no option to switch it off). The request may well have reached the service
// before its connection died, so nothing may go out twice unasked: armed on a
// handle, the guard lets a request go to a connection once, and a second
// attempt ends the transfer before it is sent (CURLE_ABORTED_BY_CALLBACK with
// `stopped` set). The owner decides what follows: a GET goes once more on a
// fresh connection, anything else fails with the network error.
struct SendGuard {
    int sends = 0;
    bool stopped = false;

    // Sets the handle's pre-request callback and starts the count afresh.
    void arm(CURL* easy);
};

// What a finished transfer hands to the main run loop.
struct Outcome {
    bool ok = false;
    HttpError error;
    std::shared_ptr<const Json> json;
    std::string bytes;
    std::string path;
    // A file reply's finished temporary file: the delivery moves it to the
    // destination, or removes it when the transfer was cancelled meanwhile.
    std::string written;
};

class Transfer : public HttpTask, public std::enable_shared_from_this<Transfer> {
public:
    enum class Reply { Json, Bytes, File };

    Transfer();
    ~Transfer() override;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Every transfer made and not yet destroyed (the program's end ends them).
    static std::vector<std::shared_ptr<Transfer>> live();

    // Set by HttpClient before the transfer starts; read-only afterwards.
    Reply reply = Reply::Json;
    HttpClient::Profile profile = HttpClient::Profile::Default;
    double timeout = 60;
    size_t maxReplyBytes = kMaxJsonReplyBytes;  // for capped replies
    std::string url;
    bool post = false;
    HttpFields headerFields;
    std::string formBody;              // POST form body (kept alive for libcurl)
    bool multipart = false;
    bool checkContentType = false;  // Bytes replies of fetchData: the profile's content types only
    HttpFields multipartFields;
    std::vector<HttpFilePart> fileParts;
    std::string destination;

    HttpClient::JsonSuccess jsonSuccess;
    HttpClient::DataSuccess dataSuccess;
    HttpClient::FileSuccess fileSuccess;
    HttpClient::Failure failure;
    HttpClient::Progress progress;     // called on the worker thread

    // HttpTask
    void cancel() override;
    bool isCancelling() const override { return cancelled_.load(); }
    bool isFinished() const override { return delivered_.load(); }

    // Main thread: runs the matching callback once; a cancelled transfer gets only its failure.
    void deliver(const Outcome& outcome);
    // Main thread, at the program's end: the transfer is cancelled and will
    // never answer; its success and failure closures go now, without a call.
    void endUnanswered();

    bool cancelled() const { return cancelled_.load(); }

    // On a manual clock (tests) the request's deadline is a timer of the run
    // loop's clock, armed when the transfer begins: it fires here, on the main
    // thread, when the clock is moved past it, and the engine ends the
    // transfer as timed out.
    void passDeadline();
    bool overdue() const { return overdue_.load(); }

    // The engine that runs it (set when started).
    class Engine* engine = nullptr;

    // The engine's state (its thread's only).
    CURL* easy = nullptr;
    curl_slist* connectTo = nullptr;
    curl_mime* mime = nullptr;
    std::string received;
    FILE* file = nullptr;
    std::string tempPath;
    std::chrono::steady_clock::time_point started;
    bool onManualClock = false;        // the deadline is `deadline`, not libcurl's
    std::shared_ptr<Timer> deadline;   // on a manual clock; invalidated when the transfer ends
    std::string currentUrl;            // the URL after redirects within the origin
    int redirects = 0;
    SendGuard sendGuard;               // one send per attempt
    bool sentAgain = false;            // a GET went once more on a fresh connection
    bool bodyDropped = false;          // a 301/302/303 turned the POST into a GET
    bool tooLarge = false;             // the reply went beyond its cap
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
    char errorBuffer[CURL_ERROR_SIZE] = {};

private:
    struct Answers {
        HttpClient::Failure failure;
        HttpClient::JsonSuccess json;
        HttpClient::DataSuccess data;
        HttpClient::FileSuccess file;
    };
    // The success and failure closures, taken out of the transfer.
    Answers takeAnswers();

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> delivered_{false};
    std::atomic<bool> overdue_{false};
};

// One libcurl multi handle shared by the clients. The worker engine drives its
// handle on its own thread (uploads, downloads to disk) and posts completions
// to the main run loop. The loop engine drives its handle on the main run loop
// through libcurl's socket and timer callbacks and delivers completions in the
// same turn, pooling its easy handles and the fixed lists.
class Engine {
public:
    static Engine& shared();  // the worker
    static Engine& onLoop();

    void start(const std::shared_ptr<Transfer>& transfer);
    // A transfer was cancelled: the worker is woken; the loop engine drops it on the main loop.
    void cancelled(const std::shared_ptr<Transfer>& transfer);
    // A transfer's deadline on a manual clock passed: the engine ends it as timed out.
    void passedDeadline();
    size_t inFlight() const { return inFlight_.load(); }
    // Transfers started on this engine since the process started.
    size_t begun() const { return begun_.load(); }
    // Closes the pooled connections once no transfer runs: the worker waits up
    // to `timeout` seconds; the loop engine drops its running transfers unanswered.
    bool closeIdleConnections(double timeout);

    ~Engine();

private:
    explicit Engine(bool onLoop);
    void run();
    void begin(const std::shared_ptr<Transfer>& transfer);
    void complete(Transfer* transfer, CURLcode result);
    bool followRedirect(Transfer& transfer, long status);
    bool sendOnFreshConnection(Transfer& transfer);
    void setHeaders(Transfer& transfer);
    void setRoute(Transfer& transfer);
    static void setBody(Transfer& transfer);
    bool restart(Transfer& transfer);
    void finish(Transfer* transfer, Outcome outcome, bool post);
    void sweep();
    void endOverdue();
    long pollTimeout();
    void renewMultiIfAsked();
    void setUpMulti();
    void collectDone();

    // The loop engine.
    static int onSocket(CURL* easy, curl_socket_t fd, int what, void* engine, void* socketData);
    static curl_socket_t onOpenSocket(void* engine, curlsocktype purpose, curl_sockaddr* address);
    static int onCloseSocket(void* engine, curl_socket_t fd);
    void watchSocket(curl_socket_t fd, int what);
    void forgetSocket(curl_socket_t fd);
    static int onTimer(CURLM* multi, long timeoutMs, void* engine);
    void socketAction(curl_socket_t fd, int flags);
    void dropCancelled();
    void renewLoopMulti();
    CURL* takeEasy();
    curl_slist* sharedConnectTo();

    const bool onLoop_;
    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> incoming_;
    bool stopping_ = false;
    uint64_t closeRequests_ = 0;   // asked for by closeIdleConnections
    uint64_t closesDone_ = 0;
    std::condition_variable closed_;
    std::unordered_map<Transfer*, std::shared_ptr<Transfer>> active_;  // the engine's thread only
    std::atomic<size_t> inFlight_{0};
    std::atomic<size_t> begun_{0};

    // The descriptors in the loop's set and libcurl's interest in each: a
    // connection libcurl keeps for the next request stays in the set, idle,
    // until it reports something or libcurl closes it. Only the connections
    // opened through onOpenSocket are kept so: libcurl closes its other
    // descriptors (the resolver's socket pair) without the close callback.
    struct Socket {
        int what = 0;
        bool idle = false;
        bool connection = false;
    };
    std::unordered_map<curl_socket_t, Socket> sockets_;
    uint64_t timer_ = 0;                              // the run loop deadline of libcurl's timer
    std::chrono::steady_clock::time_point timerAt_;
    bool timerSet_ = false;
    int beginning_ = 0;
    std::vector<CURL*> pool_;
    curl_slist* connectTo_ = nullptr;
    uint64_t connectToVersion_ = 0;
    // Header lists by their lines, and lists replaced while transfers may use
    // them (freed once none runs); the engine's thread only.
    static constexpr size_t kKeptHeaderLists = 32;
    std::unordered_map<std::string, curl_slist*> headerLists_;
    std::vector<curl_slist*> retiredLists_;
};

// How a reply that arrived in full is judged: its status, its content type
// against the profile, its JSON. A file download is judged by its status only
// (the caller moves the file into place). A reply over `maxReplyBytes` is too large.
Outcome judgeReply(Transfer::Reply reply, HttpClient::Profile profile, bool checkContentType, long status,
                   const char* contentType, std::string body, size_t maxReplyBytes = kMaxJsonReplyBytes);

// The connection redirections as libcurl's CONNECT_TO entries ("host:port:addr:port").
std::vector<std::string> connectToEntries();
// Moves on every change of the redirections.
uint64_t connectToVersion();

}  // namespace platform::net
