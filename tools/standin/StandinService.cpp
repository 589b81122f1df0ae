#include "tools/standin/StandinService.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <semaphore>
#include <thread>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "platform/graphics/Image.h"
#include "platform/services/Crypto.h"
#include "tools/standin/AgreementPage.h"

namespace standin {
namespace {

constexpr const char* kSalt = "Lp7Rw2Nx(TK4#Hzd_mVb%9Q";
constexpr const char* kPrefix = "/a2a/";

// Parses "a=1&b=%E4%B8%AD" keeping the order.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    std::stringstream stream(body);
    std::string pair;
    while (std::getline(stream, pair, '&')) {
        if (pair.empty()) {
            continue;
        }
        auto eq = pair.find('=');
        std::string name = pair.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
        fields.emplace_back(httplib::detail::decode_url(name, true), httplib::detail::decode_url(value, true));
    }
    return fields;
}

// Whether a handler's reply answers success ("success" 1 or true).
bool answersSuccess(const platform::Json& reply)
{
    const auto it = reply.is_object() ? reply.find("success") : reply.end();
    if (it == reply.end()) {
        return false;
    }
    return it->is_boolean() ? it->get<bool>() : it->is_number_integer() && it->get<int64_t>() == 1;
}

bool safeRelativePath(const std::string& path)
{
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') {
        return false;
    }
    for (char c : path) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '.')) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ServiceRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return {};
}

std::string ServiceRequest::parameter(const std::string& name) const
{
    std::string found;
    for (const auto& [key, value] : parameters) {
        if (key == name) {
            found = value;
        }
    }
    return found;
}

namespace {

// The server's workers, made as the connections come: a new one only when
// every worker made so far is busy, up to `limit`. Each kept-alive connection
// holds a worker until it closes, so the limit stays above what the client
// keeps open; a run that asks little makes few threads.
class GrowingPool final : public httplib::TaskQueue {
public:
    explicit GrowingPool(size_t limit) : limit_(limit) {}

    ~GrowingPool() override { shutdown(); }

    void enqueue(std::function<void()> work) override
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(work));
        if (jobs_.size() > idle_ && workers_.size() < limit_) {
            workers_.emplace_back([this] { run(); });
        } else {
            available_.notify_one();
        }
    }

    void shutdown() override
    {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            workers.swap(workers_);
        }
        available_.notify_all();
        for (auto& worker : workers) {
            worker.join();
        }
    }

private:
    void run()
    {
        while (true) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                available_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                --idle_;
                if (jobs_.empty()) {
                    return;  // stopping, nothing left
                }
                work = std::move(jobs_.front());
                jobs_.pop_front();
            }
            work();
        }
    }

    const size_t limit_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace

struct StandinService::Impl {
    std::string demoFolder;
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    int port = 0;
    bool verbose = false;
    mutable std::mutex mutex;
    std::deque<ServiceRequest> requests;  // the latest kLoggedRequests
    struct Route {
        Handler handler;
        bool forMember = false;
    };
    std::map<std::string, Route> handlers;
    std::function<std::string(const std::string&)> memberLookup;
    struct Page {
        std::string html;
        std::function<std::string()> make;  // until first asked for
    };
    std::map<std::string, Page> pages;  // web pages by path
    // Requests kept whole: one at a time, each in a transaction of the store.
    std::shared_ptr<platform::JsonRowStore> store;
    std::function<void()> undo;
    std::mutex requestMutex;
    // Work done before a path's handler, outside the lock, a few at once.
    std::map<std::string, Preparation> preparations;
    std::counting_semaphore<kPreparations> preparing{kPreparations};
    std::function<void(const ServiceRequest&)> preparationHook;
    void prepare(ServiceRequest& request);
    // The folders served as files, by the URL prefix they are served at.
    std::vector<std::pair<std::string, std::string>> mounts;

    bool mount(const std::string& urlPrefix, const std::string& folder);
    // The served file a GET of `path` reads, "" for none.
    std::string servedFile(const std::string& path) const;

    void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* content);
    // The reply to a request that passed the checks; `found` false when no
    // handler and no demo reply has its path.
    platform::Json reply(ServiceRequest& request, bool& found);
    // Checks the pictures of a request (UploadedFile::decodes and sizes);
    // the refusal's message, or nullptr.
    const char* checkPictures(std::vector<UploadedFile>& files) const;
    std::function<void()> pictureCheckHook;
    void log(ServiceRequest request);
};

