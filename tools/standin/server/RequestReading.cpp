// A request's head and body as they come, on the server's thread (or a
// worker that runs the library): the head's bounds, a form's and a
// multipart body's fields and file parts, counted, kept in the request's
// spool and refused past their bounds as they stream in; a whole request
// goes to a worker, which reads its fields back.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/net/HttpClient.h"
#include "tools/standin/server/RequestFields.h"
#include "tools/standin/server/ServiceImpl.h"

namespace standin {

namespace {

// Appends `size` bytes of a field's name or value to `spool` as a form
// would carry them: the bytes that would end either escaped, the rest as
// they are; false when the spool takes no more.
bool appendFormText(server::BodySpool& spool, const char* bytes, size_t size)
{
    static constexpr std::string_view kEscaped[] = {"%25", "%26", "%2B", "%3D"};
    size_t run = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        const int escape = c == '%' ? 0 : c == '&' ? 1 : c == '+' ? 2 : c == '=' ? 3 : -1;
        if (escape >= 0) {
            if (!spool.append(bytes + run, i - run) || !spool.append(kEscaped[escape].data(), 3)) {
                return false;
            }
            run = i + 1;
        }
    }
    return spool.append(bytes + run, size - run);
}

}  // namespace

const char* StandinService::Impl::Exchange::spoolRefusal() const
{
    return spooled && !spooled->hasShare() && pastBuffer ? pastBuffer : kServiceBusy;
}

void StandinService::Impl::Exchange::letGoOfBody()
{
    for (auto& file : request.files) {
        std::string().swap(file.content);
        file.spool.reset();
    }
    spooled.reset();
}

MHD_Result StandinService::Impl::onRequest(MHD_Connection* mhd, const char* url, const char* method, const char* data,
                                           size_t* size, void** context)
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
        exchange->setup = currentSetup();
        *context = exchange;
        return onHead(*connection, *exchange, url, method);
    }
    if (exchange->suspended) {  // resumed
        exchange->suspended = false;
        --suspended;
    }
    if (exchange->stage == Exchange::Stage::Gone) {
        return MHD_NO;  // its client has gone: closed, unanswered
    }
    if (*size > 0) {
        const bool within = exchange->stage != Exchange::Stage::Body || onBody(*exchange, data, *size);
        *size = 0;
        // A body sent in chunks past its bound is cut off, the connection closed.
        return within ? MHD_YES : MHD_NO;
    }
    switch (exchange->stage) {
        case Exchange::Stage::Body:
            return onBodyEnd(*exchange);
        case Exchange::Stage::Gated:
            // Its body is read from now, at the minimum rate again.
            exchange->stage = Exchange::Stage::Body;
            enter(*connection, server::Phase::Body);
            timeLibrary(*connection, true);
            break;
        case Exchange::Stage::Answer:
            return queue(*exchange, std::move(exchange->answer));
        case Exchange::Stage::Gate:
        case Exchange::Stage::Work:
        case Exchange::Stage::Queued:
        case Exchange::Stage::Gone:
            break;
    }
    return MHD_YES;
}

void StandinService::Impl::readHeadFields(Connection& connection, Exchange& exchange, bool& tooLarge) const
{
    struct Head {
        ServiceRequest* request;
        bool tooLarge = false;
    } head{&exchange.request};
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
    tooLarge = head.tooLarge;
}

