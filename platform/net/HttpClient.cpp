/*
 * Holds the helpers behind HttpClient: URL and form encoding through libcurl, and a process-wide
 * table that sends connections for one host:port to another. The table is filled first from
 * LUNAVY_CONNECT_TO, then by redirect calls, and each change moves a version number. The client
 * methods each build a net::Transfer and hand it to either the main-loop engine or the worker
 * engine. The counters and shutdown calls cover both engines and ResumableDownloader.
 */
#include "platform/net/HttpClient.h"
#include "platform/net/ResumableDownloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/net/HttpErrorText.h"
#include "platform/net/HttpTransfer.h"

namespace platform {
namespace {

struct RedirectTable {
    std::mutex mutex;
    std::map<std::string, std::string> entries;  // "host:port" -> "addr:port"
    bool environmentRead = false;
    uint64_t version = 1;  // moves on every change of the entries
};

// Splits "host:port:addr:port" after its second colon.
bool splitEntry(const std::string& entry, std::string& from, std::string& to)
{
    // For "a:80:b:8080" the first part is "a:80" and the rest is "b:8080", which may itself hold
    // colons. An entry with nothing after its second colon is rejected.
    auto first = entry.find(':');
    if (first == std::string::npos) {
        return false;
    }
    auto second = entry.find(':', first + 1);
    if (second == std::string::npos || second + 1 >= entry.size()) {
        return false;
    }
    from = entry.substr(0, second);
    to = entry.substr(second + 1);
    return true;
}

// The table, with LUNAVY_CONNECT_TO read at its first use. Call with the mutex held.
std::map<std::string, std::string>& redirects(RedirectTable& table)
{
    if (!table.environmentRead) {
        table.environmentRead = true;
        // The variable is read once per process, and later changes to it are not seen. Loading its
        // entries leaves version at 1.
        if (const char* value = std::getenv("LUNAVY_CONNECT_TO")) {
            std::string list(value);
            size_t start = 0;
            while (start <= list.size()) {
                size_t comma = list.find(',', start);
                // Entries are comma-separated. An empty one, as from a trailing comma, is skipped
                // silently; a malformed one is logged and ignored; a later duplicate replaces an
                // earlier one.
                std::string entry = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                std::string from;
                std::string to;
                if (splitEntry(entry, from, to)) {
                    table.entries[from] = to;
                } else if (!entry.empty()) {
                    debugLog("LUNAVY_CONNECT_TO: ignoring \"%s\" (expected host:port:addr:port)", entry.c_str());
                }
                if (comma == std::string::npos) {
                    break;
                }
                start = comma + 1;
            }
        }
    }
    return table.entries;
}

// Never destroyed: the worker thread reads it until the very end of the process.
RedirectTable& redirectTable()
{
    static RedirectTable* table = new RedirectTable;
    return *table;
}

void percentEncode(const std::string& text, std::string& out)
{
    // Everything but the unreserved characters (letters, digits, "-._~") is escaped.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    // When escaping fails, the text adds nothing to out.
    if (escaped) {
        out += escaped;
        curl_free(escaped);
    }
}

// Scheme, host (lower case) and port of an absolute URL; false when it does not parse.
bool origin(const std::string& url, std::string& scheme, std::string& host, std::string& port)
{
    CURLU* handle = curl_url();
    if (!handle) {
        return false;
    }
    bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto part = [&](CURLUPart which, unsigned flags, std::string& into) {
        char* value = nullptr;
        // Once a part fails, the remaining parts are not fetched and ok stays false.
        if (ok && curl_url_get(handle, which, &value, flags) == CURLUE_OK && value) {
            into = value;
        } else {
            ok = false;
        }
        curl_free(value);
    };
    part(CURLUPART_SCHEME, 0, scheme);
    part(CURLUPART_HOST, 0, host);
    part(CURLUPART_PORT, CURLU_DEFAULT_PORT, port);
    curl_url_cleanup(handle);
    for (auto* text : {&scheme, &host}) {
        // Lower-casing scheme and host makes sameOrigin ignore their case.
        std::transform(text->begin(), text->end(), text->begin(), [](unsigned char c) { return std::tolower(c); });
    }
    return ok;
}

std::shared_ptr<net::Transfer> makeTransfer(const HttpClient& client, const std::string& url)
{
    auto transfer = std::make_shared<net::Transfer>();
    transfer->profile = client.profile();
    // A zero or negative timeoutInterval falls back to 60 seconds, and the reply limit never
    // exceeds kMaxJsonReplyBytes.
    transfer->timeout = client.timeoutInterval > 0 ? client.timeoutInterval : 60;
    transfer->maxReplyBytes = std::min(client.maxReplyBytes, kMaxJsonReplyBytes);
    transfer->headerFields = client.headerFields;
    transfer->url = url;
    return transfer;
}

// JSON and small byte replies run on the main loop; uploads, downloads to
// disk and byte fetches that report progress run on the worker.
HttpTaskPtr start(std::shared_ptr<net::Transfer> transfer)
{
    const bool heavy = transfer->multipart || transfer->reply == net::Transfer::Reply::File ||
                       (transfer->reply == net::Transfer::Reply::Bytes && transfer->progress);
    (heavy ? net::Engine::shared() : net::Engine::onLoop()).start(transfer);
    // The same transfer object is returned as the task handle.
    return transfer;
}

}  // namespace

namespace net {

std::vector<std::string> connectToEntries()
{
    auto& table = redirectTable();
    std::lock_guard lock(table.mutex);
    std::vector<std::string> entries;
    // Entries come back in map order, sorted by the from part, each rejoined as
    // "host:port:addr:port".
    for (const auto& [from, to] : redirects(table)) {
        entries.push_back(from + ":" + to);
    }
    return entries;
}

uint64_t connectToVersion()
{
    auto& table = redirectTable();
    std::lock_guard lock(table.mutex);
    // Touching the table first makes sure the environment entries are loaded before the version is
    // reported.
    redirects(table);
    return table.version;
}

}  // namespace net

std::string appendQuery(const std::string& url, const std::string& encodedQuery)
{
    if (encodedQuery.empty()) {
        return url;
    }
    // libcurl tells whether the URL has a query already; the text itself is
    // joined here, so the encoding stays exactly as formEncode made it.
    bool hasQuery = url.find('?') != std::string::npos;
    if (CURLU* handle = curl_url()) {
        if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
            char* query = nullptr;
            hasQuery = curl_url_get(handle, CURLUPART_QUERY, &query, 0) == CURLUE_OK;
            curl_free(query);
        }
        curl_url_cleanup(handle);
    }
    return url + (hasQuery ? "&" : "?") + encodedQuery;
}

