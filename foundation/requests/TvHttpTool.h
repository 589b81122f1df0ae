#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "platform/core/Clock.h"
#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"

namespace platform {
class Image;
}

class JsonTableStore;

// The one client of the service's REST interface. Every request goes to
// "http://<host>:80/a2a/<path>", carries "ts" and "sign" beside its parameters
// and the token headers of the stored user record, and hands the decoded reply
// to the caller unjudged: callers read "success", "code", "message" and "data".
//
// Parameters come in two forms, both as JSON:
// - dictionary form: an object of name to text or number, signed in key order;
// - list form: an array of one-entry objects, signed in list order (the first
//   key of each element counts; a later element with the same name replaces the
//   sent value but both values enter the sign).
class TvHttpTool {
public:
    using Success = std::function<void(const platform::Json& reply)>;
    using Failure = std::function<void(const platform::HttpError& error)>;
    using DownloadProgress = std::function<void(int64_t done, int64_t total)>;
    using DownloadSuccess = std::function<void(const std::string& path)>;
    using UploadSuccess = std::function<void(const platform::HttpTaskPtr& task, const std::string& replyBytes)>;
    using UploadFailure = std::function<void(const platform::HttpTaskPtr& task, const platform::HttpError& error)>;
    using UploadProgress = std::function<void(int64_t done, int64_t total, float fraction)>;

    // A reply holds at most this many records in each of its lists (a page
    // of a list, a list the service sends whole, the lists inside records):
    // longer lists are cut, with one log line, before the caller sees them,
    // so that no screen takes a hostile reply's 50,000 records.
    static constexpr size_t kMaxListRecords = 1000;

    // The service's web host and the fixed parts of every request URL.
    static constexpr const char* kServiceHost = "api.lunavy.app";
    static constexpr const char* kServicePort = "80";
    // "http://<host>:80/a2a/<path>" with the path appended unchanged.
    static std::string requestURL(const std::string& path);

    // Requests.
    static void requestGETWithURL(const std::string& path, const platform::Json& parameters, Success success,
                                  Failure failure);
    static void requestPOSTWithURL(const std::string& path, const platform::Json& parameters, Success success,
                                   Failure failure);
    static void requestNSArrayGETWithURL(const std::string& path, const platform::Json& parameters, Success success,
                                         Failure failure);
    static void requestNSArrayPOSTWithURL(const std::string& path, const platform::Json& parameters, Success success,
                                          Failure failure);
    // Login-type: no token headers; the client identification "PMR" instead.
    static void requestLoginPOSTWithURL(const std::string& path, const platform::Json& parameters, Success success,
                                        Failure failure);
    // A list POST on the tuned client; returns the task so that a newer search can
    // cancel it. A cancelled search reaches only the failure callback.
    static platform::HttpTaskPtr searchKeyWordWithUrlStr(const std::string& path, const platform::Json& parameters,
                                                         Success success, Failure failure);
    // Downloads a full URL into Documents/Download/Record/<fileName>. When the file
    // is already there, success runs at once and no task is returned.
    static platform::HttpTaskPtr downloadWithUrl(const std::string& url, const std::string& fileName,
                                                 DownloadProgress progress, DownloadSuccess success, Failure failure);
    static std::vector<platform::HttpTaskPtr> tasks();

    // Signing. The current time comes from the main run loop's clock.
    static platform::Json makeNewParameter(const platform::Json& parameters);
    static platform::Json makeSignDic(const platform::Json& parameters);
    static platform::Json makeNewParameter(const platform::Json& parameters, platform::TimeInterval now);
    static platform::Json makeSignDic(const platform::Json& parameters, platform::TimeInterval now);
    // The same signed sets as the fields a request sends, in that order.
    static platform::HttpFields signedParameterFields(const platform::Json& parameters, platform::TimeInterval now);
    static platform::HttpFields signedListFields(const platform::Json& parameters, platform::TimeInterval now);
    // The text form a parameter value takes in the sign and on the wire.
    static std::string parameterText(const platform::Json& value);
    static std::unique_ptr<platform::HttpClient> getTunedManager();
    // The header fields from the stored user record: "token" (its "message") and,
    // for everything but GET, "communityId" "1"; none without a record.
    static platform::HttpFields tokenHeaderFields(bool withCommunityId);
    // The "PMR" client identification of login-type requests.
    static std::string clientIdentification();

    // Reachability: -1 not determined, 0 none (also before the first report), 1 cellular, 2 Wi-Fi.
    static TvHttpTool& sharedTvNetworking();
    int networkStatus() const { return networkStatus_.load(); }
    void setNetworkStatus(int status) { networkStatus_.store(status); }
    static void startMonitoring();

    // Image uploads (multipart POST, raw reply bytes). Each picture is sent as JPEG
    // at a quality chosen from the size of its full-quality encoding; a picture of
    // 8 MiB or more posts "IMG_SIZE_8" and nothing is sent. An empty list, or a
    // list with a missing picture, reports through the failure callback.
    static void startMultiPartUploadTaskWithURL(const std::string& path,
                                                const std::vector<std::shared_ptr<platform::Image>>& images,
                                                const std::string& parameterOfimages, const platform::Json& parameters,
                                                float compressionRatio, UploadSuccess succeedBlock,
                                                UploadFailure failedBlock, UploadProgress uploadProgressBlock);
    static void startUploadSingleWithURL(const std::string& path, const std::shared_ptr<platform::Image>& image,
                                         const std::string& paramterOfimage, const platform::Json& paramtersDict,
                                         float compressionRatio, UploadSuccess succeedBlock,
                                         UploadFailure failedBlock);
    static constexpr size_t kUploadLimit = 8388608;
    // The quality ladder: the JPEG quality sent for a full-quality encoding of `size` bytes.
    static float uploadQualityForSize(size_t size);
    // The JPEG encoder of uploads (the platform image's encoder unless replaced).
    using JpegEncoder = std::function<std::string(const platform::Image& image, double quality)>;
    static void setJpegEncoder(JpegEncoder encoder);

    // Buddy profile look-ups over the per-user store's "buddyTable".
    using ProfileSuccess = std::function<void(const FriendDataPtr& record)>;
    using ProfilesSuccess = std::function<void(const std::vector<FriendDataPtr>& records)>;
    using ProfilesFailure = std::function<void(const platform::HttpError& error, const std::vector<FriendDataPtr>& cached)>;
    static void GetUserDetailInfo(const std::string& hxKey, bool isUpdateUserInfo, ProfileSuccess succeesBlock,
                                  Failure failedBlock);
    static void getSearchUserDetailInfoWithPomarStr(const std::string& pomar, const std::string& hxKey,
                                                    ProfileSuccess succeesBlock, Failure failedBlock);
    // `buddyNames`: the user names of the instant-messaging buddies, in list order.
    static void GetBuddyInfoByHxKeyArr(const std::vector<std::string>& buddyNames, ProfilesSuccess succeedBlock,
                                       ProfilesFailure failedBlock);
    static bool isMemberOfBuddiesWithhxKey(const std::string& hxKey);
    // Type 1 deletes the row; any other type stores the dictionary under the name.
    static void UpdateLocalBuddyTabelByhxKey(const std::string& hxKey, const platform::Json& userInfo, int64_t type);
    static void insertJsonIntoBuddyTabelWithDataSource(const std::vector<FriendDataPtr>& records);
    // The buddy-cache handle (empty until GetBuddyInfoByHxKeyArr opens it).
    static std::shared_ptr<JsonTableStore> buddyStore();

private:
    std::atomic<int> networkStatus_{0};
};
