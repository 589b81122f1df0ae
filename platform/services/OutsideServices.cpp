/*
 * Models outside share, analytics, WeChat and wallet-payment services, plus the URL parsing they
 * share. Each service is a process-wide singleton that stores its configuration under its own
 * mutex and records every call as a line in its log, so tests can check what the program asked
 * for. URLs returning to the app go through parseUrl, which uses libcurl's URL API and splits the
 * query into decoded name/value pairs; each service then matches scheme and host against its
 * configured ids. WeChat authorisation is a round trip: sendWeChatAuthRequest marks a request
 * outstanding, confirmAuthorisation consumes it to build a return URL, and handleOpenURL turns
 * that URL into a response.
 */
#include "platform/services/OutsideServices.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace platform {
namespace {

// A query component: '+' is a space, then percent-escapes are decoded.
std::string percentDecode(std::string text)
{
    // '+' becomes a space before unescaping, so an escaped %2B still decodes to a literal '+':
    // "a+b%2B" becomes "a b+".
    std::replace(text.begin(), text.end(), '+', ' ');
    int length = 0;
    // If unescaping fails the text comes back with only the '+' replacement applied.
    char* decoded = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
    if (!decoded) {
        return text;
    }
    // The decoded length is used rather than strlen, so an escaped %00 stays inside the string.
    std::string out(decoded, static_cast<size_t>(length));
    curl_free(decoded);
    return out;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

UrlParts parseUrl(const std::string& url)
{
    UrlParts parts;
    CURLU* handle = curl_url();
    if (!handle) {
        return parts;
    }
    // "scheme:rest" without "//" is read as "scheme://rest".
    std::string text = url;
    auto colon = text.find(':');
    if (colon != std::string::npos && text.compare(colon, 3, "://") != 0) {
        text.insert(colon + 1, "//");
    }
    // Unknown schemes are accepted, since return URLs use the apps' own schemes, and spaces inside
    // the URL do not fail the parse.
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE;
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) {
        debugLog("parseUrl: cannot read \"%s\"", url.c_str());
        curl_url_cleanup(handle);
        // An unreadable URL still yields its lowercased scheme, so scheme checks can run; host,
        // path and query stay empty.
        if (colon != std::string::npos) {
            parts.scheme = lower(url.substr(0, colon));
        }
        return parts;
    }
    auto part = [handle](CURLUPart which) {
        char* value = nullptr;
        std::string result;
        // A missing part, such as no query, leaves the result empty; curl_free is given the null
        // left in value.
        if (curl_url_get(handle, which, &value, 0) == CURLUE_OK && value) {
            result = value;
        }
        curl_free(value);
        return result;
    };
    parts.scheme = lower(part(CURLUPART_SCHEME));
    parts.host = lower(part(CURLUPART_HOST));
    parts.path = part(CURLUPART_PATH);
    // Where the host starts: just past the "//" that the text now always has after its first
    // colon.
    const size_t authority = colon == std::string::npos ? 0 : colon + 3;
    if (parts.path == "/" && text.find('/', authority) >= text.find_first_of("?#", authority)) {
        parts.path.clear();  // "scheme://host" has no path of its own
    }
    std::stringstream stream(part(CURLUPART_QUERY));
    curl_url_cleanup(handle);
    std::string pair;
    // Empty segments from "&&" or a trailing '&' are skipped; a pair without '=' gets an empty
    // value, and the halves are decoded separately so an escaped '=' or '&' stays inside them.
    while (std::getline(stream, pair, '&')) {
        if (pair.empty()) {
            continue;
        }
        auto eq = pair.find('=');
        parts.query.emplace_back(percentDecode(pair.substr(0, eq)),
                                 eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1)));
    }
    return parts;
}

