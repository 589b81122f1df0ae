// A whole request answered on a worker: its signature and member, its
// route (a served file, a web page, a handler, a demo reply), the checks of
// its pictures and its path's preparation outside every lock, its handler
// under the lock that keeps each request whole, and its summary in the log.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_set>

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

// The sizes of a request's pictures read from their headers
// (UploadedFile::pixelWidth and pixelHeight), and the memory its turn
// reserves: the most that decoding one of them holds, or encoding it again
// where the path's preparation does (its pictures are worked on one at a
// time, and a decoder is gone before its pixels are encoded again). The
// refusal of a picture past its bound, or of pictures past theirs together,
// or nullptr.
const char* measurePictures(std::vector<UploadedFile>& files, bool encodedAgain, uint64_t& memory)
{
    uint64_t pixels = 0;
    memory = 0;
    for (auto& file : files) {
        platform::PictureHeader header;
        if (platform::Image::readHeader(file.bytes(), header)) {
            file.pixelWidth = header.pixelWidth;
            file.pixelHeight = header.pixelHeight;
            // Each side below 2^31: no sum of two parts can overflow.
            const uint64_t picture = uint64_t(file.pixelWidth) * uint64_t(file.pixelHeight);
            pixels += picture;
            if (picture > StandinService::kPicturePixelLimit || pixels > StandinService::kUploadPixelLimit) {
                return StandinService::kUploadPixelsTooMany;
            }
            memory = std::max({memory, header.decodingBytes, encodedAgain ? header.encodingBytes : 0});
        }
    }
    return nullptr;
}

// Decodes each picture whose size its header gave, one at a time: whether it
// decodes to that size (UploadedFile::decodes). On a path whose preparation
// encodes the pictures again (`encodedAgain`), that decoding is their check:
// each is taken as decoding until then, not decoded twice. False when the
// service stopped before every picture was decoded. `checkHook` (the
// tests') runs first, wherever the check runs.
bool decodePictures(std::vector<UploadedFile>& files, bool encodedAgain, const std::function<void()>& checkHook,
                    const std::atomic<bool>& stopping)
{
    if (checkHook) {
        checkHook();
    }
    for (auto& file : files) {
        if (stopping) {
            return false;
        }
        if (encodedAgain) {
            file.decodes = file.pixelWidth > 0;
            continue;
        }
        const auto image = file.pixelWidth > 0 ? platform::Image::fromData(file.bytes()) : nullptr;
        file.decodes = image && image->pixelWidth() == file.pixelWidth && image->pixelHeight() == file.pixelHeight;
    }
    return true;
}

// The answer of a request whose answering threw.
server::Answer failed(const std::string& method, const std::string& path, const char* why)
{
    platform::debugLog(platform::LogLevel::Warning, "standin: %s %s failed: %s", method.c_str(), path.c_str(), why);
    return server::Answer::empty(500);
}