std::string StandinService::expectedSign(const std::vector<std::pair<std::string, std::string>>& parameters)
{
    std::string text;
    std::string ts;
    for (const auto& [name, value] : parameters) {
        if (name == "ts") {
            ts = value;
        } else if (name != "sign") {
            text += value;
        }
    }
    return platform::crypto::hex(platform::crypto::md5(text + ts + kSalt), true);
}

const char* StandinService::Impl::checkPictures(std::vector<UploadedFile>& files) const
{
    if (files.empty()) {
        return nullptr;
    }
    uint64_t pixels = 0;
    for (auto& file : files) {
        if (platform::Image::pixelSizeOf(file.content, file.pixelWidth, file.pixelHeight)) {
            // Each side below 2^31: no sum of two parts can overflow.
            pixels += uint64_t(file.pixelWidth) * uint64_t(file.pixelHeight);
            if (pixels > kUploadPixelLimit) {
                return kUploadPixelsTooMany;
            }
        }
    }
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex);
        hook = pictureCheckHook;
    }
    if (hook) {
        hook();
    }
    for (auto& file : files) {
        const auto image = file.pixelWidth > 0 ? platform::Image::fromData(file.content) : nullptr;
        file.decodes = image && image->pixelWidth() == file.pixelWidth && image->pixelHeight() == file.pixelHeight;
    }
    return nullptr;
}

platform::Json StandinService::Impl::reply(ServiceRequest& request, bool& found)
{
    found = true;
    Route route;
    {
        std::lock_guard lock(mutex);
        auto it = handlers.find(request.path);
        if (it != handlers.end()) {
            route = it->second;
        }
        for (auto prefixed = handlers.begin(); !route.handler && prefixed != handlers.end(); ++prefixed) {
            const std::string& key = prefixed->first;
            if (!key.empty() && key.back() == '*' && request.path.compare(0, key.size() - 1, key, 0, key.size() - 1) == 0) {
                route = prefixed->second;
            }
        }
    }
    if (route.forMember && request.member.empty()) {
        return {{"success", 0}, {"code", 0}, {"message", kLoginFirst}, {"data", nullptr}};
    }
    // Before the lock the handlers answer under: the decoding of one
    // request's pictures holds no other request.
    if (route.handler) {
        if (const char* refused = checkPictures(request.files)) {
            return {{"success", 0}, {"code", 0}, {"message", refused}, {"data", nullptr}};
        }
        prepare(request);
    }
    const Handler& handler = route.handler;
    platform::Json body = platform::Json::object();
    if (handler && store) {
        std::lock_guard whole(requestMutex);
        bool success = false;
        bool kept = false;
        bool wrote = false;
        try {
            platform::JsonRowStore::Batch batch(store);
            handler(request, body);
            // Only a request answered with success keeps what it wrote; the
            // batch of a refusal, not committed, keeps none of it.
            success = answersSuccess(body);
            if (success) {
                kept = batch.commit();
            } else {
                wrote = batch.wrote();
            }
        } catch (...) {
            // The batch ended by the exception kept none of the request's
            // writes; what the handler changed in memory goes too.
            if (undo) {
                undo();
            }
            throw;
        }
        if (!success) {
            // What the refusal changed in memory follows its writes.
            if (wrote && undo) {
                undo();
            }
            return body;
        }
        if (!kept) {
            platform::debugLog(platform::LogLevel::Warning, "standin: what /a2a/%s changed could not be kept; refused",
                               request.path.c_str());
            if (undo) {
                undo();
            }
            return {{"success", 0}, {"code", 0}, {"message", kNotKeptMessage}, {"data", nullptr}};
        }
        return body;
    }
    if (handler) {
        handler(request, body);
        return body;
    }
    if (safeRelativePath(request.path)) {
        std::ifstream file(demoFolder + "/" + request.path + ".json");
        if (file) {
            std::stringstream content;
            content << file.rdbuf();
            body = platform::parseJson(content.str());
            if (!body.is_discarded()) {
                return body;
            }
            platform::debugLog(platform::LogLevel::Warning, "standin: demo reply for %s is not JSON", request.path.c_str());
        }
    }
    found = false;
    return {{"success", 0}, {"code", 0}, {"message", kNotFound}, {"data", nullptr}};
}

