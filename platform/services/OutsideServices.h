#pragma once

// Stand-ins of the outside services' client libraries: share, analytics,
// WeChat and the wallet app. Each records its calls and lets tests and the
// runner drive its answers.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/services/CallLog.h"

namespace ui {
class ViewController;
}

namespace platform {

// Share targets of the share panel.
enum class SharePlatform { Weibo, QQ, Qzone, WeChatSession, WeChatTimeline };

// The names the share panel knows its targets by.
inline constexpr const char* kSharePlatformSina = "sina";
inline constexpr const char* kSharePlatformWeChatSession = "wxsession";
inline constexpr const char* kSharePlatformWeChatTimeline = "wxtimeline";
inline constexpr const char* kSharePlatformQQ = "qq";
inline constexpr const char* kSharePlatformQzone = "qzone";
// The target of a panel name (nothing for an unknown name).
bool sharePlatformNamed(const std::string& name, SharePlatform& platform);

// What a share sends: the share text, an optional picture (by URL: resource
// type 1) and, per target, a title, a link and a message type.
struct ShareContent {
    std::string text;
    std::string imageUrl;
    int resourceType = 0;
    struct Target {
        std::string title;
        std::string url;
        int messageType = 0;
    };
    std::map<std::string, Target> targets;  // by panel name
    // Shortcuts: the same title and link for every target.
    std::string title;
    std::string url;
};

// The end of a share: response code 200 when the target app took it,
// kShareCancelled when the user went back, kShareFailed otherwise; `data`
// has the target's panel name as its first (only) key.
inline constexpr int kShareSucceeded = 200;
inline constexpr int kShareCancelled = 5010;
inline constexpr int kShareFailed = 5000;
struct ShareResponse {
    int responseCode = 0;
    std::map<std::string, std::string> data;
    std::string message;
    std::string platformName() const { return data.empty() ? std::string() : data.begin()->first; }
};

class ShareDelegate {
public:
    virtual ~ShareDelegate() = default;
    // A target was chosen; the delegate may change the content (its text) before it goes.
    virtual void onSharePlatformChosen(const std::string& platformName, ShareContent& content) {}
    virtual void onShareFinished(const ShareResponse& response) {}
};

enum class ShareOutcome { Ok, Cancel, Fail };

class ShareService {
public:
    static ShareService& shared();

    void setAppKey(const std::string& appKey);
    // Hides the given targets whose apps are not installed.
    void hideNotInstalledPlatforms(const std::vector<SharePlatform>& platforms);
    void setWeChat(const std::string& appId, const std::string& appSecret, const std::string& url);
    void setQQ(const std::string& appId, const std::string& appKey, const std::string& url);
    void setWeibo(const std::string& appKey, const std::string& redirectUrl);
    // A URL with which a share target app returns; true when it was the share client's.
    bool handleShareOpenURL(const std::string& url);

    // Which apps the device has (driven by tests and the runner; none by default).
    void setInstalled(SharePlatform platform, bool installed);
    bool isInstalled(SharePlatform platform) const;
    std::vector<SharePlatform> visiblePlatforms() const;
    std::string appKey() const;

    // The share panel over `presenter`'s screen, offering the named targets
    // (sina, wxsession, wxtimeline, qq, qzone) in the order given, less those
    // hidden as not installed. Choosing one tells the delegate, which may
    // change the content, and hands the content to the target app (recorded;
    // nothing leaves the machine); "取消" closes the panel and reports nothing.
    // The panel belongs to `presenter`'s screen (with none, to the screen in
    // front): when that screen leaves the window the panel goes, reporting
    // nothing (see ui::FloatingTie).
    void presentSharePanel(ui::ViewController* presenter, const std::string& appKey, ShareContent content,
                           const std::vector<std::string>& platformNames, std::weak_ptr<ShareDelegate> delegate);
    // The target app answers the share in progress: the delegate hears
    // onShareFinished on the main loop. False when no share is in progress.
    bool finishShare(ShareOutcome outcome);
    bool isSharing() const;
    // The last share handed to a target app: its panel name and content.
    std::string lastSharePlatform() const;
    ShareContent lastShareContent() const;
    // Forgets the share in progress and the last share (tests).
    void resetShares();

