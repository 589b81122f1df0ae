#pragma once

// The stand-in service's server as its pieces share it: what it keeps (the
// routes, the pages, the request log), the library's daemon polled on one
// thread, and each connection with the request read from it. The pieces:
// RequestReading.cpp reads a request's head and body as they come,
// Routing.cpp answers a whole request on a worker (its checks, its route,
// its preparation, its handler), Daemon.cpp runs the library (the thread,
// the connections' deadlines, a request set aside and taken up again).

#include <microhttpd.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tools/standin/StandinService.h"
#include "tools/standin/server/Answer.h"
#include "tools/standin/server/MultipartReader.h"
#include "tools/standin/server/Workers.h"

namespace standin {
namespace server {

using Clock = std::chrono::steady_clock;

// The paths of the service's requests start with it.
inline constexpr const char* kServicePrefix = "/a2a/";

}  // namespace server

// A web page the service serves, made when first asked for (once, under no
// lock of the service) when it is given by its maker.
class StandinService::Page {
public:
    explicit Page(std::string html) : html_(std::move(html)) {}
    explicit Page(std::function<std::string()> make) : make_(std::move(make)) {}
    const std::string& html();

private:
    std::once_flag made_;
    std::function<std::string()> make_;
    std::string html_;
};

// What the setters set: the routes, pages and folders, the member lookup,
// the store requests are kept whole in, the tests' hooks. A request reads
// the setup as it was when its head came, from its start to its answer; a
// setter (before or after start()) makes the next setup, so a request under
// way never sees half a change.
struct StandinService::Setup {
    struct Route {
        Handler handler;
        bool forMember = false;
        bool takesUploads = false;
    };
    std::map<std::string, Route> handlers;
    std::function<std::string(const std::string&)> memberLookup;
    std::map<std::string, std::shared_ptr<Page>> pages;  // web pages by path
    // Requests kept whole: one at a time, each in a transaction of the store.
    std::shared_ptr<platform::JsonRowStore> store;
    std::function<void()> undo;
    // Work done before a path's handler, outside the lock, a few at once.
    std::map<std::string, Preparation> preparations;
    std::function<void(const ServiceRequest&)> preparationHook;
    std::function<void()> pictureCheckHook;
    // The folders served as files, by the URL prefix they are served at.
    std::vector<std::pair<std::string, std::string>> mounts;

    // The route of a service path (one without a handler for none).
    const Route& routeOf(const std::string& path) const;
    // The served file a GET of `path` reads, "" for none.
    std::string servedFile(const std::string& path) const;
};

struct StandinService::Impl {
    std::string demoFolder;
    std::atomic<bool> verbose{false};

    // The setup requests read (a snapshot each), replaced whole by a setter.
    std::shared_ptr<const Setup> currentSetup() const;
    void changeSetup(const std::function<void(Setup&)>& change);
    mutable std::mutex setupMutex;
    std::shared_ptr<Setup> setup = std::make_shared<Setup>();

    mutable std::mutex logMutex;
    std::deque<ServiceRequest> requests;  // summaries of the latest kLoggedRequests
    size_t loggedBytes = 0;               // what they hold

    std::mutex requestMutex;  // the lock the handlers answer under
    std::counting_semaphore<kPreparations> preparing{kPreparations};
    void prepare(const Setup& setup, ServiceRequest& request);

    // The server: libmicrohttpd polled on `thread`, with the whole requests
    // answered on `workers`. The library runs under `serving`, on the
    // thread or on a worker that has just answered a request (it sends the
    // answer at once, instead of waking the thread to send it); every
    // callback of the library runs under it too.
    struct Exchange;
    struct Connection;
    MHD_Daemon* daemon = nullptr;
    std::thread thread;
    int poll = -1;  // the thread's epoll: the library's own, and `wake`
    std::atomic<int> wake{-1};  // an eventfd that wakes the thread
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> deadlineMs{std::chrono::milliseconds(kRequestDeadline).count()};
    server::Workers workers{kWorkers};
    int port = 0;
    std::mutex serving;
    // Under `serving`:
    std::unordered_set<Connection*> connections;
    size_t suspended = 0;  // requests waiting aside for a worker's answer
    server::Clock::time_point threadWakes =
        server::Clock::time_point::max();  // when the waiting thread wakes by itself

    // The reply to a request that passed the checks; `found` false when no
    // handler and no demo reply has its path.
    platform::Json reply(const Setup& setup, ServiceRequest& request, bool& found);
    // Checks the pictures of a request (UploadedFile::decodes and sizes);
    // the refusal's message, or nullptr.
    const char* checkPictures(const Setup& setup, std::vector<UploadedFile>& files) const;
    void log(ServiceRequest request);

    // On a worker: what a whole request is answered with.
    server::Answer answer(Exchange& exchange);
    server::Answer answerService(Exchange& exchange);

    // The server's thread and the library's callbacks.
    void run();
    int serve();
    int sweep();
    void wakeUp() const;
    static Connection* connectionOf(MHD_Connection* connection);
    // Starts the library's daemon on `address` (not yet polled); false when it cannot.
    bool startDaemon(const sockaddr_in& address);
    // Polls the daemon's connections and the wake-up on the server's own epoll.
    bool pollDaemon();
    MHD_Result onRequest(MHD_Connection* connection, const char* url, const char* method, const char* data,
                         size_t* size, void** context);
    MHD_Result onHead(Connection& connection, Exchange& exchange, const char* url, const char* method);
    void onBody(Exchange& exchange, const char* data, size_t size);
    MHD_Result onBodyEnd(Exchange& exchange);
    MHD_Result queue(Exchange& exchange, server::Answer answer);
    void suspend(Exchange& exchange, std::function<void(Exchange&)> work);
};

// A request read from a connection and answered.
struct StandinService::Impl::Exchange {
    Connection* connection = nullptr;
    std::shared_ptr<const Setup> setup;  // as it was when the head came
    ServiceRequest request;
    std::string path;      // the URL's path, decoded
    bool service = false;  // below "/a2a/"
    std::string range;     // its Range header
    enum class Body { Form, Multipart, PassedOver } body = Body::PassedOver;
    std::string form;  // a form's body so far
    std::unique_ptr<server::MultipartReader> multipart;
    enum class Into { Field, File, Nothing } into = Into::Nothing;  // what a multipart part's bytes go to
    size_t formBytes = 0;
    uint64_t bodyBytes = 0;
    const char* refused = nullptr;  // why the content is not taken, if it is not
    bool memberKnown = false;       // request.member was looked up already
    bool uploadsTaken = false;      // its file parts are read
    // Reading the body, or aside: at the gate, past it (the library calls
    // again as it did when the head came), answered by a worker; then its
    // answer queued.
    enum class Stage { Body, Gate, Gated, Work, Answer, Queued } stage = Stage::Body;
    bool suspended = false;
    server::Answer answer;
};

// A connection of the server: what it sends now, and since when.
struct StandinService::Impl::Connection {
    MHD_Connection* connection = nullptr;
    int socket = -1;
    // Since when a request's head and body have been awaited: the start of
    // the connection, the first line of its request, or its last answer.
    server::Clock::time_point since = server::Clock::now();
    bool awaited = true;
    std::string target;  // the raw target (path and query) of its request
    std::unique_ptr<Exchange> exchange;
};

}  // namespace standin
