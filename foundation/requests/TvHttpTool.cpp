/*
 * Signs and sends the service's requests, bounds the lists in their replies and keeps the running
 * downloads. Parameters become text fields in order; their texts, then the timestamp and a salt,
 * are joined and digested into the upper-case MD5 "sign". send adds headers by kind, fetches or
 * posts to requestURL(path) and passes each reply through TvReply::withListsCut before the caller
 * sees it. makeNewParameter and makeSignDic compute the same sign but return it as JSON. Downloads
 * are kept in a process-wide list under a mutex and removed when they finish or fail.
 */
#include "foundation/requests/TvHttpTool.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <tuple>
#include <utility>

#include "foundation/requests/MyMD5.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ModelMapper.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/net/ReachabilityMonitor.h"

namespace {

// Appended to every sign input.
constexpr std::string_view kSignSalt = "Lp7Rw2Nx(TK4#Hzd_mVb%9Q";

// Get sends the token only, Post the token and communityId, Login only the "PMR" identification,
// None no headers.
enum class HeaderKind { Get, Post, Login, None };

// For now = 12.7 the timestamp is 13; fields and JSON built from the same now carry the same ts.
long long timestampFor(platform::TimeInterval now)
{
    // Seconds since 1970 plus one, truncated toward zero.
    return static_cast<long long>(now + 1.0);
}

// The text a signature digests, emptied for each call; its buffer stays with
// the thread, so signing allocates only what it hands back.
std::string& reusedSignText()
{
    // Each signing call takes this text once and finishSign consumes it before returning, so a
    // nested signing on the same thread would clear it.
    thread_local std::string text;
    text.clear();
    return text;
}

// Writes a whole number into `out` in plain decimal, as std::to_string writes it.
template <typename Integer>
void assignDecimal(std::string& out, Integer number)
{
    char digits[24];
    // 24 characters hold any 64-bit value (at most 20 with the sign), so to_chars cannot run out
    // of room here.
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    out.assign(digits, written.ptr);
}

// Writes the text a parameter value takes in the sign and on the wire into
// `out`, replacing what it held: texts and whole numbers straight from the
// value, the rarer kinds through their general formatting.
void assignParameterText(std::string& out, const platform::Json& value)
{
    using Type = platform::Json::value_t;
    switch (value.type()) {
    case Type::string:
        out = *value.get_ptr<const platform::Json::string_t*>();
        return;
    case Type::boolean:
        // Booleans go as "1" and "0", not as true and false.
        out = *value.get_ptr<const platform::Json::boolean_t*>() ? "1" : "0";
        return;
    case Type::number_integer:
        assignDecimal(out, *value.get_ptr<const platform::Json::number_integer_t*>());
        return;
    case Type::number_unsigned:
        assignDecimal(out, *value.get_ptr<const platform::Json::number_unsigned_t*>());
        return;
    case Type::number_float:
        out = platform::mapping::numberText(value);
        return;
    case Type::null:
        // null keeps its field with an empty value and adds nothing to the sign text.
        out.clear();
        return;
    default:
        // Arrays and objects go as compact JSON with invalid UTF-8 replaced, e.g. [1,2] sends
        // "[1,2]".
        out = value.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
        return;
    }
}

// Whether `name` is the literal `literal` (compared with a length known at compile time).
template <size_t N>
bool isName(const std::string& name, const char (&literal)[N])
{
    // N counts the literal's terminating NUL, hence N - 1: "ts" has N = 3.
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

// Adds ts and sign to a signed set (after the parameters, or in the place of
// parameters of those names, as the dictionary form sends them).
void finishSign(platform::HttpFields& fields, std::string& signText, long long ts)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, ts);
    const std::string_view tsText(digits, static_cast<size_t>(written.ptr - digits));
    // The sign text is every value in field order, then ts, then the salt: {a:"x", b:5} at ts 101
    // digests "x5101" followed by the salt.
    signText += tsText;
    signText += kSignSalt;
    // A parameter of the signature's own names keeps its place and takes its value.
    std::string* tsValue = nullptr;
    std::string* signValue = nullptr;
    // A caller's own "ts" or "sign" value is already in the sign text, e.g. ts 5 adds "5" before
    // being overwritten with the real timestamp.
    for (auto& [name, value] : fields) {
        if (!tsValue && isName(name, "ts")) {
            tsValue = &value;
        } else if (!signValue && isName(name, "sign")) {
            signValue = &value;
        }
    }
    // Digested before those values are replaced, so the caller's values stay signed.
    std::string sign = MyMD5::md5(signText);
    if (tsValue) {
        tsValue->assign(tsText);
    }
    if (signValue) {
        *signValue = std::move(sign);
    }
    // Appended only when absent, so without caller fields of these names ts comes last but one and
    // sign last.
    if (!tsValue) {
        fields.emplace_back("ts", tsText);
    }
    if (!signValue) {
        fields.emplace_back("sign", std::move(sign));
    }
}