    CallLog log;

private:
    mutable std::mutex mutex_;
    std::string appKey_;
    std::string weChatAppId_;
    std::string qqAppId_;
    std::string weiboKey_;
    std::set<SharePlatform> installed_;
    std::set<SharePlatform> hidden_;
    bool sharing_ = false;
    std::string lastPlatform_;
    ShareContent lastContent_;
    std::weak_ptr<ShareDelegate> shareDelegate_;

    friend class SharePanel;
    void shareChosen(const std::string& platformName, ShareContent content, std::weak_ptr<ShareDelegate> delegate);
};

class AnalyticsClient {
public:
    static AnalyticsClient& shared();

    void setLogEnabled(bool enabled);
    void start(const std::string& appKey, int reportPolicy, const std::string& channel);
    void logAnalyticsEvent(const std::string& eventId, const std::string& label);
    // The device identifier the client offers (empty when it has none).
    std::string deviceIdentifier() const;

    bool started() const;
    std::string channel() const;
    std::vector<std::pair<std::string, std::string>> events() const;
    CallLog log;

private:
    mutable std::mutex mutex_;
    bool logEnabled_ = false;
    bool started_ = false;
    int policy_ = 0;
    std::string channel_;
    std::vector<std::pair<std::string, std::string>> events_;
};

// An answer of the WeChat app handed back through an incoming URL.
struct WeChatResponse {
    enum class Kind { Authorisation, Other };
    Kind kind = Kind::Other;
    int errorCode = 0;  // 0 success, -2 cancelled by the user
    std::string code;   // the authorisation code (empty when cancelled)
    std::string state;
};

class WeChatResponder {
public:
    virtual ~WeChatResponder() = default;
    virtual void onWeChatResponse(const WeChatResponse& response) {}
};

class WeChatClient {
public:
    static WeChatClient& shared();

    void registerApp(const std::string& appId);
    bool isWeChatInstalled() const;
    // Opens the WeChat app for an authorisation; it answers later through an incoming URL.
    bool sendWeChatAuthRequest(const std::string& scope, const std::string& state);
    // A URL with which the WeChat app returns: decodes it and answers the responder
    // at once. True when the URL was WeChat's.
    bool handleOpenURL(const std::string& url, WeChatResponder* responder);

    // Driving the stand-in.
    void setInstalled(bool installed);
    // The URL the WeChat app returns with after the last authorisation request
    // (an empty code means the user cancelled).
    std::string authorisationReturnURL(const std::string& code) const;
    // WeChat's servers: they issue the code of an authorisation the member
    // confirmed ("" when they give none). Without them no authorisation gets a code.
    void setAuthorisationServer(std::function<std::string()> issueCode);
    // The member confirms the authorisation request out: WeChat's servers
    // issue its code, and the answer is the URL the WeChat app returns with.
    // A request is confirmed once; with none out, or no code issued, the
    // answer is the URL of a cancelled authorisation.
    std::string confirmAuthorisation();
    std::string lastScope() const;
    std::string lastState() const;
    CallLog log;

private:
    mutable std::mutex mutex_;
    std::string appId_ = "wx5c2d0f9a8e7b6d41";
    bool installed_ = true;
    std::string scope_;
    std::string state_;
    bool requestOut_ = false;
    std::function<std::string()> issueCode_;
};

class WalletPayClient {
public:
    using ResultCallback = std::function<void(const Json& result)>;
    enum class ReturnKind { PaymentResult, AuthorisationResult };

    static WalletPayClient& shared();

    // Hands a signed order string to the wallet app; the result arrives on the main run loop.
    void payWithWallet(const std::string& orderString, const std::string& scheme, ResultCallback callback);
    // A URL with which the wallet app returns ("safepay" payment results,
    // "platformapi" authorisation results); the result dictionary goes to `callback`.
    void handleWalletReturn(const std::string& url, ReturnKind kind, ResultCallback callback);

    // The result the stand-in answers a payment with ({"resultStatus": "9000"} by default).
    void setPaymentResult(const Json& result);
    std::string lastOrder() const;
    CallLog log;

private:
    mutable std::mutex mutex_;
    std::string lastOrder_;
    std::shared_ptr<Json> result_;
};

// "scheme://host/path?query" pieces, enough for routing incoming URLs.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;  // percent-decoded
    std::string queryValue(const std::string& name) const;
};
UrlParts parseUrl(const std::string& url);

}  // namespace platform