std::string UrlParts::queryValue(const std::string& name) const
{
    // The first match wins when a name repeats; an absent name and an empty value both give "".
    for (const auto& [key, value] : query) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

// ---- ShareService ----

ShareService& ShareService::shared()
{
    // Never destroyed, like each singleton in this file.
    static ShareService* service = new ShareService();
    return *service;
}

void ShareService::setAppKey(const std::string& appKey)
{
    std::lock_guard lock(mutex_);
    appKey_ = appKey;
    log.record("setAppKey " + appKey);
}

void ShareService::hideNotInstalledPlatforms(const std::vector<SharePlatform>& platforms)
{
    std::lock_guard lock(mutex_);
    // Only the listed platforms change: each is hidden if not marked installed now and shown again
    // if it is; installing later does not unhide it until this is called again.
    for (auto p : platforms) {
        if (!installed_.count(p)) {
            hidden_.insert(p);
        } else {
            hidden_.erase(p);
        }
    }
    log.record("hideNotInstalledPlatforms");
}

void ShareService::setWeChat(const std::string& appId, const std::string& appSecret, const std::string& url)
{
    std::lock_guard lock(mutex_);
    // Only the app id is kept; the secret is neither stored nor logged.
    weChatAppId_ = appId;
    log.record("setWeChat " + appId + " " + url);
}

void ShareService::setQQ(const std::string& appId, const std::string& appKey, const std::string& url)
{
    std::lock_guard lock(mutex_);
    qqAppId_ = appId;
    log.record("setQQ " + appId + " " + url);
}

void ShareService::setWeibo(const std::string& appKey, const std::string& redirectUrl)
{
    std::lock_guard lock(mutex_);
    weiboKey_ = appKey;
    log.record("setWeibo " + appKey + " " + redirectUrl);
}

bool ShareService::handleShareOpenURL(const std::string& url)
{
    log.record("handleShareOpenURL " + url);
    UrlParts parts = parseUrl(url);
    // Parsed before taking the lock, since parsing touches no shared state.
    std::lock_guard lock(mutex_);
    // The share targets return with their own schemes; a WeChat authorisation is not a share.
    if (!weChatAppId_.empty() && parts.scheme == lower(weChatAppId_) && parts.host != "oauth") {
        return true;
    }
    if (!qqAppId_.empty() && parts.scheme == "tencent" + qqAppId_) {
        return true;
    }
    // An unset key never matches, where an empty one would accept the bare scheme "wb".
    return !weiboKey_.empty() && parts.scheme == "wb" + weiboKey_;
}

void ShareService::setInstalled(SharePlatform platform, bool installed)
{
    std::lock_guard lock(mutex_);
    if (installed) {
        installed_.insert(platform);
    } else {
        installed_.erase(platform);
    }
}

bool ShareService::isInstalled(SharePlatform platform) const
{
    std::lock_guard lock(mutex_);
    return installed_.count(platform) > 0;
}

std::vector<SharePlatform> ShareService::visiblePlatforms() const
{
    std::lock_guard lock(mutex_);
    std::vector<SharePlatform> visible;
    // The visible list keeps this fixed order whatever order platforms were hidden in.
    for (auto p : {SharePlatform::Weibo, SharePlatform::WeChatSession, SharePlatform::WeChatTimeline, SharePlatform::QQ,
                   SharePlatform::Qzone}) {
        if (!hidden_.count(p)) {
            visible.push_back(p);
        }
    }
    return visible;
}

std::string ShareService::appKey() const
{
    std::lock_guard lock(mutex_);
    return appKey_;
}

// ---- AnalyticsClient ----

AnalyticsClient& AnalyticsClient::shared()
{
    static AnalyticsClient* client = new AnalyticsClient();
    return *client;
}

void AnalyticsClient::setLogEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    logEnabled_ = enabled;
    log.record(std::string("setLogEnabled ") + (enabled ? "YES" : "NO"));
}

void AnalyticsClient::start(const std::string& appKey, int reportPolicy, const std::string& channel)
{
    std::lock_guard lock(mutex_);
    started_ = true;
    policy_ = reportPolicy;
    channel_ = channel;
    log.record("start " + appKey + " policy=" + std::to_string(reportPolicy) + " channel=" + channel);
}

void AnalyticsClient::logAnalyticsEvent(const std::string& eventId, const std::string& label)
{
    bool echo;
    {
        std::lock_guard lock(mutex_);
        events_.emplace_back(eventId, label);
        // The flag is read under the lock; the debug line is written after it is released.
        echo = logEnabled_;
    }
    log.record("event " + eventId + " " + label);
    if (echo) {
        debugLog("analytics: event %s (%s)", eventId.c_str(), label.c_str());
    }
}

std::string AnalyticsClient::deviceIdentifier() const
{
    // A fixed identifier, the same on every call.
    return "lunavy-device";
}

bool AnalyticsClient::started() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

std::string AnalyticsClient::channel() const
{
    std::lock_guard lock(mutex_);
    return channel_;
}

std::vector<std::pair<std::string, std::string>> AnalyticsClient::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

// ---- WeChatClient ----

WeChatClient& WeChatClient::shared()
{
    static WeChatClient* client = new WeChatClient();
    return *client;
}

void WeChatClient::registerApp(const std::string& appId)
{
    std::lock_guard lock(mutex_);
    appId_ = appId;
    log.record("registerApp " + appId);
}

bool WeChatClient::isWeChatInstalled() const
{
    std::lock_guard lock(mutex_);
    return installed_;
}