// The dictionary a signing call returns: the values as given, then ts and sign.
platform::Json withSign(platform::Json signedSet, const platform::HttpFields& fields, long long ts)
{
    // ts goes in as a number while the fields carry it as text; a caller's "ts" entry is
    // overwritten.
    signedSet["ts"] = ts;
    // Only sign is read back from the fields; other values stay as given, so true stays a boolean
    // though it was signed as "1".
    for (const auto& [name, value] : fields) {
        if (name == "sign") {
            signedSet["sign"] = value;
        }
    }
    return signedSet;
}

// The token headers of the stored user record, or the client identification.
void setHeaders(platform::HttpClient& client, HeaderKind kind)
{
    if (kind == HeaderKind::None) {
        return;
    }
    // Login-type requests carry no token, only the identification.
    if (kind == HeaderKind::Login) {
        client.headerFields.emplace_back("PMR", TvHttpTool::clientIdentification());
        return;
    }
    // The bool asks for communityId, so only Post adds it; Get sends the token alone.
    for (auto& field : TvHttpTool::tokenHeaderFields(kind == HeaderKind::Post)) {
        client.headerFields.push_back(std::move(field));
    }
}

enum class Method { Get, Post };

platform::HttpTaskPtr send(std::unique_ptr<platform::HttpClient> client, Method method, const std::string& path,
                           platform::HttpFields signedFields, HeaderKind headers, TvHttpTool::Success success,
                           TvHttpTool::Failure failure)
{
    setHeaders(*client, headers);
    // Every reply comes through here before its lists become records: each
    // list is bounded, whether the request asked for a page or not.
    auto onSuccess = [success = std::move(success), path](const platform::Json& reply) {
        // Without a success callback the reply is dropped before any list is checked.
        if (!success) {
            return;
        }
        size_t longest = 0;
        // withListsCut yields a value only when some list exceeded kMaxListRecords, reporting the
        // longest length; a 1500-record list is logged and reaches success as its first 1000.
        if (auto cut = TvReply::withListsCut(reply, TvHttpTool::kMaxListRecords, &longest)) {
            platform::debugLog(platform::LogLevel::Warning,
                               "reply of \"%s\": a list of %zu records cut to its first %zu", path.c_str(), longest,
                               TvHttpTool::kMaxListRecords);
            success(*cut);
            return;
        }
        success(reply);
    };
    // An empty failure callback is tolerated; the error is then dropped.
    auto onFailure = [failure = std::move(failure)](const platform::HttpError& error) {
        if (failure) {
            failure(error);
        }
    };
    std::string url = TvHttpTool::requestURL(path);
    // GET goes through fetchJson, the rest through postForm, both with the same signed fields.
    if (method == Method::Get) {
        return client->fetchJson(url, signedFields, std::move(onSuccess), std::move(onFailure));
    }
    return client->postForm(url, signedFields, std::move(onSuccess), std::move(onFailure));
}

// The running downloads; tasks is read and changed only while mutex is held.
struct DownloadTasks {
    std::mutex mutex;
    std::vector<platform::HttpTaskPtr> tasks;
};

DownloadTasks& downloadTasks()
{
    // Never freed: what goes at exit may still reach it.
    static auto* d = new DownloadTasks;
    return *d;
}

}  // namespace

std::string TvHttpTool::requestURL(const std::string& path)
{
    return std::string("http://") + kServiceHost + ":" + kServicePort + "/a2a/" + path;
}

std::string TvHttpTool::parameterText(const platform::Json& value)
{
    std::string text;
    assignParameterText(text, value);
    return text;
}

platform::Json TvHttpTool::makeNewParameter(const platform::Json& parameters)
{
    // Reads the time from the main run loop's clock.
    return makeNewParameter(parameters, platform::RunLoop::main().now());
}

platform::Json TvHttpTool::makeNewParameter(const platform::Json& parameters, platform::TimeInterval now)
{
    // A non-object input signs as empty, so the result holds only ts and sign.
    platform::Json signedSet = parameters.is_object() ? parameters : platform::Json::object();
    return withSign(std::move(signedSet), signedParameterFields(parameters, now), timestampFor(now));
}

platform::Json TvHttpTool::makeSignDic(const platform::Json& parameters)
{
    return makeSignDic(parameters, platform::RunLoop::main().now());
}

platform::Json TvHttpTool::makeSignDic(const platform::Json& parameters, platform::TimeInterval now)
{
    platform::Json signedSet = platform::Json::object();
    // Each non-empty object element adds its first key; a repeated name is assigned again, so its
    // last value wins, as in the fields.
    if (parameters.is_array()) {
        for (const auto& element : parameters) {
            if (element.is_object() && !element.empty()) {
                signedSet[element.begin().key()] = element.begin().value();
            }
        }
    }
    return withSign(std::move(signedSet), signedListFields(parameters, now), timestampFor(now));
}