bool sameOrigin(const std::string& a, const std::string& b)
{
    std::string schemeA, hostA, portA, schemeB, hostB, portB;
    // A URL that does not parse makes the result false, even when both strings are equal.
    return origin(a, schemeA, hostA, portA) && origin(b, schemeB, hostB, portB) && schemeA == schemeB &&
           hostA == hostB && portA == portB;
}

// Rejects CR, LF and NUL so the text cannot end a header line or start a new one.
bool safeHeaderText(const std::string& text)
{
    // One pass over the text (find_first_of would look up each character in the set).
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

std::string formDecode(std::string_view text)
{
    // A "+" sent as such is a space; one sent as %2B stays a plus, so the
    // spaces go in before the escapes are decoded.
    std::string spaced(text);
    // For example, "a+b%2B" becomes "a b+". If libcurl cannot decode, the spaced text is returned
    // as it is.
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    int length = 0;
    char* decoded = curl_easy_unescape(nullptr, spaced.data(), static_cast<int>(spaced.size()), &length);
    if (!decoded) {
        return spaced;
    }
    std::string out(decoded, static_cast<size_t>(length));
    curl_free(decoded);
    return out;
}

bool formFields(std::string_view form, HttpFields& fields, size_t limit)
{
    while (!form.empty()) {
        // Without a '&' the pair is the whole rest. Removing end + 1 characters also drops the
        // separator, capped at the size for the last pair.
        const size_t end = std::min(form.find('&'), form.size());
        const std::string_view pair = form.substr(0, end);
        form.remove_prefix(std::min(end + 1, form.size()));
        // Empty pairs, as in "a=1&&b=2", are skipped and do not count toward the limit.
        if (pair.empty()) {
            continue;
        }
        // The limit counts fields already in the list. Meeting another non-empty pair at the limit
        // returns false, and the fields read so far stay in place.
        if (fields.size() >= limit) {
            return false;
        }
        // A pair without '=' gets an empty value, so "flag" becomes ("flag", "").
        const size_t equals = pair.find('=');
        fields.emplace_back(formDecode(pair.substr(0, equals)),
                            equals == std::string_view::npos ? std::string() : formDecode(pair.substr(equals + 1)));
    }
    return true;
}

HttpFields formFields(std::string_view form)
{
    HttpFields fields;
    // With SIZE_MAX as the limit the false result cannot occur, so it is ignored.
    formFields(form, fields, SIZE_MAX);
    return fields;
}

std::string formEncode(const HttpFields& fields)
{
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) {
            out.push_back('&');
        }
        percentEncode(name, out);
        // Every field gets an '=' even when its value is empty, and an empty list encodes as "".
        out.push_back('=');
        percentEncode(value, out);
    }
    return out;
}

HttpError offlineError()
{
    return {HttpError::Kind::Network, 0, describeHttpFailure(HttpFailure::NotConnectedToInternet)};
}

// The Tuned profile starts with a 10-second timeout and any other with 60. makeTransfer reads
// timeoutInterval again for every request.
HttpClient::HttpClient(Profile profile)
    : timeoutInterval(profile == Profile::Tuned ? 10.0 : 60.0), profile_(profile)
{
}

