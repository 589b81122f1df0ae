#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace standin::server {

// A multipart/form-data body, read as it streams in: each part's head, then
// its bytes in pieces, so that a file part is counted (and refused past its
// bound) before it is held whole.
//
// libmicrohttpd's post processor (MHD_create_post_processor) would read the
// same bodies, but not as the service must: it takes the boundary as all of
// the Content-Type after a "boundary=" it looks for with its case (a
// parameter after it becomes part of the boundary), reads a part's name or
// file name only when quoted and without escapes, descends into a nested
// multipart/mixed part instead of taking it as the part it is, and answers
// a body it cannot read, whether malformed or with a part's head past its
// buffer, with one MHD_NO, where the service tells "请求内容不完整" from
// "请求内容过长".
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

    using OnPart = std::function<void(Part&& part)>;
    using OnData = std::function<void(const char* bytes, size_t size)>;

    explicit MultipartReader(const std::string& boundary);

    // Takes the next bytes of the body: `part` for each part's head, `data`
    // for its bytes, in pieces.
    Result feed(const char* bytes, size_t size, const OnPart& part, const OnData& data);

    // Whether the closing delimiter came.
    bool complete() const { return state_ == State::Done; }

private:
    enum class State { Preamble, AfterDelimiter, Head, Body, Done };

    static bool parseHead(std::string_view head, Part& part);

    const std::string delimiter_;
    std::string buffer_;
    State state_ = State::Preamble;
};

}  // namespace standin::server
