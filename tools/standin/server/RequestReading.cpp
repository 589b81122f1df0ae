// A request's head and body as they come, on the server's thread (or a
// worker that runs the library): the head's bounds, a form's and a
// multipart body's fields and file parts, counted and refused past their
// bounds as they stream in; a whole request goes to a worker.
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/net/HttpClient.h"
#include "tools/standin/server/RequestFields.h"
#include "tools/standin/server/ServiceImpl.h"

namespace standin {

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
    const bool service = exchange.service = exchange.path.rfind(server::kServicePrefix, 0) == 0;
    request.path = service ? exchange.path.substr(std::string(server::kServicePrefix).size()) : exchange.path;
    if (head.tooLarge) {
        log(request);
        return queue(exchange, server::Answer::json(server::refusal(kHeadTooLarge), 431));
    }
    exchange.range = request.header("Range");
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
    if (request.method != "POST" || !service) {
        return queue(exchange, server::Answer::empty(404));
    }
    // Longer than any upload may be: refused from its length, unread.
    const char* length = MHD_lookup_connection_value(connection.connection, MHD_HEADER_KIND, "Content-Length");
    uint64_t declared = 0;
    if (length && std::from_chars(length, length + std::strlen(length), declared).ec == std::errc() &&
        declared > kBodyLimit) {
        exchange.refused = kUploadTooLarge;
        log(request);
        return queue(exchange, server::Answer::json(server::refusal(kUploadTooLarge)));
    }
    const std::string type = request.header("Content-Type");
    if (!server::startsWithCaseless(type, "multipart/form-data")) {
        exchange.body = Exchange::Body::Form;
        return MHD_YES;
    }
    exchange.body = Exchange::Body::Multipart;
    const std::string boundary = server::headerParameters(type)["boundary"];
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
    const auto& lookup = exchange.setup->memberLookup;
    if (!lookup) {
        exchange.memberKnown = true;
        return MHD_YES;
    }
    exchange.stage = Exchange::Stage::Gate;
    suspend(exchange, [](Exchange& gated) {
        gated.request.member = gated.setup->memberLookup(gated.request.header("token"));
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
    if (result == server::MultipartReader::Result::HeadTooLong && !exchange.refused) {
        exchange.refused = kFormTooLong;
    } else if (result == server::MultipartReader::Result::Malformed && !exchange.refused) {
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
            whole.answer = server::Answer::empty(500);
        } catch (...) {
            whole.answer = server::Answer::empty(500);
        }
        whole.stage = Exchange::Stage::Answer;
    });
    return MHD_YES;
}

}  // namespace standin