bool WeChatClient::sendWeChatAuthRequest(const std::string& scope, const std::string& state)
{
    std::lock_guard lock(mutex_);
    scope_ = scope;
    state_ = state;
    // A request is outstanding only when WeChat is marked installed; otherwise false is returned
    // and confirmAuthorisation will produce no code.
    requestOut_ = installed_;
    log.record("sendWeChatAuthRequest " + scope + " " + state);
    return installed_;
}

bool WeChatClient::handleOpenURL(const std::string& url, WeChatResponder* responder)
{
    log.record("handleOpenURL " + url);
    UrlParts parts = parseUrl(url);
    std::string appId;
    {
        std::lock_guard lock(mutex_);
        appId = lower(appId_);
    }
    // Both sides are lowercased, so the case of the registered id does not matter.
    if (parts.scheme != appId) {
        return false;
    }
    WeChatResponse response;
    // Any other host leaves the response's defaults and is still reported as handled; an oauth URL
    // without a code gets error code -2, with one 0.
    if (parts.host == "oauth") {
        response.kind = WeChatResponse::Kind::Authorisation;
        response.code = parts.queryValue("code");
        response.state = parts.queryValue("state");
        response.errorCode = response.code.empty() ? -2 : 0;
    }
    // The responder runs synchronously, inside this call, unlike the posted callbacks elsewhere.
    if (responder) {
        responder->onWeChatResponse(response);
    }
    return true;
}

void WeChatClient::setInstalled(bool installed)
{
    std::lock_guard lock(mutex_);
    installed_ = installed;
}

std::string WeChatClient::authorisationReturnURL(const std::string& code) const
{
    std::lock_guard lock(mutex_);
    std::string url = lower(appId_) + "://oauth?";
    if (!code.empty()) {
        url += "code=" + code + "&";
    }
    return url + "state=" + state_;
}

void WeChatClient::setAuthorisationServer(std::function<std::string()> issueCode)
{
    std::lock_guard lock(mutex_);
    issueCode_ = std::move(issueCode);
}

std::string WeChatClient::confirmAuthorisation()
{
    std::function<std::string()> issueCode;
    {
        std::lock_guard lock(mutex_);
        if (requestOut_) {
            issueCode = issueCode_;
        }
        // Cleared whether or not it was set, so each request yields at most one code; a second
        // confirm gets a URL without one.
        requestOut_ = false;
    }
    // The servers are asked outside the lock: they may take locks of their own.
    const std::string code = issueCode ? issueCode() : std::string();
    log.record(code.empty() ? "confirmAuthorisation without a code" : "confirmAuthorisation");
    return authorisationReturnURL(code);
}

std::string WeChatClient::lastScope() const
{
    std::lock_guard lock(mutex_);
    return scope_;
}

std::string WeChatClient::lastState() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

// ---- WalletPayClient ----

WalletPayClient& WalletPayClient::shared()
{
    static WalletPayClient* client = new WalletPayClient();
    return *client;
}

void WalletPayClient::payWithWallet(const std::string& orderString, const std::string& scheme,
                                    ResultCallback callback)
{
    Json result;
    {
        std::lock_guard lock(mutex_);
        lastOrder_ = orderString;
        // Without a preset result, a default object with resultStatus "9000" and empty memo and
        // result is answered.
        result = result_ ? *result_ : Json{{"resultStatus", "9000"}, {"memo", ""}, {"result", ""}};
    }
    log.record("payWithWallet " + scheme);
    if (callback) {
        // The result is copied into the posted task, so the callback runs on the main loop after
        // this returns and a later setPaymentResult does not change it.
        RunLoop::main().post([callback, result] { callback(result); });
    }
}

void WalletPayClient::handleWalletReturn(const std::string& url, ReturnKind kind, ResultCallback callback)
{
    log.record(std::string(kind == ReturnKind::PaymentResult ? "paymentResult " : "authorisationResult ") + url);
    UrlParts parts = parseUrl(url);
    Json result = Json::object();
    // Each query pair becomes a string member; a repeated name keeps its last value, and a URL
    // without a query gives an empty object.
    for (const auto& [name, value] : parts.query) {
        result[name] = value;
    }
    if (callback) {
        // Unlike payWithWallet, this callback runs at once, on the caller's thread.
        callback(result);
    }
}

void WalletPayClient::setPaymentResult(const Json& result)
{
    std::lock_guard lock(mutex_);
    // A pointer, so an unset result can be told from a set one; each call replaces the previous
    // result.
    result_ = std::make_shared<Json>(result);
}

std::string WalletPayClient::lastOrder() const
{
    std::lock_guard lock(mutex_);
    return lastOrder_;
}

}  // namespace platform