void StandinService::Impl::prepare(ServiceRequest& request)
{
    Preparation preparation;
    std::function<void(const ServiceRequest&)> hook;
    {
        std::lock_guard lock(mutex);
        auto it = preparations.find(request.path);
        if (it == preparations.end()) {
            return;
        }
        preparation = it->second;
        hook = preparationHook;
    }
    preparing.acquire();
    struct Turn {
        std::counting_semaphore<kPreparations>& bound;
        ~Turn() { bound.release(); }
    } turn{preparing};
    if (hook) {
        hook(request);
    }
    preparation(request);
}

namespace {

// What a POST carried: its fields in their order on the wire and its file
// parts, each part kept only up to the upload limit.
struct PostedContent {
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<UploadedFile> files;
    const char* refusal = nullptr;  // why the content is not taken, if it is not
};

PostedContent readPost(const httplib::Request& req, const httplib::ContentReader& content)
{
    PostedContent posted;
    if (!req.is_multipart_form_data()) {
        std::string body;
        const bool read = content([&](const char* data, size_t size) {
            if (body.size() + size > StandinService::kFormLimit) {
                posted.refusal = "请求内容过长";
            } else if (!posted.refusal) {
                body.append(data, size);
            }
            return true;  // read to the end, so that the connection stays usable
        });
        if (!read && !posted.refusal) {
            posted.refusal = "请求内容不完整";
        }
        posted.fields = parseForm(body);
        return posted;
    }
    // Which part the bytes belong to: a field (index into fields), a file
    // (index into files), or one passed over.
    enum class Into { Field, File, Nothing } into = Into::Nothing;
    size_t formBytes = 0;
    const bool read = content(
        [&](const httplib::MultipartFormData& part) {
            if (part.filename.empty()) {
                posted.fields.emplace_back(part.name, std::string());
                into = Into::Field;
            } else if (posted.files.size() < StandinService::kUploadParts) {
                posted.files.push_back({part.name, part.filename, part.content_type, {}, 0});
                into = Into::File;
            } else {
                posted.refusal = "上传的图片太多";
                into = Into::Nothing;
            }
            return true;
        },
        [&](const char* data, size_t size) {
            if (into == Into::Field) {
                formBytes += size;
                if (formBytes > StandinService::kFormLimit) {
                    posted.refusal = "请求内容过长";
                } else {
                    posted.fields.back().second.append(data, size);
                }
            } else if (into == Into::File) {
                UploadedFile& file = posted.files.back();
                file.size += size;
                if (file.size > StandinService::kUploadLimit) {
                    // Not kept: what came of it is let go, the rest passed over.
                    posted.refusal = StandinService::kUploadTooLarge;
                    std::string().swap(file.content);
                } else {
                    file.content.append(data, size);
                }
            }
            return true;  // read to the end, so that the connection stays usable
        });
    if (posted.refusal) {
        for (auto& file : posted.files) {
            std::string().swap(file.content);
        }
    } else if (!read) {
        posted.refusal = "请求内容不完整";
    }
    return posted;
}

platform::Json refusal(const char* message)
{
    return {{"success", 0}, {"code", 0}, {"message", message}, {"data", nullptr}};
}

// What a file request's ranges come to against a file of `size` bytes.
enum class RangesAre {
    Taken,           // a few that do not overlap, each within the file: `ranges` holds them resolved
    Whole,           // too many or overlapping: the whole file is answered
    NotSatisfiable,  // one starts past the end, or the file is empty
};

RangesAre resolveRanges(httplib::Ranges& ranges, uint64_t size)
{
    if (ranges.size() > StandinService::kRangeLimit) {
        return RangesAre::Whole;
    }
    httplib::Ranges resolved;
    for (const auto& [first, last] : ranges) {
        int64_t from = first;
        int64_t to = last;
        if (from < 0) {  // "-N": the last N bytes
            if (to <= 0) {
                return RangesAre::NotSatisfiable;
            }
            from = to >= int64_t(size) ? 0 : int64_t(size) - to;
            to = int64_t(size) - 1;
        } else if (to < 0 || to >= int64_t(size)) {
            to = int64_t(size) - 1;
        }
        if (from >= int64_t(size) || from > to) {
            return RangesAre::NotSatisfiable;
        }
        resolved.emplace_back(from, to);
    }
    auto sorted = resolved;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].first <= sorted[i - 1].second) {
            return RangesAre::Whole;
        }
    }
    ranges = std::move(resolved);
    return RangesAre::Taken;
}

}  // namespace

bool StandinService::Impl::mount(const std::string& urlPrefix, const std::string& folder)
{
    if (!server.set_mount_point(urlPrefix, folder)) {
        return false;
    }
    mounts.emplace_back(urlPrefix, folder);
    return true;
}

