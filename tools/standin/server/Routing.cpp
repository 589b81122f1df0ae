// A whole request answered on a worker: its signature and member, its
// route (a served file, a web page, a handler, a demo reply), the checks of
// its pictures and its path's preparation outside every lock, its handler
// under the lock that keeps each request whole, and its summary in the log.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "platform/graphics/Image.h"
#include "platform/services/Crypto.h"
#include "tools/standin/server/FileAnswers.h"
#include "tools/standin/server/RequestFields.h"
#include "tools/standin/server/ServiceImpl.h"

namespace standin {

namespace {

constexpr const char* kSalt = "Lp7Rw2Nx(TK4#Hzd_mVb%9Q";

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

// The bytes a summary in the request log holds.
size_t summaryBytes(const ServiceRequest& request)
{
    size_t bytes = sizeof(ServiceRequest) + request.method.size() + request.path.size() + request.member.size();
    for (const auto* list : {&request.parameters, &request.headers}) {
        for (const auto& [name, value] : *list) {
            bytes += sizeof(std::pair<std::string, std::string>) + name.size() + value.size();
        }
    }
    for (const auto& file : request.files) {
        bytes += sizeof(UploadedFile) + file.name.size() + file.filename.size() + file.contentType.size();
    }
    return bytes;
}

}  // namespace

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

const char* StandinService::Impl::checkPictures(const Setup& setup, std::vector<UploadedFile>& files) const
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
    if (setup.pictureCheckHook) {
        setup.pictureCheckHook();
    }
    for (auto& file : files) {
        const auto image = file.pixelWidth > 0 ? platform::Image::fromData(file.content) : nullptr;
        file.decodes = image && image->pixelWidth() == file.pixelWidth && image->pixelHeight() == file.pixelHeight;
    }
    return nullptr;
}

const StandinService::Setup::Route& StandinService::Setup::routeOf(const std::string& path) const
{
    static const Route none;
    auto it = handlers.find(path);
    if (it != handlers.end()) {
        return it->second;
    }
    for (const auto& [key, route] : handlers) {
        if (!key.empty() && key.back() == '*' && path.compare(0, key.size() - 1, key, 0, key.size() - 1) == 0) {
            return route;
        }
    }
    return none;
}

std::string StandinService::Setup::servedFile(const std::string& path) const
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

platform::Json StandinService::Impl::reply(const Setup& setup, ServiceRequest& request, bool& found)
{
    found = true;
    const Setup::Route& route = setup.routeOf(request.path);
    if (route.forMember && request.member.empty()) {
        return {{"success", 0}, {"code", 0}, {"message", kLoginFirst}, {"data", nullptr}};
    }
    // Before the lock the handlers answer under: the decoding of one
    // request's pictures holds no other request.
    if (route.handler && route.takesUploads) {
        if (const char* refused = checkPictures(setup, request.files)) {
            return {{"success", 0}, {"code", 0}, {"message", refused}, {"data", nullptr}};
        }
    }
    // What the path needs before its handler (a password's hash, pictures
    // encoded again), outside every lock too.
    if (route.handler) {
        prepare(setup, request);
    }
    const Handler& handler = route.handler;
    platform::Json body = platform::Json::object();
    const auto& store = setup.store;
    const auto& undo = setup.undo;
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
            platform::debugLog(platform::LogLevel::Warning, "standin: demo reply for %s is not JSON",
                               request.path.c_str());
        }
    }
    found = false;
    return {{"success", 0}, {"code", 0}, {"message", kNotFound}, {"data", nullptr}};
}

void StandinService::Impl::prepare(const Setup& setup, ServiceRequest& request)
{
    const auto it = setup.preparations.find(request.path);
    if (it == setup.preparations.end()) {
        return;
    }
    preparing.acquire();
    struct Turn {
        std::counting_semaphore<kPreparations>& bound;
        ~Turn() { bound.release(); }
    } turn{preparing};
    if (setup.preparationHook) {
        setup.preparationHook(request);
    }
    it->second(request);
}

server::Answer StandinService::Impl::answer(Exchange& exchange)
{
    const Setup& setup = *exchange.setup;
    const std::string& method = exchange.request.method;
    if (method == "GET" || method == "HEAD") {
        // A served file first, then a web page (asked for like any page: no
        // sign) at its exact path, some of them among the service's own addresses.
        const std::string file = setup.servedFile(exchange.path);
        if (!file.empty()) {
            return server::fileAnswer(file, exchange.range);
        }
        const auto page = setup.pages.find(exchange.path);
        if (page != setup.pages.end()) {
            server::Answer answer;
            answer.contentType = "text/html; charset=utf-8";
            answer.body = page->second->html();
            server::takeOneRange(answer, exchange.range);
            return answer;
        }
        if (!exchange.service) {
            return server::Answer::empty(404);
        }
    }
    server::Answer answer = answerService(exchange);
    server::takeOneRange(answer, exchange.range);
    return answer;
}

server::Answer StandinService::Impl::answerService(Exchange& exchange)
{
    ServiceRequest& request = exchange.request;
    const char* refused = exchange.refused;
    // Every request is signed over its fields in their order, an upload's too.
    const std::string sign = request.parameter("sign");
    request.signatureValid =
        !sign.empty() && !request.parameter("ts").empty() && sign == expectedSign(request.parameters);
    const Setup& setup = *exchange.setup;
    if (setup.memberLookup && !exchange.memberKnown) {
        request.member = setup.memberLookup(request.header("token"));
    }

    platform::Json body;
    bool found = true;
    if (refused) {
        body = server::refusal(refused);
    } else if (!request.signatureValid) {
        body = server::refusal("签名错误");
    } else {
        body = reply(setup, request, found);
    }
    if (verbose) {
        platform::debugLog("standin: %s /a2a/%s%s%s", request.method.c_str(), request.path.c_str(),
                           request.signatureValid ? "" : " (bad sign)", refused ? " (refused)" : "");
    }
    log(std::move(request));
    return server::Answer::json(body, found ? 200 : 404);
}

void StandinService::Impl::log(ServiceRequest request)
{
    // A summary: what a request can carry is far more than a log may keep.
    if (request.parameters.size() > kLoggedParameters) {
        request.parameters.resize(kLoggedParameters);
    }
    if (request.headers.size() > kLoggedHeaders) {
        request.headers.resize(kLoggedHeaders);
    }
    for (auto* list : {&request.parameters, &request.headers}) {
        list->shrink_to_fit();
        for (auto& [name, value] : *list) {
            server::cutText(name, kLoggedText);
            server::cutText(value, kLoggedText);
        }
    }
    for (auto& file : request.files) {
        std::string().swap(file.content);
        server::cutText(file.name, kLoggedText);
        server::cutText(file.filename, kLoggedText);
        server::cutText(file.contentType, kLoggedText);
    }
    request.prepared.reset();
    server::cutText(request.path, kLoggedText);
    const size_t bytes = summaryBytes(request);
    std::lock_guard lock(logMutex);
    requests.push_back(std::move(request));
    loggedBytes += bytes;
    while (requests.size() > kLoggedRequests || (loggedBytes > kLoggedBytes && requests.size() > 1)) {
        loggedBytes -= summaryBytes(requests.front());
        requests.pop_front();
    }
}

}  // namespace standin
