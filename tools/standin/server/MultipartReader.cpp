/*
 * Reads a multipart body as it streams in, through a small state machine. Each `feed` appends the
 * new bytes to `buffer_` and walks from the preamble to a delimiter, then the rest of that line,
 * then the part's head, then its body up to the next delimiter. Heads go to `part` and body bytes
 * to `data` as they are found. Consumed bytes are erased, so only an unfinished delimiter, line or
 * head stays buffered between calls. `parseHead` takes the disposition's name and file name and
 * the content type from a head.
 */
#include "tools/standin/server/MultipartReader.h"

#include <string.h>

#include <algorithm>

#include "tools/standin/server/RequestFields.h"

namespace standin::server {
namespace {

// Where `text` holds `part`, npos for nowhere: the C library's search, which
// stays fast over the megabytes of a file part in any build.
size_t findIn(std::string_view text, std::string_view part)
{
    // memmem gives a pointer to the first match or null, turned here into an offset or npos.
    const void* found = memmem(text.data(), text.size(), part.data(), part.size());
    return found ? size_t(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
}

}  // namespace

MultipartReader::MultipartReader(const std::string& boundary) : delimiter_("\r\n--" + boundary)
{
    // The first delimiter has no line break before it.
    buffer_ = "\r\n";
}

MultipartReader::Result MultipartReader::feed(const char* bytes, size_t size, const OnPart& part, const OnData& data)
{
    buffer_.append(bytes, size);
    size_t at = 0;
    Result result = Result::Reading;
    while (result == Result::Reading) {
        const std::string_view rest = std::string_view(buffer_).substr(at);
        if (state_ == State::Preamble || state_ == State::Body) {
            const size_t found = findIn(rest, delimiter_);
            if (found == std::string_view::npos) {
                // Keep what may be the start of a delimiter.
                const size_t sure = rest.size() >= delimiter_.size() ? rest.size() - delimiter_.size() + 1 : 0;
                // With a 6-byte delimiter ("\r\n--ab") and 10 bytes without a match, the first 5
                // are passed on and the last 5 are kept, since a delimiter starting there could be
                // completed by the next feed.
                if (state_ == State::Body && sure > 0) {
                    data(rest.data(), sure);
                }
                at += sure;
                break;
            }
            // Bytes before a delimiter belong to the part now ending; the preamble's bytes are
            // dropped.
            if (state_ == State::Body && found > 0) {
                data(rest.data(), found);
            }
            at += found + delimiter_.size();
            state_ = State::AfterDelimiter;
        } else if (state_ == State::AfterDelimiter) {
            if (rest.size() < 2) {
                break;
            }
            // A delimiter followed by "--" is the closing one.
            if (rest.substr(0, 2) == "--") {
                state_ = State::Done;
                continue;
            }
            const size_t lineEnd = rest.find("\r\n");
            if (lineEnd == std::string_view::npos) {
                // Only blanks may follow a delimiter on its line; more than 64 bytes with no line
                // end is refused rather than buffered without bound.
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
            // The head is passed with its last line's CRLF, so every line ends alike when
            // parseHead splits it.
            if (!parseHead(rest.substr(0, headEnd + 2), parsed)) {
                result = Result::Malformed;
                break;
            }
            at += headEnd + 4;
            state_ = State::Body;
            part(std::move(parsed));
        } else {  // Done: what follows the last delimiter is passed over
            // Everything after the closing delimiter is dropped as it comes.
            at = buffer_.size();
            break;
        }
    }
    // Only the bytes not yet consumed stay for the next feed.
    buffer_.erase(0, at);
    return result;
}

bool MultipartReader::parseHead(std::string_view head, Part& part)
{
    bool disposition = false;
    // Lines with no colon are skipped.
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
        // The size check together with the caseless prefix makes this an exact caseless match of
        // the name.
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
    // A head without a form-data disposition is malformed.
    return disposition;
}

}  // namespace standin::server