platform::HttpFields TvHttpTool::signedParameterFields(const platform::Json& parameters, platform::TimeInterval now)
{
    platform::HttpFields fields;
    std::string& signText = reusedSignText();
    if (parameters.is_object()) {
        // The entries in their order, read straight from the object's storage.
        const auto& entries = parameters.get_ref<const platform::Json::object_t&>();
        // The two extra slots leave room for ts and sign, so finishSign's appends do not
        // reallocate.
        fields.reserve(entries.size() + 2);
        for (const auto& [name, value] : entries) {
            // The value is written straight into its new field and that same text joins the sign:
            // {a:"x", b:true} signs "x1" before the ts.
            std::string& text =
                fields.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple())
                    .second;
            assignParameterText(text, value);
            signText += text;
        }
    }
    finishSign(fields, signText, timestampFor(now));
    return fields;
}

platform::HttpFields TvHttpTool::signedListFields(const platform::Json& parameters, platform::TimeInterval now)
{
    platform::HttpFields fields;
    std::string& signText = reusedSignText();
    if (parameters.is_array()) {
        const auto& elements = parameters.get_ref<const platform::Json::array_t&>();
        fields.reserve(elements.size() + 2);
        for (const auto& element : elements) {
            // Non-objects and empty objects neither send a field nor enter the sign text.
            if (!element.is_object() || element.empty()) {
                continue;
            }
            const auto& entry = element.get_ref<const platform::Json::object_t&>().front();
            const std::string& name = entry.first;
            const platform::Json& value = entry.second;
            // A name given twice keeps its first place and sends its last value (both are signed).
            auto same =
                std::find_if(fields.begin(), fields.end(), [&name](const auto& field) { return field.first == name; });
            std::string& text =
                same != fields.end()
                    ? same->second
                    : fields.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple())
                          .second;
            assignParameterText(text, value);
            signText += text;
        }
    }
    finishSign(fields, signText, timestampFor(now));
    return fields;
}

std::unique_ptr<platform::HttpClient> TvHttpTool::getTunedManager()
{
    // A tuned-profile client with a timeoutInterval of 10.
    auto client = std::make_unique<platform::HttpClient>(platform::HttpClient::Profile::Tuned);
    client->timeoutInterval = 10;
    return client;
}

platform::HttpFields TvHttpTool::tokenHeaderFields(bool withCommunityId)
{
    platform::HttpFields fields;
    platform::Json user = TvuserInfoTool::GetUserInfo();
    // Without a stored record no header goes at all, not even communityId.
    if (!user.is_object() || user.empty()) {
        return fields;
    }
    auto token = user.find("message");
    // A missing or null "message" omits the token but keeps communityId; a non-text message goes
    // as its parameterText, e.g. 42 as "42".
    if (token != user.end() && !token->is_null()) {
        fields.emplace_back("token", parameterText(*token));
    }
    if (withCommunityId) {
        fields.emplace_back("communityId", "1");
    }
    return fields;
}

std::string TvHttpTool::clientIdentification()
{
    // A device without an id yet sends what the platform's formatting prints for nothing.
    std::string deviceId = TvuserInfoTool::GetArc4randomStr().value_or("(null)");
    std::string version = platform::BundleInfo::value("CFBundleShortVersionString");
    // Four parts joined by "#": device id, device string, and the short version twice.
    return deviceId + "#" + TvuserInfoTool::deviceString() + "#" + version + "#" + version;
}

void TvHttpTool::requestGETWithURL(const std::string& path, const platform::Json& parameters, Success success,
                                   Failure failure)
{
    // Each call builds a fresh default client and drops the task send returns, so the caller
    // cannot cancel it.
    send(std::make_unique<platform::HttpClient>(), Method::Get, path, signedParameterFields(parameters, platform::RunLoop::main().now()), HeaderKind::Get,
         std::move(success), std::move(failure));
}

void TvHttpTool::requestPOSTWithURL(const std::string& path, const platform::Json& parameters, Success success,
                                    Failure failure)
{
    send(std::make_unique<platform::HttpClient>(), Method::Post, path, signedParameterFields(parameters, platform::RunLoop::main().now()),
         HeaderKind::Post, std::move(success), std::move(failure));
}

void TvHttpTool::requestNSArrayGETWithURL(const std::string& path, const platform::Json& parameters,
                                          Success success, Failure failure)
{
    send(std::make_unique<platform::HttpClient>(), Method::Get, path, signedListFields(parameters, platform::RunLoop::main().now()), HeaderKind::Get,
         std::move(success), std::move(failure));
}

