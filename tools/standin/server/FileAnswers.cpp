/*
 * Builds answers for files served from a folder, and applies HTTP Range headers to them. A Range
 * header is parsed into (first, last) pairs and then resolved against a body size into one of
 * three outcomes: taken, whole or not satisfiable. takeOneRange uses this to trim a body already
 * in memory. fileAnswer uses it to set an offset and length on a file answer, or to read several
 * ranges into a multipart/byteranges body. ServedFolder opens paths below a held directory one
 * component at a time without following links, and contentTypeOf picks a type from the path's
 * extension.
 */
#include "tools/standin/server/FileAnswers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <random>
#include <string_view>
#include <vector>

#include "tools/standin/StandinService.h"
#include "tools/standin/server/RequestFields.h"

namespace standin::server {
namespace {

// The ranges of a Range header, as (first, last) with -1 for a side left
// open ("-N" is (-1, N): the last N bytes).
using Ranges = std::vector<std::pair<int64_t, int64_t>>;

// An empty side stands for an open end and gives -1. Otherwise the whole text must be a
// non-negative number, so "12x" fails because `end` stops short of the text's end.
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
    // For example, "bytes=-5" gives (-1, 5) and "bytes=90-" gives (90, -1).
    header = trimmed(header);
    if (!startsWithCaseless(header, "bytes=")) {
        return false;
    }
    header.remove_prefix(6);
    // The loop stops after kRangeLimit + 1 ranges, which is enough for resolveRanges to answer
    // Whole without reading the rest.
    while (!header.empty() && ranges.size() <= StandinService::kRangeLimit) {
        const size_t end = std::min(header.find(','), header.size());
        const std::string_view range = trimmed(header.substr(0, end));
        // This skips the comma, and the min keeps the step in bounds when no comma is left.
        header.remove_prefix(std::min(end + 1, header.size()));
        const size_t dash = range.find('-');
        int64_t first = 0;
        int64_t last = 0;
        // This refuses "5" (no dash), "-" (both sides open) and "9-3" (last before first).
        if (dash == std::string_view::npos || !parseNumber(range.substr(0, dash), first) ||
            !parseNumber(range.substr(dash + 1), last) || (first < 0 && last < 0) ||
            (first >= 0 && last >= 0 && last < first)) {
            return false;
        }
        ranges.emplace_back(first, last);
    }
    // A bare "bytes=" yields no ranges, so it counts as no list.
    return !ranges.empty();
}

// What a request's ranges come to against a body of `size` bytes.
enum class RangesAre {
    Taken,           // a few that do not overlap, each within the file: `ranges` holds them resolved
    Whole,           // too many or overlapping: the whole file is answered
    NotSatisfiable,  // one starts past the end, or the file is empty
};

// Worked on size 100: (-1, 30) becomes 70-99, (-1, 200) becomes 0-99, and (90, -1) and (90, 150)
// both become 90-99. Any range starting at 100 is NotSatisfiable. On an empty file every range
// ends up with `to` = -1, so the result is NotSatisfiable.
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
            // "-0" asks for no bytes at all.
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
    // Overlap is checked on a sorted copy so that `resolved` keeps the request's order for the
    // answer. Adjacent ranges such as 0-9 and 10-19 do not overlap, because 10 > 9.
    auto sorted = resolved;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].first <= sorted[i - 1].second) {
            return RangesAre::Whole;
        }
    }
    // `ranges` is replaced only when the result is Taken; the other results leave the parsed pairs
    // in place.
    ranges = std::move(resolved);
    return RangesAre::Taken;
}

std::string contentRange(int64_t first, int64_t last, uint64_t size)
{
    return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
}

std::string multipartBoundary()
{
    // The boundary takes 24 characters from these 62, and sizeof - 1 leaves out the terminating
    // NUL. Each thread seeds its own generator once.
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string boundary = "standin-byteranges-";
    for (int i = 0; i < 24; ++i) {
        boundary += letters[random() % (sizeof(letters) - 1)];
    }
    return boundary;
}

}  // namespace

const char* contentTypeOf(const std::string& path)
{
    // std::less<> lets `find` take the string_view below without building a std::string. The
    // lookup is case-sensitive.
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
    // A dot before the last slash belongs to a directory, so "a.b/c" is answered as text/plain.
    // For "x.tar.gz" only "gz" is looked up.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "text/plain";
    }
    const auto it = types.find(std::string_view(path).substr(dot + 1));
    return it != types.end() ? it->second : "text/plain";
}

