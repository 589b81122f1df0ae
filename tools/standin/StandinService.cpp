#include "tools/standin/StandinService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <semaphore>
#include <string_view>
#include <thread>
#include <unordered_set>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/graphics/Image.h"
#include "platform/services/Crypto.h"
#include "tools/standin/AgreementPage.h"

namespace standin {
namespace {

constexpr const char* kSalt = "Lp7Rw2Nx(TK4#Hzd_mVb%9Q";
constexpr const char* kPrefix = "/a2a/";

using Clock = std::chrono::steady_clock;
using Fields = std::vector<std::pair<std::string, std::string>>;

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

bool startsWithCaseless(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && strncasecmp(text.data(), start.data(), start.size()) == 0;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The parameters of a header value such as `form-data; name="a"; filename="b"`
// (names in lower case, values unquoted), after its first item.
std::map<std::string, std::string> headerParameters(std::string_view value)
{
    std::map<std::string, std::string> parameters;
    size_t i = value.find(';');
    while (i != std::string_view::npos && i < value.size()) {
        ++i;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) {
            ++i;
        }
        const size_t eq = value.find('=', i);
        const size_t semicolon = value.find(';', i);
        if (eq == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < eq)) {
            i = semicolon;
            continue;
        }
        std::string name(trimmed(value.substr(i, eq - i)));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string text;
        i = eq + 1;
        if (i < value.size() && value[i] == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) {
                    ++i;
                }
                text += value[i];
            }
            i = value.find(';', i);
        } else {
            const size_t end = std::min(value.find(';', i), value.size());
            text = std::string(trimmed(value.substr(i, end - i)));
            i = end < value.size() ? end : std::string_view::npos;
        }
        parameters.emplace(std::move(name), std::move(text));
    }
    return parameters;
}

// Cuts a text to at most `limit` bytes, at the start of a UTF-8 character.
void cutText(std::string& text, size_t limit)
{
    if (text.size() <= limit) {
        return;
    }
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) {
        --limit;
    }
    text.resize(limit);
    text.shrink_to_fit();
}

// The content type a served file is answered with, by its extension.
const char* contentTypeOf(const std::string& path)
{
    static const std::map<std::string, const char*, std::less<>> types = {
        {"css", "text/css"},
        {"csv", "text/csv"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"txt", "text/plain"},
        {"vtt", "text/vtt"},
        {"apng", "image/apng"},
        {"avif", "image/avif"},
        {"bmp", "image/bmp"},
        {"gif", "image/gif"},
        {"png", "image/png"},
        {"svg", "image/svg+xml"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"mp4", "video/mp4"},
        {"mpeg", "video/mpeg"},
        {"webm", "video/webm"},
        {"mp3", "audio/mp3"},
        {"mpga", "audio/mpeg"},
        {"weba", "audio/webm"},
        {"wav", "audio/wave"},
        {"otf", "font/otf"},
        {"ttf", "font/ttf"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"7z", "application/x-7z-compressed"},
        {"atom", "application/atom+xml"},
        {"pdf", "application/pdf"},
        {"json", "application/json"},
        {"rss", "application/rss+xml"},
        {"tar", "application/x-tar"},
        {"xht", "application/xhtml+xml"},
        {"xhtml", "application/xhtml+xml"},
        {"xslt", "application/xslt+xml"},
        {"xml", "application/xml"},
        {"gz", "application/gzip"},
        {"zip", "application/zip"},
        {"wasm", "application/wasm"},
    };
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "text/plain";
    }
    const auto it = types.find(std::string_view(path).substr(dot + 1));
    return it != types.end() ? it->second : "text/plain";
}

platform::Json refusal(const char* message)
{
    return {{"success", 0}, {"code", 0}, {"message", message}, {"data", nullptr}};
}

// ---------------------------------------------------------------------------
// Byte ranges

// The ranges of a Range header, as (first, last) with -1 for a side left
// open ("-N" is (-1, N): the last N bytes).
using Ranges = std::vector<std::pair<int64_t, int64_t>>;