// What `make` answers, or the answer of a failure when it throws.
template <typename Make>
auto orFailure(const std::string& method, const std::string& path, Make&& make) -> decltype(make())
{
    try {
        return make();
    } catch (const std::exception& error) {
        return failed(method, path, error.what());
    } catch (...) {
        return failed(method, path, "an exception");
    }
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

std::string StandinService::Setup::servedFile(const std::string& path, int& file) const
{
    file = -1;
    for (const Mount& mount : mounts) {
        const std::string& prefix = mount.prefix;
        if (path.size() > prefix.size() + 1 && path.compare(0, prefix.size(), prefix) == 0 &&
            path[prefix.size()] == '/') {
            // Opened at once through the folder held (no link followed on
            // the way): a link in the folder is not found, as a missing file is.
            const std::string rest = path.substr(prefix.size() + 1);
            if (safeRelativePath(rest) && (file = mount.opened->open(rest)) >= 0) {
                return mount.folder + "/" + rest;
            }
        }
    }
    return {};
}

const char* StandinService::Setup::readLists(ServiceRequest& request) const
{
    const auto fields = lists.find(request.path);
    if (fields == lists.end()) {
        return nullptr;
    }
    for (const auto& field : fields->second) {
        // Its names in the order sent, each once, none empty; counted as
        // they are read, so a longer list costs no more than the bound.
        const std::string text = request.parameter(field);
        std::vector<std::string>& names = request.lists[field];
        std::unordered_set<std::string_view> seen;
        for (size_t start = 0; start < text.size();) {
            const size_t comma = std::min(text.find(',', start), text.size());
            const std::string_view name(text.data() + start, comma - start);
            start = comma + 1;
            if (name.empty() || !seen.insert(name).second) {
                continue;
            }
            if (names.size() == kListLimit) {
                return kListTooLong;
            }
            names.emplace_back(name);
        }
    }
    return nullptr;
}

void StandinService::Impl::answerWhole(Exchange& exchange)
{
    std::optional<server::Answer> answer =
        orFailure(exchange.request.method, exchange.path, [&] { return answerFirst(exchange); });
    if (answer) {
        finish(exchange, std::move(*answer));
    }
}

std::optional<server::Answer> StandinService::Impl::answerFirst(Exchange& exchange)
{
    const Setup& setup = *exchange.setup;
    const std::string& method = exchange.request.method;
    if (method == "GET" || method == "HEAD") {
        // A served file first, then a web page (asked for like any page: no
        // sign) at its exact path, some of them among the service's own addresses.
        int opened = -1;
        const std::string file = setup.servedFile(exchange.path, opened);
        if (!file.empty()) {
            // Byte ranges made into one body wait for their reader in the
            // answers' memory; one range, or the whole, is read from the file.
            server::Answer answer = server::fileAnswer(opened, file, exchange.range);
            if (!holdAnswer(answer, std::string())) {
                answer = server::busyAnswer(false);
            }
            return answer;
        }
        const auto page = setup.pages.find(exchange.path);
        if (page != setup.pages.end()) {
            server::Answer answer;
            answer.contentType = "text/html; charset=utf-8";
            answer.body = page->second->html();
            server::takeOneRange(answer, exchange.range);
            // Its copy waits for its reader in the answers' memory, as a reply does.
            if (!holdAnswer(answer, std::string())) {
                answer = server::busyAnswer(false);
            }
            return answer;
        }
        if (!exchange.service) {
            return server::Answer::empty(404);
        }
    }
    return answerService(exchange);
}

std::optional<server::Answer> StandinService::Impl::answerService(Exchange& exchange)
{
    const Setup& setup = *exchange.setup;
    ServiceRequest& request = exchange.request;
    // Every request is signed over its fields in their order, an upload's too.
    const std::string sign = request.parameter("sign");
    request.signatureValid =
        !sign.empty() && !request.parameter("ts").empty() && sign == expectedSign(request.parameters);
    if (setup.memberLookup && !exchange.memberKnown) {
        request.member = setup.memberLookup(request.header("token"));
    }
    const Setup::Route& route = setup.routeOf(request.path);
    const auto preparation = route.handler ? setup.preparations.find(request.path) : setup.preparations.end();
    const bool prepared = preparation != setup.preparations.end();
    const char* refused = exchange.refused;
    if (!refused && !request.signatureValid) {
        refused = "签名错误";
    }
    if (!refused && route.forMember && request.member.empty()) {
        refused = kLoginFirst;
    }
    // Its lists read, each within its bound, before any work for it.
    if (!refused && route.handler) {
        refused = setup.readLists(request);
    }
    // Pictures too large are refused from their headers, before any is decoded.
    const bool pictures = route.handler && route.takesUploads && !request.files.empty();
    uint64_t memory = 0;
    if (!refused && pictures) {
        const bool encodedAgain = prepared && preparation->second.pictures == PictureWork::EncodedAgain;
        refused = measurePictures(request.files, encodedAgain, memory);
    }
    if (refused) {
        return replied(exchange, server::refusal(refused));
    }
    // The path's own check of the pictures (a member's quota), before any is decoded.
    const auto check = pictures ? setup.uploadChecks.find(request.path) : setup.uploadChecks.end();
    if (check != setup.uploadChecks.end()) {
        const std::string refusal = check->second(request);
        if (!refusal.empty()) {
            return replied(exchange, server::refusal(refusal.c_str()));
        }
    }
    if (pictures || prepared) {
        // Its turn comes in the round of its share, the request aside
        // meanwhile, holding no worker: a picture's turn in its member's
        // share (a request with no member's in one of its own), once the
        // memory its decoding holds is free; another's in its path's, in
        // the account the request names there (a phone number), or its
        // member's, or else the path's own.
        server::Workers::Job turn;
        turn.run = [this, &exchange] {
            if (takeUp(exchange)) {
                takeTurn(exchange);
            }
        };
        turn.dropped = [this, &exchange] { finish(exchange, replied(exchange, server::refusal(kServiceBusy))); };
        turn.failed = [this, &exchange](const char* why) { fail(exchange, why); };
        turn.bytes = memory;
        turn.share = pictures ? request.member : request.path;
        if (!pictures) {
            const std::string& field = preparation->second.accountField;
            turn.account = field.empty() ? std::string() : request.parameter(field);
            if (turn.account.empty()) {
                turn.account = request.member;
            }
        }
        // Ended at once when its client has gone meanwhile.
        await(exchange, pictures ? pictureTurns : turns, std::move(turn));
        return std::nullopt;
    }
    bool found = true;
    bool changed = false;
    const platform::Json body = reply(setup, request, found, changed);
    return replied(exchange, body, found, changed);
}

void StandinService::Impl::takeTurn(Exchange& exchange)
{
    const Setup& setup = *exchange.setup;
    ServiceRequest& request = exchange.request;
    // An answer before the handler: a failure, or the service stopping.
    std::optional<server::Answer> early = orFailure(request.method, exchange.path, [&] {
        if (setup.preparationHook) {
            setup.preparationHook(request);
        }
        const auto preparation = setup.preparations.find(request.path);
        const bool prepared = preparation != setup.preparations.end();
        const bool encodedAgain = prepared && preparation->second.pictures == PictureWork::EncodedAgain;
        if (setup.routeOf(request.path).takesUploads && !request.files.empty() &&
            !decodePictures(request.files, encodedAgain, setup.pictureCheckHook, stopping)) {
            return std::optional<server::Answer>(replied(exchange, server::refusal(kServiceBusy)));
        }
        // What the path needs before its handler (a password's hash,
        // pictures encoded again), outside every lock too.
        if (prepared) {
            preparation->second.prepare(request);
        }
        return std::optional<server::Answer>();
    });
    if (early) {
        finish(exchange, std::move(*early));
        return;
    }
    // The handler, under the lock, on a worker: the turn goes to the next.
    server::Workers::Job handler;
    handler.run = [this, &exchange] {
        if (!takeUp(exchange)) {
            return;
        }
        server::Answer answer = orFailure(exchange.request.method, exchange.path, [&] {
            bool found = true;
            bool changed = false;
            const platform::Json body = reply(*exchange.setup, exchange.request, found, changed);
            return replied(exchange, body, found, changed);
        });
        finish(exchange, std::move(answer));
    };
    handler.failed = [this, &exchange](const char* why) { fail(exchange, why); };
    await(exchange, workers, std::move(handler));
}

void StandinService::Impl::fail(Exchange& exchange, const char* why)
{
    finish(exchange, failed(exchange.request.method, exchange.path, why));
}

platform::Json StandinService::Impl::reply(const Setup& setup, ServiceRequest& request, bool& found, bool& changed)
{
    found = true;
    changed = false;
    if (setup.routeOf(request.path).handler) {
        return handled(setup, request, changed);
    }
    if (safeRelativePath(request.path)) {
        std::ifstream file(demoFolder + "/" + request.path + ".json");
        if (file) {
            std::stringstream content;
            content << file.rdbuf();
            platform::Json body = platform::parseJson(content.str());
            if (!body.is_discarded()) {
                return body;
            }
            platform::debugLog(platform::LogLevel::Warning, "standin: demo reply for %s is not JSON",
                               request.path.c_str());
        }
    }
    found = false;
    return server::refusal(kNotFound);
}

bool StandinService::Impl::memberStillActs(const Setup& setup, ServiceRequest& request) const
{
    if (!setup.memberLookup || request.member.empty()) {
        return true;
    }
    request.member = setup.memberLookup(request.header("token"));
    return !request.member.empty() || !setup.routeOf(request.path).forMember;
}

platform::Json StandinService::Impl::handled(const Setup& setup, ServiceRequest& request, bool& changed)
{
    const Handler& handler = setup.routeOf(request.path).handler;
    platform::Json body = platform::Json::object();
    const auto& store = setup.store;
    const auto& undo = setup.undo;
    if (!store) {
        if (!memberStillActs(setup, request)) {
            return server::refusal(kLoginFirst);
        }
        handler(request, body);
        return body;
    }
    std::lock_guard whole(requestMutex);
    // Her token is judged again where the handler acts, under the lock a
    // password change or a reset answers under too: a session ended while
    // the request's body came, or while it waited for its turn, acts for
    // nothing.
    if (!memberStillActs(setup, request)) {
        return server::refusal(kLoginFirst);
    }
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
            changed = batch.wrote();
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
        changed = false;
        return server::refusal(kNotKeptMessage);
    }
    return body;
}