void TvHttpTool::requestNSArrayPOSTWithURL(const std::string& path, const platform::Json& parameters,
                                           Success success, Failure failure)
{
    send(std::make_unique<platform::HttpClient>(), Method::Post, path, signedListFields(parameters, platform::RunLoop::main().now()), HeaderKind::Post,
         std::move(success), std::move(failure));
}

void TvHttpTool::requestLoginPOSTWithURL(const std::string& path, const platform::Json& parameters,
                                         Success success, Failure failure)
{
    send(std::make_unique<platform::HttpClient>(), Method::Post, path, signedParameterFields(parameters, platform::RunLoop::main().now()),
         HeaderKind::Login, std::move(success), std::move(failure));
}

platform::HttpTaskPtr TvHttpTool::searchKeyWordWithUrlStr(const std::string& path, const platform::Json& parameters,
                                                          Success success, Failure failure)
{
    // Filled only after send returns, since the task does not exist while its callback is built.
    auto running = std::make_shared<std::weak_ptr<platform::HttpTask>>();
    auto onSuccess = [running, success = std::move(success)](const platform::Json& reply) {
        auto task = running->lock();
        // An expired or still-empty slot lets success run; only a live task that is cancelling
        // stops it.
        if (task && task->isCancelling()) {
            return;
        }
        if (success) {
            success(reply);
        }
    };
    auto task = send(getTunedManager(), Method::Post, path, signedListFields(parameters, platform::RunLoop::main().now()), HeaderKind::Post,
                     std::move(onSuccess), std::move(failure));
    *running = task;
    return task;
}

platform::HttpTaskPtr TvHttpTool::downloadWithUrl(const std::string& url, const std::string& fileName,
                                                  DownloadProgress progress, DownloadSuccess success,
                                                  Failure failure)
{
    namespace fs = std::filesystem;
    std::string folder = platform::Sandbox::documents() + "/Download/Record";
    std::error_code ec;
    // Errors land in ec and are not checked; create_directories also makes missing parent folders.
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
    }
    std::string target = folder + "/" + fileName;
    // An existing file counts as done: success runs synchronously with its path and nullptr
    // returns, so callers must accept a null task.
    if (fs::exists(target, ec)) {
        platform::debugLog("文件已经存在: %s", target.c_str());
        if (success) {
            success(target);
        }
        return nullptr;
    }
    auto holder = std::make_shared<std::weak_ptr<platform::HttpTask>>();
    auto finish = [holder] {
        auto task = holder->lock();
        auto& d = downloadTasks();
        std::lock_guard lock(d.mutex);
        // Besides this task, null and finished entries are dropped too, so the list sheds tasks
        // whose callbacks never ran.
        std::erase_if(d.tasks, [&](const platform::HttpTaskPtr& t) { return !t || t == task || t->isFinished(); });
    };
    auto onProgress = [progress](int64_t done, int64_t total) {
        if (progress) {
            // Only progress is reposted to the main run loop; success and failure run directly
            // from the client's callbacks.
            platform::RunLoop::main().post([progress, done, total] { progress(done, total); });
        }
    };
    auto onSuccess = [finish, success](const std::string& path) {
        finish();
        if (success) {
            success(path);
        }
    };
    auto onFailure = [finish, failure](const platform::HttpError& error) {
        finish();
        if (failure) {
            failure(error);
        }
    };
    auto client = getTunedManager();
    auto task = client->downloadToFile(url, target, std::move(onProgress), std::move(onSuccess), std::move(onFailure));
    *holder = task;
    // Only a real task is registered; a finish that runs before holder is set still clears null
    // and finished entries.
    if (task) {
        auto& d = downloadTasks();
        std::lock_guard lock(d.mutex);
        d.tasks.push_back(task);
    }
    return task;
}

std::vector<platform::HttpTaskPtr> TvHttpTool::tasks()
{
    auto& d = downloadTasks();
    std::lock_guard lock(d.mutex);
    // Returns a copy taken under the lock, so callers may iterate while downloads come and go.
    return d.tasks;
}

TvHttpTool& TvHttpTool::sharedTvNetworking()
{
    // Never destroyed, like the download list, so calls late in exit still find it.
    static TvHttpTool* shared = new TvHttpTool();
    return *shared;
}

void TvHttpTool::startMonitoring()
{
    auto& monitor = platform::ReachabilityMonitor::shared();
    monitor.setStatusChangeCallback([](platform::ReachabilityMonitor::Status status) {
        using Status = platform::ReachabilityMonitor::Status;
        switch (status) {
        case Status::NotDetermined:
        case Status::NotReachable:
        case Status::Cellular:
        case Status::WiFi:
            // A status outside these four cases leaves the stored value unchanged.
            sharedTvNetworking().setNetworkStatus(static_cast<int>(status));
            break;
        }
    });
    // The callback is set before monitoring starts, so the first report reaches it.
    monitor.startMonitoring();
}