// This acts only on a 200 answer whose body is in memory and a header with exactly one range.
// Anything else, including several ranges, leaves the answer unchanged.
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

// If `path` is not a directory or is a symbolic link, fd_ is negative. Every later open then
// returns -1 because its loop never runs.
ServedFolder::ServedFolder(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
{
}

ServedFolder::~ServedFolder()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

// Empty, "." and ".." components are refused, so "a//b", "../x" and a trailing slash all give -1.
// Intermediate components must be directories. The last component is opened non-blocking, so a
// FIFO does not hang the open, and it must turn out to be a regular file. The caller owns the
// returned descriptor.
int ServedFolder::open(const std::string& relative) const
{
    // Each step taken from the one before, by name, without following a
    // link; the first from the folder held (which stays open).
    int at = fd_;
    size_t start = 0;
    while (at >= 0) {
        const size_t slash = relative.find('/', start);
        const std::string name = relative.substr(start, slash == std::string::npos ? slash : slash - start);
        int next = -1;
        if (!name.empty() && name != "." && name != "..") {
            next = openat(at, name.c_str(),
                          slash == std::string::npos ? O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                                                     : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // Each intermediate directory is closed as soon as the next step has been tried; the held
        // folder is never closed.
        if (at != fd_) {
            close(at);
        }
        if (slash == std::string::npos || next < 0) {
            struct stat info {};
            if (next >= 0 && (fstat(next, &info) != 0 || !S_ISREG(info.st_mode))) {
                close(next);
                return -1;
            }
            return next;
        }
        at = next;
        start = slash + 1;
    }
    return -1;
}

// A file answer carries the descriptor with an offset and length instead of a body, except when
// several ranges are read into a multipart body.
Answer fileAnswer(int file, const std::string& path, const std::string& rangeHeader)
{
    Answer answer;
    answer.file = file;
    struct stat info {};
    if (answer.file < 0 || fstat(answer.file, &info) != 0 || !S_ISREG(info.st_mode)) {
        return Answer::empty(404);
    }
    const uint64_t size = uint64_t(info.st_size);
    const char* type = contentTypeOf(path);
    answer.contentType = type;
    answer.length = size;
    Ranges ranges;
    // A header that cannot be parsed is ignored, and the whole file is answered.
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
    // Example: a 100-byte file with "bytes=-30" gives offset 70, length 30 and Content-Range
    // "bytes 70-99/100".
    if (ranges.size() == 1) {
        answer.offset = uint64_t(ranges[0].first);
        answer.length = uint64_t(ranges[0].second - ranges[0].first + 1);
        answer.headers.emplace_back("Content-Range", contentRange(ranges[0].first, ranges[0].second, size));
        return answer;
    }
    // Ranges that do not overlap come to no more than the file; those that
    // come to more than an answer made in memory may hold are answered with
    // the whole file, read from it as its reader takes it.
    uint64_t asked = 0;
    for (const auto& [first, last] : ranges) {
        asked += uint64_t(last - first + 1);
    }
    if (asked > StandinService::kAnswerLimit) {
        answer.status = 200;
        return answer;
    }
    // Each part is a boundary line, the file's Content-Type, its Content-Range, a blank line, the
    // bytes and a CRLF. The closing boundary ends with "--".
    const std::string boundary = multipartBoundary();
    for (const auto& [first, last] : ranges) {
        answer.body += "--" + boundary + "\r\nContent-Type: " + type +
                       "\r\nContent-Range: " + contentRange(first, last, size) + "\r\n\r\n";
        const size_t at = answer.body.size();
        // The body is grown first and then filled in place. The loop repeats pread after short
        // reads. A return of 0 (the file ended early) or an error gives 500.
        answer.body.resize(at + size_t(last - first + 1));
        size_t done = 0;
        while (done < size_t(last - first + 1)) {
            const ssize_t read =
                pread(answer.file, answer.body.data() + at + done, last - first + 1 - done, off_t(first) + off_t(done));
            if (read <= 0) {
                return Answer::empty(500);
            }
            done += size_t(read);
        }
        answer.body += "\r\n";
    }
    answer.body += "--" + boundary + "--\r\n";
    // The body now holds every byte that is sent, so the file is closed and `file` is set to -1 so
    // it is not read again.
    close(answer.file);
    answer.file = -1;
    answer.contentType = "multipart/byteranges; boundary=" + boundary;
    return answer;
}

}  // namespace standin::server