server::Answer StandinService::Impl::replied(Exchange& exchange, const platform::Json& body, bool found, bool changed)
{
    ServiceRequest& request = exchange.request;
    if (verbose) {
        platform::debugLog("standin: %s /a2a/%s%s%s", request.method.c_str(), request.path.c_str(),
                           request.signatureValid ? "" : " (bad sign)", exchange.refused ? " (refused)" : "");
    }
    const std::string holder = request.member;
    server::Answer answer = server::Answer::json(body, found ? 200 : 404);
    if (answer.body.size() > kAnswerLimit) {
        platform::debugLog(platform::LogLevel::Warning,
                           "standin: the answer to /a2a/%s (%zu bytes) is refused as too long", request.path.c_str(),
                           answer.body.size());
        answer = server::Answer::json(server::refusal(kAnswerTooLarge));
    }
    log(std::move(request));
    server::takeOneRange(answer, exchange.range);
    // A long answer past its holder's share of the answers' memory is
    // answered busy, unless its request's changes were kept.
    if (!holdAnswer(answer, holder, changed)) {
        answer = server::Answer::json(server::refusal(kServiceBusy));
        holdAnswer(answer, holder, true);
    }
    return answer;
}

bool StandinService::Impl::holdAnswer(server::Answer& answer, const std::string& holder, bool always)
{
    const uint64_t bytes = answer.body.size();
    answer.held = answers->take(holder, bytes, always || bytes <= kAnswerBuffer);
    return answer.held != nullptr;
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
        file.spool.reset();
        server::cutText(file.name, kLoggedText);
        server::cutText(file.filename, kLoggedText);
        server::cutText(file.contentType, kLoggedText);
    }
    request.prepared.reset();
    request.lists.clear();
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