std::string StandinService::Impl::servedFile(const std::string& path) const
{
    for (const auto& [prefix, folder] : mounts) {
        if (path.size() > prefix.size() + 1 && path.compare(0, prefix.size(), prefix) == 0 &&
            path[prefix.size()] == '/') {
            const std::string rest = path.substr(prefix.size() + 1);
            std::error_code error;
            if (safeRelativePath(rest) && std::filesystem::is_regular_file(folder + "/" + rest, error)) {
                return folder + "/" + rest;
            }
        }
    }
    return {};
}

void StandinService::Impl::handle(const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader* content)
{
    ServiceRequest request;
    request.method = req.method;
    request.path = req.path.substr(std::string(kPrefix).size());
    for (const auto& [name, value] : req.headers) {
        request.headers.emplace_back(name, value);
    }
    const char* refused = nullptr;
    if (req.method == "GET") {
        // Query parameters in their order on the wire.
        auto q = req.target.find('?');
        if (q != std::string::npos) {
            request.parameters = parseForm(req.target.substr(q + 1));
        }
    } else if (content) {
        PostedContent posted = readPost(req, *content);
        request.parameters = std::move(posted.fields);
        request.files = std::move(posted.files);
        refused = posted.refusal;
        if (res.status == 413) {
            // Longer than any upload may be: passed over unread by the server.
            refused = kUploadTooLarge;
            res.status = 200;
        }
    }
    // Every request is signed over its fields in their order, an upload's too.
    const std::string sign = request.parameter("sign");
    request.signatureValid =
        !sign.empty() && !request.parameter("ts").empty() && sign == expectedSign(request.parameters);
    if (memberLookup) {
        request.member = memberLookup(request.header("token"));
    }

    platform::Json body;
    bool found = true;
    if (refused) {
        body = refusal(refused);
    } else if (!request.signatureValid) {
        body = refusal("签名错误");
    } else {
        body = reply(request, found);
    }
    if (verbose) {
        platform::debugLog("standin: %s /a2a/%s%s%s", request.method.c_str(), request.path.c_str(),
                           request.signatureValid ? "" : " (bad sign)", refused ? " (refused)" : "");
    }
    log(std::move(request));
    res.set_content(body.dump(-1, ' ', false, platform::Json::error_handler_t::replace), "application/json");
    if (!found) {
        res.status = 404;
    }
}

void StandinService::Impl::log(ServiceRequest request)
{
    for (auto& file : request.files) {
        std::string().swap(file.content);
    }
    request.prepared.reset();
    std::lock_guard lock(mutex);
    requests.push_back(std::move(request));
    while (requests.size() > kLoggedRequests) {
        requests.pop_front();
    }
}

StandinService::StandinService(std::string demoFolder) : impl_(std::make_unique<Impl>())
{
    impl_->demoFolder = std::move(demoFolder);
    setPage(kAgreementPath, agreementPageHtml());
}

void StandinService::keepRequestsWhole(std::shared_ptr<platform::JsonRowStore> store, std::function<void()> undo)
{
    std::lock_guard lock(impl_->mutex);
    impl_->store = std::move(store);
    impl_->undo = std::move(undo);
}

void StandinService::setPage(const std::string& path, std::string html)
{
    std::lock_guard lock(impl_->mutex);
    impl_->pages[path] = {std::move(html), nullptr};
}

void StandinService::setPage(const std::string& path, std::function<std::string()> make)
{
    std::lock_guard lock(impl_->mutex);
    impl_->pages[path] = {std::string(), std::move(make)};
}

StandinService::~StandinService()
{
    stop();
}