MHD_Result StandinService::Impl::onHead(Connection& connection, Exchange& exchange, const char* url, const char* method)
{
    ServiceRequest& request = exchange.request;
    request.method = method;
    exchange.path = url;
    bool tooLarge = false;
    readHeadFields(connection, exchange, tooLarge);
    if (stopping) {
        return MHD_NO;
    }
    // The head came whole: its body is due at the minimum rate from now
    // (the library's time-out on again, after an answer before it).
    enter(connection, server::Phase::Body);
    timeLibrary(connection, true);
    const bool service = exchange.service = exchange.path.rfind(server::kServicePrefix, 0) == 0;
    request.path = service ? exchange.path.substr(std::string(server::kServicePrefix).size()) : exchange.path;
    if (tooLarge) {
        return refuseAtOnce(exchange, 431, kHeadTooLarge);
    }
    exchange.range = request.header("Range");
    // A body longer than it may be is refused from its length, unread, on every method.
    const bool post = request.method == "POST" && service;
    exchange.bodyLimit = post ? kBodyLimit : kFormLimit;
    const char* length = MHD_lookup_connection_value(connection.connection, MHD_HEADER_KIND, "Content-Length");
    uint64_t declared = 0;
    if (length && std::from_chars(length, length + std::strlen(length), declared).ec == std::errc() &&
        declared > exchange.bodyLimit) {
        return post ? refuseAtOnce(exchange, 200, kUploadTooLarge) : refuseAtOnce(exchange, 413, kFormTooLong);
    }
    if (request.method == "GET" || request.method == "HEAD") {
        if (service) {
            // Query parameters in their order on the wire.
            const size_t query = connection.target.find('?');
            if (query != std::string::npos &&
                !platform::formFields(std::string_view(connection.target).substr(query + 1), request.parameters,
                                      kFormFields)) {
                exchange.refused = kFormTooLong;
            }
        }
        return MHD_YES;  // a body it carries is passed over
    }
    if (!post) {
        return queue(exchange, server::Answer::empty(404));
    }
    const bool multipart = server::startsWithCaseless(request.header("Content-Type"), "multipart/form-data");
    // Past its buffer a body goes to the spool only for a path with a
    // handler, and for one that acts for a member once her token names her:
    // looked up before the body is read when it may pass the buffer (a
    // multipart body keeps its fields escaped, up to thrice their bytes).
    const Setup::Route& route = exchange.setup->routeOf(request.path);
    exchange.spooled = std::make_shared<server::BodySpool>(spool, nullptr);
    if (!route.handler) {
        exchange.pastBuffer = kFormTooLong;
    } else if (!route.forMember || !exchange.setup->memberLookup) {
        exchange.spooled->setShare(spool->shareOf(""));
    } else {
        exchange.pastBuffer = kLoginFirst;
        exchange.gated =
            !length || declared > (multipart ? server::BodySpool::kBuffer / 3 : server::BodySpool::kBuffer);
    }
    if (multipart) {
        return onMultipartHead(exchange);
    }
    exchange.body = Exchange::Body::Form;
    // A form declared longer than a form may be is refused from its head,
    // none of it kept. It is passed over within the body's bound rather than
    // answered at once: the library would close the connection on the body
    // unread, and a client that sends its body before it reads (most do)
    // would meet a reset instead of the refusal.
    if (length && declared > kFormLimit) {
        exchange.refused = kFormTooLong;
        exchange.body = Exchange::Body::PassedOver;
        exchange.spooled.reset();
        return MHD_YES;
    }
    return exchange.gated ? lookUpMember(exchange) : MHD_YES;
}

MHD_Result StandinService::Impl::lookUpMember(Exchange& exchange)
{
    // Her lookup may wait for the world: a worker makes it, the connection
    // aside meanwhile; the body is read once it is made.
    exchange.stage = Exchange::Stage::Gate;
    setAside(exchange, [this, &exchange] {
        ServiceRequest& request = exchange.request;
        request.member = exchange.setup->memberLookup(request.header("token"));
        exchange.memberKnown = true;
        if (!request.member.empty()) {
            exchange.spooled->setShare(spool->shareOf(request.member));
            exchange.uploadsTaken = exchange.setup->routeOf(request.path).takesUploads;
        }
        exchange.stage = Exchange::Stage::Gated;
        resume(exchange);
    });
    return MHD_YES;
}

MHD_Result StandinService::Impl::onMultipartHead(Exchange& exchange)
{
    ServiceRequest& request = exchange.request;
    exchange.body = Exchange::Body::Multipart;
    const std::string boundary = server::headerParameters(request.header("Content-Type"))["boundary"];
    if (boundary.empty() || boundary.size() > 200) {
        exchange.refused = "请求内容不完整";
        exchange.body = Exchange::Body::PassedOver;
        return MHD_YES;
    }
    exchange.multipart = std::make_unique<server::MultipartReader>(boundary);
    // File parts are read only on a path that takes uploads, and for a
    // member's upload once the token names her (her lookup may wait for the
    // world, so a worker makes it, the connection aside meanwhile).
    const Setup::Route& route = exchange.setup->routeOf(request.path);
    if (!route.takesUploads) {
        return exchange.gated ? lookUpMember(exchange) : MHD_YES;
    }
    if (!route.forMember) {
        exchange.uploadsTaken = true;
        return MHD_YES;
    }
    if (!exchange.setup->memberLookup) {
        exchange.memberKnown = true;
        return MHD_YES;
    }
    return lookUpMember(exchange);
}

MHD_Result StandinService::Impl::refuseAtOnce(Exchange& exchange, unsigned status, const char* message)
{
    exchange.refused = message;
    if (!exchange.service) {
        return queue(exchange, server::Answer::empty(status));
    }
    log(exchange.request);
    return queue(exchange, server::Answer::json(server::refusal(message), status));
}

bool StandinService::Impl::onBody(Exchange& exchange, const char* data, size_t size)
{
    exchange.bodyBytes += size;
    if (exchange.bodyBytes > exchange.bodyLimit) {
        exchange.letGoOfBody();
        return false;
    }
    if (exchange.refused || exchange.body == Exchange::Body::PassedOver) {
        return true;  // read to the end, so that the connection stays usable
    }
    if (exchange.body == Exchange::Body::Form) {
        if (exchange.spooled->size() + size > kFormLimit) {
            exchange.refused = kFormTooLong;
        } else if (!exchange.spooled->append(data, size)) {
            exchange.refused = exchange.spoolRefusal();
        }
    } else {
        onMultipartBody(exchange, data, size);
    }
    if (exchange.refused) {
        exchange.letGoOfBody();
        exchange.body = Exchange::Body::PassedOver;
        exchange.multipart.reset();
    }
    return true;
}

