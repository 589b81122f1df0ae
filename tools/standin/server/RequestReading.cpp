// A request's head and body as they come, on the server's thread (or a
// worker that runs the library): the head's bounds, a form's and a
// multipart body's fields and file parts, counted, held within the bodies'
// budget and refused past their bounds as they stream in; a whole request
// goes to a worker.
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/net/HttpClient.h"
#include "tools/standin/server/RequestFields.h"
#include "tools/standin/server/ServiceImpl.h"

namespace standin {

void StandinService::Impl::Exchange::letGoOfBody()
{
    for (auto& file : request.files) {
        std::string().swap(file.content);
    }
    std::string().swap(form);
    share.giveAll();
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
        connection->exchange = std::make_unique<Exchange>(budget);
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
    // The head came whole: its body is due at the minimum rate from now.
    enter(connection, server::Phase::Body);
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
    // What the bodies of all requests hold is bounded: a body it has no room
    // for is refused now. A body of no declared length (sent in chunks) takes
    // its room as it comes.
    exchange.declared = length ? declared : 0;
    if (length && !exchange.share.reserve(declared)) {
        return refuseAtOnce(exchange, 200, kServiceBusy);
    }
    if (!server::startsWithCaseless(request.header("Content-Type"), "multipart/form-data")) {
        exchange.body = Exchange::Body::Form;
        return MHD_YES;
    }
    return onMultipartHead(exchange);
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
        return MHD_YES;
    }
    if (!route.forMember) {
        exchange.uploadsTaken = true;
        return MHD_YES;
    }
    if (!exchange.setup->memberLookup) {
        exchange.memberKnown = true;
        return MHD_YES;
    }
    exchange.stage = Exchange::Stage::Gate;
    setAside(exchange, [this, &exchange] {
        exchange.request.member = exchange.setup->memberLookup(exchange.request.header("token"));
        exchange.memberKnown = true;
        exchange.uploadsTaken = !exchange.request.member.empty();
        exchange.stage = Exchange::Stage::Gated;
        resume(exchange);
    });
    return MHD_YES;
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
        if (exchange.form.size() + size > kFormLimit) {
            exchange.refused = kFormTooLong;
        } else if (!exchange.share.append(exchange.form, data, size, kFormLimit)) {
            exchange.refused = kServiceBusy;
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
    const auto result = exchange.multipart->feed(
        data, size,
        [&](server::MultipartReader::Part&& part) {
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
                request.files.push_back(
                    {std::move(part.name), std::move(part.filename), std::move(part.contentType), {}, 0});
                exchange.into = Exchange::Into::File;
                // At most what is left of a body of declared length, at once.
                if (exchange.declared > exchange.bodyBytes &&
                    !exchange.share.grow(request.files.back().content,
                                         std::min<uint64_t>(kUploadLimit, exchange.declared - exchange.bodyBytes))) {
                    exchange.refused = kServiceBusy;
                }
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
                } else if (!exchange.share.append(request.parameters.back().second, bytes, count, kFormLimit)) {
                    exchange.refused = kServiceBusy;
                }
            } else if (exchange.into == Exchange::Into::File) {
                UploadedFile& file = request.files.back();
                file.size += count;
                if (file.size > kUploadLimit) {
                    // Not kept: what came of it is let go, the rest passed over.
                    exchange.refused = kUploadTooLarge;
                } else if (!exchange.share.append(file.content, bytes, count, kUploadLimit)) {
                    exchange.refused = kServiceBusy;
                }
            }
        });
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
        exchange.letGoOfBody();
    }
    // The request came whole: no deadline while it is answered.
    exchange.stage = Exchange::Stage::Work;
    setAside(exchange, [this, &exchange] { answerWhole(exchange); });
    return MHD_YES;
}

}  // namespace standin