HttpTaskPtr HttpClient::fetchJson(const std::string& url, const HttpFields& parameters, JsonSuccess success,
                                  Failure failure)
{
    // The parameters go into the query string. With none, the URL is used unchanged.
    const std::string full = appendQuery(url, formEncode(parameters));
    auto transfer = makeTransfer(*this, full);
    transfer->reply = net::Transfer::Reply::Json;
    transfer->jsonSuccess = std::move(success);
    transfer->failure = std::move(failure);
    return start(std::move(transfer));
}

HttpTaskPtr HttpClient::postForm(const std::string& url, const HttpFields& parameters, JsonSuccess success,
                                 Failure failure)
{
    auto transfer = makeTransfer(*this, url);
    transfer->reply = net::Transfer::Reply::Json;
    transfer->post = true;
    // Here the same encoding goes into the body, and the URL stays as given.
    transfer->formBody = formEncode(parameters);
    transfer->jsonSuccess = std::move(success);
    transfer->failure = std::move(failure);
    return start(std::move(transfer));
}

HttpTaskPtr HttpClient::postMultipart(const std::string& url, const HttpFields& parameters,
                                      std::vector<HttpFilePart> parts, Progress uploadProgress, DataSuccess success,
                                      Failure failure)
{
    auto transfer = makeTransfer(*this, url);
    transfer->reply = net::Transfer::Reply::Bytes;
    transfer->post = true;
    // Being multipart sends this transfer to the worker engine, whether or not it has a progress
    // callback.
    transfer->multipart = true;
    transfer->multipartFields = parameters;
    transfer->fileParts = std::move(parts);
    transfer->progress = std::move(uploadProgress);
    transfer->dataSuccess = std::move(success);
    transfer->failure = std::move(failure);
    return start(std::move(transfer));
}

HttpTaskPtr HttpClient::fetchData(const std::string& url, const HttpFields& parameters, Progress downloadProgress,
                                  DataSuccess success, Failure failure)
{
    const std::string full = appendQuery(url, formEncode(parameters));
    auto transfer = makeTransfer(*this, full);
    transfer->reply = net::Transfer::Reply::Bytes;
    transfer->checkContentType = true;
    // With a progress callback this fetch runs on the worker; without one it runs on the main
    // loop.
    transfer->progress = std::move(downloadProgress);
    transfer->dataSuccess = std::move(success);
    transfer->failure = std::move(failure);
    return start(std::move(transfer));
}

HttpTaskPtr HttpClient::downloadToFile(const std::string& url, const std::string& destination, Progress progress,
                                       FileSuccess success, Failure failure)
{
    auto transfer = makeTransfer(*this, url);
    transfer->reply = net::Transfer::Reply::File;
    transfer->destination = destination;
    transfer->progress = std::move(progress);
    transfer->fileSuccess = std::move(success);
    transfer->failure = std::move(failure);
    return start(std::move(transfer));
}

void HttpClient::redirect(const std::string& hostPort, const std::string& targetHostPort)
{
    auto& table = redirectTable();
    std::lock_guard lock(table.mutex);
    // Calling redirects first loads the environment entries, so a later first read cannot
    // overwrite this one. The version moves so connectToVersion reports the change.
    redirects(table)[hostPort] = targetHostPort;
    ++table.version;
}

void HttpClient::removeRedirect(const std::string& hostPort)
{
    auto& table = redirectTable();
    std::lock_guard lock(table.mutex);
    redirects(table).erase(hostPort);
    ++table.version;
}

void HttpClient::clearRedirects()
{
    auto& table = redirectTable();
    std::lock_guard lock(table.mutex);
    redirects(table).clear();
    ++table.version;
}

bool HttpClient::closeIdleConnections(double timeout)
{
    ResumableDownloader::closeIdleConnections();
    const bool loopClosed = net::Engine::onLoop().closeIdleConnections(timeout);
    // The loop engine's answer is taken first, so both engines are asked every time. The result is
    // true only when both report true.
    return net::Engine::shared().closeIdleConnections(timeout) && loopClosed;
}

void HttpClient::endTransfers(double timeout)
{
    // Unanswered transfers are ended first, then resumable downloads, then idle connections are
    // closed with the same timeout.
    auto live = net::Transfer::live();
    for (const auto& transfer : live) {
        transfer->endUnanswered();
    }
    ResumableDownloader::endDownloads(timeout);
    closeIdleConnections(timeout);
    // The transfers no one else holds go here, on the main thread.
    live.clear();
}

size_t HttpClient::transfersInFlight()
{
    // Sums both engines and the resumable downloader, so the count is zero only when all three are
    // idle.
    return net::Engine::shared().inFlight() + net::Engine::onLoop().inFlight() + ResumableDownloader::transfersInFlight();
}

size_t HttpClient::transfersBegun()
{
    return net::Engine::shared().begun() + net::Engine::onLoop().begun() + ResumableDownloader::transfersBegun();
}

}  // namespace platform