void StandinService::Impl::onMultipartBody(Exchange& exchange, const char* data, size_t size)
{
    ServiceRequest& request = exchange.request;
    server::BodySpool& spooled = *exchange.spooled;
    const auto onPart = [&](server::MultipartReader::Part&& part) {
        if (exchange.refused) {
            return;
        }
        // Every part's name counts towards the form's bytes.
        exchange.formBytes += part.name.size();
        exchange.into = Exchange::Into::Nothing;
        if (exchange.formBytes > kFormLimit || exchange.parts >= kFormFields) {
            exchange.refused = kFormTooLong;
        } else if (part.filename.empty()) {
            ++exchange.parts;
            exchange.into = Exchange::Into::Field;
            if (!spooled.append("&", 1) || !appendFormText(spooled, part.name.data(), part.name.size()) ||
                !spooled.append("=", 1)) {
                exchange.refused = exchange.spoolRefusal();
            }
        } else if (!exchange.uploadsTaken) {
            // Not read: a path that takes no upload, or a member's upload
            // with no member (refused at her gate, kLoginFirst).
            if (!exchange.memberKnown) {
                exchange.refused = kUploadNotTaken;
            }
        } else if (request.files.size() < kUploadParts) {
            ++exchange.parts;
            exchange.into = Exchange::Into::File;
            UploadedFile& file = request.files.emplace_back();
            file.name = std::move(part.name);
            file.filename = std::move(part.filename);
            file.contentType = std::move(part.contentType);
            file.spool = exchange.spooled;
            file.offset = spooled.size();
        } else {
            exchange.refused = "上传的图片太多";
        }
    };
    const auto onData = [&](const char* bytes, size_t count) {
        if (exchange.refused) {
            return;
        }
        if (exchange.into == Exchange::Into::Field) {
            exchange.formBytes += count;
            if (exchange.formBytes > kFormLimit) {
                exchange.refused = kFormTooLong;
            } else if (!appendFormText(spooled, bytes, count)) {
                exchange.refused = exchange.spoolRefusal();
            }
        } else if (exchange.into == Exchange::Into::File) {
            UploadedFile& file = request.files.back();
            file.size += count;
            if (file.size > kUploadLimit) {
                // Not kept: what came of it is let go, the rest passed over.
                exchange.refused = kUploadTooLarge;
            } else if (!spooled.append(bytes, count)) {
                exchange.refused = exchange.spoolRefusal();
            }
        }
    };
    // Fed a buffer's worth at a time, so that the reader holds no more than
    // a part's head and that much.
    auto result = server::MultipartReader::Result::Reading;
    for (size_t at = 0; at < size && result == server::MultipartReader::Result::Reading && !exchange.refused;
         at += server::BodySpool::kBuffer) {
        result = exchange.multipart->feed(data + at, std::min(size - at, server::BodySpool::kBuffer), onPart, onData);
    }
    if (result == server::MultipartReader::Result::HeadTooLong && !exchange.refused) {
        exchange.refused = kFormTooLong;
    } else if (result == server::MultipartReader::Result::Malformed && !exchange.refused) {
        exchange.refused = "请求内容不完整";
    }
}

MHD_Result StandinService::Impl::onBodyEnd(Exchange& exchange)
{
    if (stopping) {
        return MHD_NO;
    }
    if (!exchange.refused && exchange.body == Exchange::Body::Multipart && !exchange.multipart->complete()) {
        exchange.refused = "请求内容不完整";
    }
    exchange.multipart.reset();
    if (!exchange.refused && exchange.spooled && !exchange.spooled->finish()) {
        exchange.refused = kServiceBusy;
    }
    if (exchange.refused) {
        exchange.letGoOfBody();
    }
    // The request came whole: no deadline while it is answered.
    exchange.stage = Exchange::Stage::Work;
    setAside(exchange, [this, &exchange] {
        readFields(exchange);
        answerWhole(exchange);
    });
    return MHD_YES;
}

void StandinService::Impl::readFields(Exchange& exchange)
{
    if (exchange.refused || !exchange.spooled) {
        return;
    }
    // The form is what its spool holds beside the bytes of its file parts.
    const server::BodySpool& spooled = *exchange.spooled;
    std::string form;
    uint64_t at = 0;
    bool read = true;
    try {
        for (const auto& file : exchange.request.files) {
            read = read && spooled.read(at, file.offset - at, form);
            at = file.offset + file.size;
        }
        read = read && spooled.read(at, spooled.size() - at, form);
        if (!read) {
            exchange.refused = kServiceBusy;
        } else if (!platform::formFields(form, exchange.request.parameters, kFormFields)) {
            exchange.refused = kFormTooLong;
        }
    } catch (const std::bad_alloc&) {
        exchange.refused = kServiceBusy;
    }
    if (exchange.refused) {
        exchange.letGoOfBody();
    }
}

}  // namespace standin
