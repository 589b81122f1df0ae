#include "platform/net/HttpClient.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/net/HttpTransfer.h"

namespace platform {
namespace {

struct RedirectTable {
    std::mutex mutex;
    std::map<std::string, std::string> entries;  // "host:port" -> "addr:port"
    bool environmentRead = false;
};

// Splits "host:port:addr:port" after its second colon.
bool splitEntry(const std::string& entry, std::string& from, std::string& to)
{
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
        if (const char* value = std::getenv("LUNAVY_CONNECT_TO")) {
            std::string list(value);
            size_t start = 0;
            while (start <= list.size()) {
                size_t comma = list.find(',', start);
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

bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void percentEncode(const std::string& text, std::string& out)
{
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
}

std::shared_ptr<net::Transfer> makeTransfer(const HttpClient& client, const std::string& url)
{
    auto transfer = std::make_shared<net::Transfer>();
    transfer->profile = client.profile();
    transfer->timeout = client.timeoutInterval > 0 ? client.timeoutInterval : 60;
    transfer->headerFields = client.headerFields;
    transfer->url = url;
    return transfer;
}

HttpTaskPtr start(std::shared_ptr<net::Transfer> transfer)
{
    net::Engine::shared().start(transfer);
    return transfer;
}

}  // namespace

namespace net {

std::vector<std::string> connectToEntries()
{
    auto& table = redirectTable();
    std::lock_guard lock(table.mutex);
    std::vector<std::string> entries;
    for (const auto& [from, to] : redirects(table)) {
        entries.push_back(from + ":" + to);
    }
    return entries;
}

}  // namespace net

std::string formEncode(const HttpFields& fields)
{
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) {
            out.push_back('&');
        }
        percentEncode(name, out);
        out.push_back('=');
        percentEncode(value, out);
    }
    return out;
}

HttpClient::HttpClient(Profile profile)
    : timeoutInterval(profile == Profile::Tuned ? 10.0 : 60.0), profile_(profile)
{
}

HttpTaskPtr HttpClient::fetchJson(const std::string& url, const HttpFields& parameters, JsonSuccess success,
                                  Failure failure)
{
    std::string full = url;
    if (!parameters.empty()) {
        full += (url.find('?') == std::string::npos ? '?' : '&');
        full += formEncode(parameters);
    }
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
    std::string full = url;
    if (!parameters.empty()) {
        full += (url.find('?') == std::string::npos ? '?' : '&');
        full += formEncode(parameters);
    }
    auto transfer = makeTransfer(*this, full);
    transfer->reply = net::Transfer::Reply::Bytes;
    transfer->checkContentType = true;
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
    redirects(table)[hostPort] = targetHostPort;
}

void HttpClient::removeRedirect(const std::string& hostPort)
{
    auto& table = redirectTable();
    std::lock_guard lock(table.mutex);
    redirects(table).erase(hostPort);
}

void HttpClient::clearRedirects()
{
    auto& table = redirectTable();
    std::lock_guard lock(table.mutex);
    redirects(table).clear();
}

bool HttpClient::closeIdleConnections(double timeout)
{
    return net::Engine::shared().closeIdleConnections(timeout);
}

size_t HttpClient::transfersInFlight()
{
    return net::Engine::shared().inFlight();
}

}  // namespace platform