bool StandinService::start(int port)
{
    impl_->server.set_tcp_nodelay(true);
    // A post longer than every part of an upload at its limit is passed over unread.
    impl_->server.set_payload_max_length(kUploadParts * kUploadLimit + 2 * kFormLimit);
    // The server's workers poll a kept-alive connection while it is idle: close
    // it after a second, so an idle client leaves the service asleep.
    impl_->server.set_keep_alive_timeout(1);
    // Each kept-alive connection holds a worker until it closes: with fewer
    // workers than the client keeps connections (at most 6 to one host for
    // each of its two transfer engines, and the downloads' own), a launch's
    // burst of requests would wait a whole keep-alive second for a free
    // worker. Idle workers sleep; each one made is a thread to start and end,
    // so they are made as the connections come.
    impl_->server.new_task_queue = [] { return new GrowingPool(20); };
    // A web page is asked for like any page (no sign) at its exact path, some
    // of them among the service's own addresses.
    impl_->server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(impl_->mutex);
            const auto page = impl_->pages.find(req.path);
            if (page != impl_->pages.end()) {
                if (page->second.make) {
                    page->second.html = page->second.make();
                    page->second.make = nullptr;
                }
                res.set_content(page->second.html, "text/html; charset=utf-8");
                return;
            }
        }
        if (req.path.rfind(kPrefix, 0) == 0) {
            impl_->handle(req, res, nullptr);
        } else {
            res.status = 404;
        }
    });
    // Posts are read as they stream in (readPost), so that a part over the
    // upload limit is refused before it is held whole.
    impl_->server.Post(R"(/a2a/.*)",
                       [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content) {
                           impl_->handle(req, res, &content);
                       });
    // Pictures and files of the demo, served as files (byte ranges included).
    for (const char* folder : {"pictures", "files"}) {
        std::string path = impl_->demoFolder + "/" + folder;
        if (std::filesystem::is_directory(path)) {
            impl_->mount(std::string("/") + folder, path);
        }
    }
    // A file's byte ranges: a few that do not overlap are answered as asked;
    // more, or overlapping ones, get the whole file; one past its end "range
    // not satisfiable". Any other answer (a page, a reply) takes one range at
    // most. (The server answers each range of the list it is left, each
    // built in memory.)
    impl_->server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.ranges.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        // The request is the server's own, not const: its ranges (and its
        // Range header, which makes a file's answer partial) are the ones it answers.
        auto& request = const_cast<httplib::Request&>(req);
        auto& ranges = request.ranges;
        const std::string file = req.method == "GET" || req.method == "HEAD" ? impl_->servedFile(req.path) : "";
        std::error_code error;
        const uint64_t size = file.empty() ? 0 : std::filesystem::file_size(file, error);
        if (file.empty() || error) {
            if (ranges.size() > 1) {
                ranges.clear();
                request.headers.erase("Range");
            }
            return httplib::Server::HandlerResponse::Unhandled;
        }
        switch (resolveRanges(ranges, size)) {
        case RangesAre::Taken:
            break;
        case RangesAre::Whole:
            ranges.clear();
            request.headers.erase("Range");
            break;
        case RangesAre::NotSatisfiable:
            ranges.clear();
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    impl_->port = port > 0 ? (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1)
                           : impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) {
        return false;
    }
    impl_->thread = std::thread([this] {
        impl_->server.listen_after_bind();
        impl_->listenEnded = true;
    });
    // A stop before the server runs would not reach it (and wait for ever):
    // return once it listens, a moment after its thread starts.
    while (!impl_->server.is_running() && !impl_->listenEnded) {
        std::this_thread::yield();
    }
    return true;
}

void StandinService::stop()
{
    if (impl_ && impl_->thread.joinable()) {
        impl_->server.stop();
        impl_->thread.join();
    }
}

int StandinService::port() const
{
    return impl_->port;
}

const std::string& StandinService::demoFolder() const
{
    return impl_->demoFolder;
}

void StandinService::setHandler(const std::string& path, Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[path] = {std::move(handler), false};
}

void StandinService::setMemberHandler(const std::string& path, Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[path] = {std::move(handler), true};
}

void StandinService::setPreparation(const std::string& path, Preparation prepare)
{
    std::lock_guard lock(impl_->mutex);
    impl_->preparations[path] = std::move(prepare);
}

void StandinService::setPreparationHook(std::function<void(const ServiceRequest&)> hook)
{
    std::lock_guard lock(impl_->mutex);
    impl_->preparationHook = std::move(hook);
}

void StandinService::setMemberLookup(std::function<std::string(const std::string& token)> lookup)
{
    std::lock_guard lock(impl_->mutex);
    impl_->memberLookup = std::move(lookup);
}

bool StandinService::serveFolder(const std::string& urlPrefix, const std::string& folder)
{
    return std::filesystem::is_directory(folder) && impl_->mount(urlPrefix, folder);
}

std::vector<ServiceRequest> StandinService::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return {impl_->requests.begin(), impl_->requests.end()};
}

void StandinService::setPictureCheckHook(std::function<void()> hook)
{
    std::lock_guard lock(impl_->mutex);
    impl_->pictureCheckHook = std::move(hook);
}

void StandinService::setVerbose(bool verbose)
{
    impl_->verbose = verbose;
}

}  // namespace standin