bool parseNumber(std::string_view text, int64_t& number)
{
    if (text.empty()) {
        number = -1;
        return true;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && number >= 0;
}

// Reads "bytes=0-9,20-,-5", at most kRangeLimit + 1 of them (more are
// answered as the whole); false when the header is no such list.
bool parseRanges(std::string_view header, Ranges& ranges)
{
    header = trimmed(header);
    if (!startsWithCaseless(header, "bytes=")) {
        return false;
    }
    header.remove_prefix(6);
    while (!header.empty() && ranges.size() <= StandinService::kRangeLimit) {
        const size_t end = std::min(header.find(','), header.size());
        const std::string_view range = trimmed(header.substr(0, end));
        header.remove_prefix(std::min(end + 1, header.size()));
        const size_t dash = range.find('-');
        int64_t first = 0;
        int64_t last = 0;
        if (dash == std::string_view::npos || !parseNumber(range.substr(0, dash), first) ||
            !parseNumber(range.substr(dash + 1), last) || (first < 0 && last < 0) ||
            (first >= 0 && last >= 0 && last < first)) {
            return false;
        }
        ranges.emplace_back(first, last);
    }
    return !ranges.empty();
}

// What a request's ranges come to against a body of `size` bytes.
enum class RangesAre {
    Taken,           // a few that do not overlap, each within the file: `ranges` holds them resolved
    Whole,           // too many or overlapping: the whole file is answered
    NotSatisfiable,  // one starts past the end, or the file is empty
};

RangesAre resolveRanges(Ranges& ranges, uint64_t size)
{
    if (ranges.size() > StandinService::kRangeLimit) {
        return RangesAre::Whole;
    }
    Ranges resolved;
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

std::string contentRange(int64_t first, int64_t last, uint64_t size)
{
    return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
}

// ---------------------------------------------------------------------------
// What a request is answered with

// Made on a worker (or where the library runs, for a refusal of the head),
// handed to the connection as the answer is queued.
struct Answer {
    unsigned status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int file = -1;  // when open, the answer is `length` bytes of it from `offset`, not `body`
    uint64_t offset = 0;
    uint64_t length = 0;

    Answer() = default;
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    Answer& operator=(Answer&& other) noexcept
    {
        std::swap(status, other.status);
        std::swap(contentType, other.contentType);
        std::swap(headers, other.headers);
        std::swap(body, other.body);
        std::swap(file, other.file);
        std::swap(offset, other.offset);
        std::swap(length, other.length);
        return *this;
    }
    Answer(Answer&& other) noexcept { *this = std::move(other); }
    ~Answer()
    {
        if (file >= 0) {
            close(file);
        }
    }

    static Answer json(const platform::Json& reply, unsigned status = 200)
    {
        Answer answer;
        answer.status = status;
        answer.contentType = "application/json";
        answer.body = reply.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
        return answer;
    }
    static Answer empty(unsigned code)
    {
        Answer answer;
        answer.status = code;
        return answer;
    }
};

// A body made in memory (a page, a reply) takes one range at most; any other
// Range is answered with the whole.
void takeOneRange(Answer& answer, const std::string& header)
{
    Ranges ranges;
    if (header.empty() || answer.status != 200 || !parseRanges(header, ranges) || ranges.size() != 1) {
        return;
    }
    const uint64_t size = answer.body.size();
    switch (resolveRanges(ranges, size)) {
    case RangesAre::Taken:
        answer.status = 206;
        answer.headers.emplace_back("Content-Range", contentRange(ranges[0].first, ranges[0].second, size));
        answer.body = answer.body.substr(ranges[0].first, ranges[0].second - ranges[0].first + 1);
        break;
    case RangesAre::Whole:
        break;
    case RangesAre::NotSatisfiable:
        answer.status = 416;
        answer.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        answer.body.clear();
        answer.contentType.clear();
        break;
    }
}

std::string multipartBoundary()
{
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string boundary = "standin-byteranges-";
    for (int i = 0; i < 24; ++i) {
        boundary += letters[random() % (sizeof(letters) - 1)];
    }
    return boundary;
}

// A served file, whole or its byte ranges: a few that do not overlap are
// answered as asked (several as multipart/byteranges); more, or overlapping
// ones, get the whole file; one past its end "range not satisfiable".
Answer fileAnswer(const std::string& path, const std::string& rangeHeader)
{
    Answer answer;
    answer.file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (answer.file < 0 || fstat(answer.file, &info) != 0 || !S_ISREG(info.st_mode)) {
        return Answer::empty(404);
    }
    const uint64_t size = uint64_t(info.st_size);
    const char* type = contentTypeOf(path);
    answer.contentType = type;
    answer.length = size;
    Ranges ranges;
    if (rangeHeader.empty() || !parseRanges(rangeHeader, ranges)) {
        return answer;
    }
    switch (resolveRanges(ranges, size)) {
    case RangesAre::Whole:
        return answer;
    case RangesAre::NotSatisfiable: {
        Answer refused = Answer::empty(416);
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    case RangesAre::Taken:
        break;
    }
    answer.status = 206;
    if (ranges.size() == 1) {
        answer.offset = uint64_t(ranges[0].first);
        answer.length = uint64_t(ranges[0].second - ranges[0].first + 1);
        answer.headers.emplace_back("Content-Range", contentRange(ranges[0].first, ranges[0].second, size));
        return answer;
    }
    // Ranges that do not overlap come to no more than the file.
    const std::string boundary = multipartBoundary();
    for (const auto& [first, last] : ranges) {
        answer.body += "--" + boundary + "\r\nContent-Type: " + type + "\r\nContent-Range: " +
                       contentRange(first, last, size) + "\r\n\r\n";
        const size_t at = answer.body.size();
        answer.body.resize(at + size_t(last - first + 1));
        size_t done = 0;
        while (done < size_t(last - first + 1)) {
            const ssize_t read = pread(answer.file, answer.body.data() + at + done, last - first + 1 - done,
                                       off_t(first) + off_t(done));
            if (read <= 0) {
                return Answer::empty(500);
            }
            done += size_t(read);
        }
        answer.body += "\r\n";
    }
    answer.body += "--" + boundary + "--\r\n";
    close(answer.file);
    answer.file = -1;
    answer.contentType = "multipart/byteranges; boundary=" + boundary;
    return answer;
}

// ---------------------------------------------------------------------------
// A multipart body, read as it streams in

class MultipartReader {
public:
    struct Part {
        std::string name;
        std::string filename;
        std::string contentType;
    };
    enum class Result { Reading, Malformed, HeadTooLong };
    // The longest head a part may have (its name and file name within it).
    static constexpr size_t kPartHeadLimit = 16 * 1024;

    explicit MultipartReader(const std::string& boundary) : delimiter_("\r\n--" + boundary)
    {
        // The first delimiter has no line break before it.
        buffer_ = "\r\n";
    }

    // Takes the next bytes of the body: `part` for each part's head, `data`
    // for its bytes, in pieces.
    template <typename OnPart, typename OnData>
    Result feed(const char* bytes, size_t size, OnPart&& part, OnData&& data)
    {
        buffer_.append(bytes, size);
        size_t at = 0;
        Result result = Result::Reading;
        while (result == Result::Reading) {
            const std::string_view rest = std::string_view(buffer_).substr(at);
            if (state_ == State::Preamble || state_ == State::Body) {
                const size_t found = rest.find(delimiter_);
                if (found == std::string_view::npos) {
                    // Keep what may be the start of a delimiter.
                    const size_t sure = rest.size() >= delimiter_.size() ? rest.size() - delimiter_.size() + 1 : 0;
                    if (state_ == State::Body && sure > 0) {
                        data(rest.data(), sure);
                    }
                    at += sure;
                    break;
                }
                if (state_ == State::Body && found > 0) {
                    data(rest.data(), found);
                }
                at += found + delimiter_.size();
                state_ = State::AfterDelimiter;
            } else if (state_ == State::AfterDelimiter) {
                if (rest.size() < 2) {
                    break;
                }
                if (rest.substr(0, 2) == "--") {
                    state_ = State::Done;
                    continue;
                }
                const size_t lineEnd = rest.find("\r\n");
                if (lineEnd == std::string_view::npos) {
                    if (rest.size() > 64) {
                        result = Result::Malformed;
                    }
                    break;
                }
                if (!trimmed(rest.substr(0, lineEnd)).empty()) {
                    result = Result::Malformed;
                    break;
                }
                at += lineEnd + 2;
                state_ = State::Head;
            } else if (state_ == State::Head) {
                const size_t headEnd = rest.find("\r\n\r\n");
                if (headEnd == std::string_view::npos) {
                    if (rest.size() > kPartHeadLimit) {
                        result = Result::HeadTooLong;
                    }
                    break;
                }
                if (headEnd > kPartHeadLimit) {
                    result = Result::HeadTooLong;
                    break;
                }
                Part parsed;
                if (!parseHead(rest.substr(0, headEnd + 2), parsed)) {
                    result = Result::Malformed;
                    break;
                }
                at += headEnd + 4;
                state_ = State::Body;
                part(std::move(parsed));
            } else {  // Done: what follows the last delimiter is passed over
                at = buffer_.size();
                break;
            }
        }
        buffer_.erase(0, at);
        return result;
    }

    // Whether the closing delimiter came.
    bool complete() const { return state_ == State::Done; }

private:
    enum class State { Preamble, AfterDelimiter, Head, Body, Done };

    static bool parseHead(std::string_view head, Part& part)
    {
        bool disposition = false;
        while (!head.empty()) {
            const size_t end = head.find("\r\n");
            const std::string_view line = head.substr(0, end);
            head.remove_prefix(std::min(end + 2, head.size()));
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                continue;
            }
            const std::string_view name = trimmed(line.substr(0, colon));
            const std::string_view value = trimmed(line.substr(colon + 1));
            if (name.size() == 19 && startsWithCaseless(name, "content-disposition")) {
                if (!startsWithCaseless(value, "form-data")) {
                    return false;
                }
                auto parameters = headerParameters(value);
                part.name = std::move(parameters["name"]);
                part.filename = std::move(parameters["filename"]);
                disposition = true;
            } else if (name.size() == 12 && startsWithCaseless(name, "content-type")) {
                part.contentType = std::string(value);
            }
        }
        return disposition;
    }

    const std::string delimiter_;
    std::string buffer_;
    State state_ = State::Preamble;
};

// ---------------------------------------------------------------------------
// The workers that answer whole requests

// Made as the requests come: a new one only when every worker made so far
// is busy, up to `limit`; the rest of the requests wait their turn.
class Workers {
public:
    explicit Workers(size_t limit) : limit_(limit) {}
    ~Workers() { stop(); }

    void post(std::function<void()> job)
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (jobs_.size() > idle_ && threads_.size() < limit_) {
            threads_.emplace_back([this] { run(); });
        } else {
            available_.notify_one();
        }
    }

    // Ends every worker once the jobs posted are done.
    void stop()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            threads.swap(threads_);
        }
        available_.notify_all();
        for (auto& thread : threads) {
            thread.join();
        }
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }

private:
    void run()
    {
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                available_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                --idle_;
                if (jobs_.empty()) {
                    return;  // stopping, nothing left
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    const size_t limit_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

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

struct StandinService::Impl {
    std::string demoFolder;
    bool verbose = false;
    mutable std::mutex mutex;
    std::deque<ServiceRequest> requests;  // summaries of the latest kLoggedRequests
    size_t loggedBytes = 0;               // what they hold
    struct Route {
        Handler handler;
        bool forMember = false;
        bool takesUploads = false;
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
    int wake = -1;  // an eventfd that wakes the thread
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> deadlineMs{std::chrono::milliseconds(kRequestDeadline).count()};
    Workers workers{kWorkers};
    int port = 0;
    std::mutex serving;
    // Under `serving`:
    std::unordered_set<Connection*> connections;
    size_t suspended = 0;  // requests waiting aside for a worker's answer
    Clock::time_point threadWakes = Clock::time_point::max();  // when the waiting thread wakes by itself

    // The served file a GET of `path` reads, "" for none.
    std::string servedFile(const std::string& path) const;
    Route routeOf(const std::string& path) const;

    // The reply to a request that passed the checks; `found` false when no
    // handler and no demo reply has its path.
    platform::Json reply(ServiceRequest& request, bool& found);
    // Checks the pictures of a request (UploadedFile::decodes and sizes);
    // the refusal's message, or nullptr.
    const char* checkPictures(std::vector<UploadedFile>& files) const;
    std::function<void()> pictureCheckHook;
    void log(ServiceRequest request);

    // On a worker: what a whole request is answered with.
    Answer answer(Exchange& exchange);
    Answer answerService(Exchange& exchange);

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
    MHD_Result queue(Exchange& exchange, Answer answer);
    void suspend(Exchange& exchange, std::function<void(Exchange&)> work);
};

// A request read from a connection and answered.
struct StandinService::Impl::Exchange {
    Connection* connection = nullptr;
    ServiceRequest request;
    std::string path;      // the URL's path, decoded
    bool service = false;  // below "/a2a/"
    std::string range;     // its Range header
    enum class Body { Form, Multipart, PassedOver } body = Body::PassedOver;
    std::string form;  // a form's body so far
    std::unique_ptr<MultipartReader> multipart;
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
    Answer answer;
};

// A connection of the server: what it sends now, and since when.
struct StandinService::Impl::Connection {
    MHD_Connection* connection = nullptr;
    int socket = -1;
    // Since when a request's head and body have been awaited: the start of
    // the connection, the first line of its request, or its last answer.
    Clock::time_point since = Clock::now();
    bool awaited = true;
    std::string target;  // the raw target (path and query) of its request
    std::unique_ptr<Exchange> exchange;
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

StandinService::Impl::Route StandinService::Impl::routeOf(const std::string& path) const
{
    std::lock_guard lock(mutex);
    auto it = handlers.find(path);
    if (it != handlers.end()) {
        return it->second;
    }
    for (const auto& [key, route] : handlers) {
        if (!key.empty() && key.back() == '*' && path.compare(0, key.size() - 1, key, 0, key.size() - 1) == 0) {
            return route;
        }
    }
    return {};
}

platform::Json StandinService::Impl::reply(ServiceRequest& request, bool& found)
{
    found = true;
    const Route route = routeOf(request.path);
    if (route.forMember && request.member.empty()) {
        return {{"success", 0}, {"code", 0}, {"message", kLoginFirst}, {"data", nullptr}};
    }
    // Before the lock the handlers answer under: the decoding of one
    // request's pictures holds no other request.
    if (route.handler && route.takesUploads) {
        if (const char* refused = checkPictures(request.files)) {
            return {{"success", 0}, {"code", 0}, {"message", refused}, {"data", nullptr}};
        }
    }
    // What the path needs before its handler (a password's hash, pictures
    // encoded again), outside every lock too.
    if (route.handler) {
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

Answer StandinService::Impl::answer(Exchange& exchange)
{
    const std::string& method = exchange.request.method;
    if (method == "GET" || method == "HEAD") {
        // A served file first, then a web page (asked for like any page: no
        // sign) at its exact path, some of them among the service's own addresses.
        const std::string file = servedFile(exchange.path);
        if (!file.empty()) {
            return fileAnswer(file, exchange.range);
        }
        std::unique_lock lock(mutex);
        const auto page = pages.find(exchange.path);
        if (page != pages.end()) {
            if (page->second.make) {
                page->second.html = page->second.make();
                page->second.make = nullptr;
            }
            Answer answer;
            answer.contentType = "text/html; charset=utf-8";
            answer.body = page->second.html;
            lock.unlock();
            takeOneRange(answer, exchange.range);
            return answer;
        }
        if (!exchange.service) {
            return Answer::empty(404);
        }
    }
    Answer answer = answerService(exchange);
    takeOneRange(answer, exchange.range);
    return answer;
}

Answer StandinService::Impl::answerService(Exchange& exchange)
{
    ServiceRequest& request = exchange.request;
    const char* refused = exchange.refused;
    // Every request is signed over its fields in their order, an upload's too.
    const std::string sign = request.parameter("sign");
    request.signatureValid =
        !sign.empty() && !request.parameter("ts").empty() && sign == expectedSign(request.parameters);
    if (memberLookup && !exchange.memberKnown) {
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
    return Answer::json(body, found ? 200 : 404);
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
            cutText(name, kLoggedText);
            cutText(value, kLoggedText);
        }
    }
    for (auto& file : request.files) {
        std::string().swap(file.content);
        cutText(file.name, kLoggedText);
        cutText(file.filename, kLoggedText);
        cutText(file.contentType, kLoggedText);
    }
    request.prepared.reset();
    cutText(request.path, kLoggedText);
    const size_t bytes = summaryBytes(request);
    std::lock_guard lock(mutex);
    requests.push_back(std::move(request));
    loggedBytes += bytes;
    while (requests.size() > kLoggedRequests || (loggedBytes > kLoggedBytes && requests.size() > 1)) {
        loggedBytes -= summaryBytes(requests.front());
        requests.pop_front();
    }
}

// ---------------------------------------------------------------------------
// The server's thread

StandinService::Impl::Connection* StandinService::Impl::connectionOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Connection*>(info->socket_context) : nullptr;
}

void StandinService::Impl::wakeUp() const
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake, &one, sizeof(one));
}

void StandinService::Impl::run()
{
    std::unique_lock lock(serving);
    int wait = serve();
    // Until every request a worker answers is answered.
    while (!(stopping && suspended == 0)) {
        threadWakes = wait < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(wait);
        lock.unlock();
        epoll_event events[4];
        if (epoll_wait(poll, events, 4, wait) < 0 && errno != EINTR) {
            platform::debugLog(platform::LogLevel::Warning, "standin: the server cannot wait: %s", strerror(errno));
        }
        uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t read = ::read(wake, &wakes, sizeof(wakes));
        lock.lock();
        wait = serve();
    }
}

// Runs the library over what is ready (under `serving`); the milliseconds
// until it must run again, -1 for none.
int StandinService::Impl::serve()
{
    MHD_run(daemon);
    int wait = sweep();
    MHD_UNSIGNED_LONG_LONG timeout = 0;
    if (MHD_get_timeout(daemon, &timeout) == MHD_YES) {
        const int library = int(std::min<MHD_UNSIGNED_LONG_LONG>(timeout, INT_MAX));
        wait = wait < 0 ? library : std::min(wait, library);
    }
    return wait;
}

// Closes each connection whose request did not come whole in time; the
// milliseconds until the next one's deadline, -1 for none.
int StandinService::Impl::sweep()
{
    const auto deadline = std::chrono::milliseconds(deadlineMs.load());
    const auto now = Clock::now();
    int64_t next = -1;
    for (Connection* connection : connections) {
        if (!connection->awaited || (connection->exchange && connection->exchange->suspended)) {
            continue;
        }
        const auto end = connection->since + deadline;
        if (end <= now) {
            // The library reads its end and closes it (only it closes
            // sockets, under `serving`: the socket is still this one's).
            shutdown(connection->socket, SHUT_RDWR);
            connection->awaited = false;
            continue;
        }
        const int64_t left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
        next = next < 0 ? left : std::min(next, left);
    }
    return int(std::min<int64_t>(next, INT_MAX));
}

void StandinService::Impl::suspend(Exchange& exchange, std::function<void(Exchange&)> work)
{
    exchange.suspended = true;
    ++suspended;
    MHD_suspend_connection(exchange.connection->connection);
    workers.post([this, &exchange, work = std::move(work)] {
        MHD_Connection* connection = exchange.connection->connection;
        work(exchange);
        // The last touch of the request: once resumed, the library has it
        // again. It runs only when called: here, when no one else runs it,
        // so the answer goes at once; else on the server's thread, woken.
        MHD_resume_connection(connection);
        std::unique_lock lock(serving, std::try_to_lock);
        if (!lock.owns_lock() || !daemon) {
            wakeUp();
            return;
        }
        const int wait = serve();
        // The thread's wait may have become too long for what came meanwhile.
        if (wait >= 0 && Clock::now() + std::chrono::milliseconds(wait) < threadWakes) {
            wakeUp();
        }
    });
}

MHD_Result StandinService::Impl::onRequest(MHD_Connection* mhd, const char* url, const char* method,
                                           const char* data, size_t* size, void** context)
{
    Connection* connection = connectionOf(mhd);
    if (!connection) {
        return MHD_NO;
    }
    auto* exchange = static_cast<Exchange*>(*context);
    if (!exchange) {
        connection->exchange = std::make_unique<Exchange>();
        exchange = connection->exchange.get();
        exchange->connection = connection;
        *context = exchange;
        return onHead(*connection, *exchange, url, method);
    }
    if (exchange->suspended) {  // resumed
        exchange->suspended = false;
        --suspended;
    }
    if (*size > 0) {
        if (exchange->stage == Exchange::Stage::Body) {
            onBody(*exchange, data, *size);
        }
        *size = 0;
        return MHD_YES;
    }
    switch (exchange->stage) {
    case Exchange::Stage::Body:
        return onBodyEnd(*exchange);
    case Exchange::Stage::Gated:
        exchange->stage = Exchange::Stage::Body;
        break;
    case Exchange::Stage::Answer:
        return queue(*exchange, std::move(exchange->answer));
    case Exchange::Stage::Gate:
    case Exchange::Stage::Work:
    case Exchange::Stage::Queued:
        break;
    }
    return MHD_YES;
}

MHD_Result StandinService::Impl::onHead(Connection& connection, Exchange& exchange, const char* url, const char* method)
{
    ServiceRequest& request = exchange.request;
    request.method = method;
    exchange.path = url;
    struct Head {
        ServiceRequest* request;
        bool tooLarge = false;
    } head{&request};
    MHD_get_connection_values(
        connection.connection, MHD_HEADER_KIND,
        [](void* context, MHD_ValueKind, const char* name, const char* value) {
            auto* head = static_cast<Head*>(context);
            const std::string_view text = value ? value : "";
            if (head->request->headers.size() >= kHeadLines || std::strlen(name) + text.size() > kHeadLineLimit) {
                head->tooLarge = true;
                return MHD_NO;
            }
            head->request->headers.emplace_back(name, text);
            return MHD_YES;
        },
        &head);
    if (stopping) {
        return MHD_NO;
    }
    const bool service = exchange.service = exchange.path.rfind(kPrefix, 0) == 0;
    request.path = service ? exchange.path.substr(std::string(kPrefix).size()) : exchange.path;
    if (head.tooLarge) {
        log(request);
        return queue(exchange, Answer::json(refusal(kHeadTooLarge), 431));
    }
    exchange.range = request.header("Range");
    if (request.method == "GET" || request.method == "HEAD") {
        if (service) {
            // Query parameters in their order on the wire.
            const size_t query = connection.target.find('?');
            if (query != std::string::npos &&
                !platform::formFields(std::string_view(connection.target).substr(query + 1), request.parameters, kFormFields)) {
                exchange.refused = kFormTooLong;
            }
        }
        return MHD_YES;  // a body it carries is passed over
    }
    if (request.method != "POST" || !service) {
        return queue(exchange, Answer::empty(404));
    }
    // Longer than any upload may be: refused from its length, unread.
    const char* length = MHD_lookup_connection_value(connection.connection, MHD_HEADER_KIND, "Content-Length");
    uint64_t declared = 0;
    if (length && std::from_chars(length, length + std::strlen(length), declared).ec == std::errc() &&
        declared > kBodyLimit) {
        exchange.refused = kUploadTooLarge;
        log(request);
        return queue(exchange, Answer::json(refusal(kUploadTooLarge)));
    }
    const std::string type = request.header("Content-Type");
    if (!startsWithCaseless(type, "multipart/form-data")) {
        exchange.body = Exchange::Body::Form;
        return MHD_YES;
    }
    exchange.body = Exchange::Body::Multipart;
    const std::string boundary = headerParameters(type)["boundary"];
    if (boundary.empty() || boundary.size() > 200) {
        exchange.refused = "请求内容不完整";
        exchange.body = Exchange::Body::PassedOver;
        return MHD_YES;
    }
    exchange.multipart = std::make_unique<MultipartReader>(boundary);
    // File parts are read only on a path that takes uploads, and for a
    // member's upload once the token names her (her lookup may wait for the
    // world, so a worker makes it, the connection aside meanwhile).
    const Route route = routeOf(request.path);
    if (!route.takesUploads) {
        return MHD_YES;
    }
    if (!route.forMember) {
        exchange.uploadsTaken = true;
        return MHD_YES;
    }
    std::function<std::string(const std::string&)> lookup;
    {
        std::lock_guard lock(mutex);
        lookup = memberLookup;
    }
    if (!lookup) {
        exchange.memberKnown = true;
        return MHD_YES;
    }
    exchange.stage = Exchange::Stage::Gate;
    suspend(exchange, [lookup](Exchange& gated) {
        gated.request.member = lookup(gated.request.header("token"));
        gated.memberKnown = true;
        gated.uploadsTaken = !gated.request.member.empty();
        gated.stage = Exchange::Stage::Gated;
    });
    return MHD_YES;
}

void StandinService::Impl::onBody(Exchange& exchange, const char* data, size_t size)
{
    exchange.bodyBytes += size;
    if (exchange.bodyBytes > kBodyLimit && !exchange.refused) {
        exchange.refused = kUploadTooLarge;
    }
    if (exchange.refused || exchange.body == Exchange::Body::PassedOver) {
        return;  // read to the end, so that the connection stays usable
    }
    if (exchange.body == Exchange::Body::Form) {
        if (exchange.form.size() + size > kFormLimit) {
            exchange.refused = kFormTooLong;
            std::string().swap(exchange.form);
        } else {
            exchange.form.append(data, size);
        }
        return;
    }
    ServiceRequest& request = exchange.request;
    const auto result = exchange.multipart->feed(
        data, size,
        [&](MultipartReader::Part&& part) {
            if (exchange.refused) {
                return;
            }
            // Every part's name counts towards the form's bytes.
            exchange.formBytes += part.name.size();
            if (exchange.formBytes > kFormLimit || request.parameters.size() + request.files.size() >= kFormFields) {
                exchange.refused = kFormTooLong;
            } else if (part.filename.empty()) {
                request.parameters.emplace_back(std::move(part.name), std::string());
                exchange.into = Exchange::Into::Field;
                return;
            } else if (!exchange.uploadsTaken) {
                // Not read: a path that takes no upload, or a member's upload
                // with no member (refused at her gate, kLoginFirst).
                if (!exchange.memberKnown) {
                    exchange.refused = kUploadNotTaken;
                }
            } else if (request.files.size() < kUploadParts) {
                request.files.push_back({std::move(part.name), std::move(part.filename), std::move(part.contentType), {}, 0});
                exchange.into = Exchange::Into::File;
                return;
            } else {
                exchange.refused = "上传的图片太多";
            }
            exchange.into = Exchange::Into::Nothing;
        },
        [&](const char* bytes, size_t count) {
            if (exchange.refused) {
                return;
            }
            if (exchange.into == Exchange::Into::Field) {
                exchange.formBytes += count;
                if (exchange.formBytes > kFormLimit) {
                    exchange.refused = kFormTooLong;
                } else {
                    request.parameters.back().second.append(bytes, count);
                }
            } else if (exchange.into == Exchange::Into::File) {
                UploadedFile& file = request.files.back();
                file.size += count;
                if (file.size > kUploadLimit) {
                    // Not kept: what came of it is let go, the rest passed over.
                    exchange.refused = kUploadTooLarge;
                } else {
                    file.content.append(bytes, count);
                }
            }
        });
    if (result == MultipartReader::Result::HeadTooLong && !exchange.refused) {
        exchange.refused = kFormTooLong;
    } else if (result == MultipartReader::Result::Malformed && !exchange.refused) {
        exchange.refused = "请求内容不完整";
    }
    if (exchange.refused) {
        for (auto& file : request.files) {
            std::string().swap(file.content);
        }
        exchange.body = Exchange::Body::PassedOver;
        exchange.multipart.reset();
    }
}

MHD_Result StandinService::Impl::onBodyEnd(Exchange& exchange)
{
    if (stopping) {
        return MHD_NO;
    }
    if (!exchange.refused && exchange.body == Exchange::Body::Form &&
        !platform::formFields(exchange.form, exchange.request.parameters, kFormFields)) {
        exchange.refused = kFormTooLong;
    }
    std::string().swap(exchange.form);
    if (!exchange.refused && exchange.body == Exchange::Body::Multipart && !exchange.multipart->complete()) {
        exchange.refused = "请求内容不完整";
    }
    exchange.multipart.reset();
    if (exchange.refused) {
        for (auto& file : exchange.request.files) {
            std::string().swap(file.content);
        }
    }
    // The request came whole: no deadline while it is answered.
    exchange.connection->awaited = false;
    exchange.stage = Exchange::Stage::Work;
    suspend(exchange, [this](Exchange& whole) {
        try {
            whole.answer = answer(whole);
        } catch (const std::exception& error) {
            platform::debugLog(platform::LogLevel::Warning, "standin: %s %s failed: %s", whole.request.method.c_str(),
                               whole.path.c_str(), error.what());
            whole.answer = Answer::empty(500);
        } catch (...) {
            whole.answer = Answer::empty(500);
        }
        whole.stage = Exchange::Stage::Answer;
    });
    return MHD_YES;
}

MHD_Result StandinService::Impl::queue(Exchange& exchange, Answer answer)
{
    exchange.stage = Exchange::Stage::Queued;
    MHD_Response* response = nullptr;
    if (answer.file >= 0) {
        response = MHD_create_response_from_fd_at_offset64(answer.length, answer.file, answer.offset);
        if (response) {
            answer.file = -1;  // the response's now
        }
    } else {
        auto* body = new std::string(std::move(answer.body));
        response = MHD_create_response_from_buffer_with_free_callback_cls(
            body->size(), body->data(), [](void* text) { delete static_cast<std::string*>(text); }, body);
        if (!response) {
            delete body;
        }
    }
    if (!response) {
        return MHD_NO;
    }
    if (!answer.contentType.empty()) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    }
    for (const auto& [name, value] : answer.headers) {
        MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    const MHD_Result queued = MHD_queue_response(exchange.connection->connection, answer.status, response);
    MHD_destroy_response(response);
    return queued;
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

bool StandinService::Impl::startDaemon(const sockaddr_in& address)
{
    using Notify = void (*)(void*, MHD_Connection*, void**, MHD_ConnectionNotificationCode);
    using Completed = void (*)(void*, MHD_Connection*, void**, MHD_RequestTerminationCode);
    using UriLog = void* (*)(void*, const char*, MHD_Connection*);
    using Logger = void (*)(void*, const char*, va_list);
    const Notify notify = [](void* context, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode code) {
        auto* impl = static_cast<Impl*>(context);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* made = new Impl::Connection;
            made->connection = connection;
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            made->socket = info ? info->connect_fd : -1;
            impl->connections.insert(made);
            *socketContext = made;
        } else if (auto* closed = static_cast<Impl::Connection*>(*socketContext)) {
            impl->connections.erase(closed);
            delete closed;
            *socketContext = nullptr;
        }
    };
    const Completed completed = [](void* context, MHD_Connection* mhd, void** requestContext,
                                   MHD_RequestTerminationCode) {
        auto* impl = static_cast<Impl*>(context);
        *requestContext = nullptr;
        Impl::Connection* connection = Impl::connectionOf(mhd);
        if (!connection) {
            return;
        }
        if (connection->exchange && connection->exchange->suspended) {
            --impl->suspended;
        }
        connection->exchange.reset();
        connection->target.clear();
        connection->since = Clock::now();
        connection->awaited = true;
    };
    const UriLog uriLog = [](void*, const char* uri, MHD_Connection* mhd) -> void* {
        // A request's first line: its head and body are awaited from now.
        if (Impl::Connection* connection = Impl::connectionOf(mhd)) {
            connection->target = uri;
            connection->since = Clock::now();
            connection->awaited = true;
        }
        return nullptr;
    };
    const Logger logger = [](void* context, const char* format, va_list arguments) {
        if (static_cast<Impl*>(context)->verbose) {
            char line[512];
            vsnprintf(line, sizeof(line), format, arguments);
            platform::debugLog("standin: server: %s", line);
        }
    };
    const MHD_AccessHandlerCallback access = [](void* context, MHD_Connection* connection, const char* url,
                                                const char* method, const char*, const char* data, size_t* size,
                                                void** requestContext) {
        return static_cast<Impl*>(context)->onRequest(connection, url, method, data, size, requestContext);
    };
    daemon = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG, 0, nullptr, nullptr, access, this,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<const sockaddr*>(&address), MHD_OPTION_CONNECTION_LIMIT,
        kConnectionLimit, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_CONNECTION_TIMEOUT,
        unsigned(kConnectionTimeout.count()), MHD_OPTION_LISTEN_BACKLOG_SIZE, 256u, MHD_OPTION_NOTIFY_CONNECTION,
        notify, this, MHD_OPTION_NOTIFY_COMPLETED, completed, this, MHD_OPTION_URI_LOG_CALLBACK, uriLog, this,
        MHD_OPTION_EXTERNAL_LOGGER, logger, this, MHD_OPTION_END);
    return daemon != nullptr;
}

bool StandinService::Impl::pollDaemon()
{
    const MHD_DaemonInfo* bound = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    const MHD_DaemonInfo* polled = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
    port = bound ? bound->port : -1;
    poll = epoll_create1(EPOLL_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    bool ready = port > 0 && polled && poll >= 0 && wake >= 0;
    for (const int fd : {polled ? polled->epoll_fd : -1, wake}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ready = ready && epoll_ctl(poll, EPOLL_CTL_ADD, fd, &event) == 0;
    }
    return ready;
}

bool StandinService::start(int port)
{
    Impl& impl = *impl_;
    if (impl.daemon) {
        return true;
    }
    // Pictures and files of the demo, served as files (byte ranges included).
    for (const char* folder : {"pictures", "files"}) {
        std::string path = impl.demoFolder + "/" + folder;
        if (std::filesystem::is_directory(path)) {
            impl.mounts.emplace_back(std::string("/") + folder, path);
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port > 0 ? port : 0));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!impl.startDaemon(address)) {
        impl.port = -1;
        return false;
    }
    if (!impl.pollDaemon()) {
        platform::debugLog(platform::LogLevel::Warning, "standin: the server cannot poll its connections");
        stop();
        impl.port = -1;
        return false;
    }
    // It listens already: a connection made now waits for the thread.
    impl.stopping = false;
    impl.thread = std::thread([&impl] { impl.run(); });
    return true;
}

void StandinService::stop()
{
    if (!impl_) {
        return;
    }
    Impl& impl = *impl_;
    if (impl.thread.joinable()) {
        // The thread runs until every request a worker answers is answered.
        impl.stopping = true;
        impl.wakeUp();
        impl.thread.join();
    }
    if (impl.daemon) {
        std::lock_guard lock(impl.serving);
        MHD_stop_daemon(impl.daemon);
        impl.daemon = nullptr;
    }
    impl.workers.stop();
    for (int* fd : {&impl.poll, &impl.wake}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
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
    impl_->handlers[path] = {std::move(handler), false, false};
}

void StandinService::setMemberHandler(const std::string& path, Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[path] = {std::move(handler), true, false};
}

void StandinService::setUploadHandler(const std::string& path, Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[path] = {std::move(handler), false, true};
}

void StandinService::setMemberUploadHandler(const std::string& path, Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[path] = {std::move(handler), true, true};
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
    if (!std::filesystem::is_directory(folder)) {
        return false;
    }
    impl_->mounts.emplace_back(urlPrefix, folder);
    return true;
}

std::vector<ServiceRequest> StandinService::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return {impl_->requests.begin(), impl_->requests.end()};
}

size_t StandinService::loggedBytes() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->loggedBytes;
}

void StandinService::setRequestDeadline(std::chrono::milliseconds deadline)
{
    impl_->deadlineMs = deadline.count();
    if (impl_->wake >= 0) {
        impl_->wakeUp();
    }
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
