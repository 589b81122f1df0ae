#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace platform {
class JsonRowStore;
}

namespace standin {

// A file part of a multipart request (an uploaded picture).
struct UploadedFile {
    std::string name;  // the form field
    std::string filename;
    std::string contentType;
    std::string content;
};

// One request as the stand-in service saw it.
struct ServiceRequest {
    std::string method;
    std::string path;  // below "/a2a/", e.g. "home/login/index"
    std::vector<std::pair<std::string, std::string>> parameters;  // query or form, in order
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<UploadedFile> files;
    bool signatureValid = false;
    std::string header(const std::string& name) const;
    std::string parameter(const std::string& name) const;
};

// A small loopback HTTP server that plays the service: it answers paths under
// "/a2a/" from canned replies kept as JSON files (resources/demo/<path>.json),
// or from handlers registered in code, checks each request's signature and
// logs every request. Pictures and files below the demo folder's "pictures/"
// and "files/" are served at "/pictures/..." and "/files/...", with byte ranges.
class StandinService {
public:
    using Handler = std::function<void(const ServiceRequest& request, platform::Json& reply)>;

    explicit StandinService(std::string demoFolder);
    ~StandinService();
    StandinService(const StandinService&) = delete;
    StandinService& operator=(const StandinService&) = delete;

    // Listens on 127.0.0.1 at an ephemeral port (or `port`). Returns false when it cannot.
    bool start(int port = 0);
    void stop();
    int port() const;
    // The folder the demo replies are read from.
    const std::string& demoFolder() const;

    // A reply computed in code takes precedence over the demo file for `path`.
    // A path ending in "*" answers every path that starts with the rest of it.
    void setHandler(const std::string& path, Handler handler);

    // Keeps each request whole in `store`: the handlers answer one request
    // at a time, each in one transaction of the store that is written when
    // the handler has answered. When it cannot be written (a full disk, a
    // write that fails) none of it is kept, `undo` runs (it reads the
    // store's rows again into whatever mirrors them) and the request is
    // refused with kNotKeptMessage. A handler that throws keeps none of its
    // writes either: `undo` runs and the exception goes on to the server,
    // which answers an error. Call before start().
    void keepRequestsWhole(std::shared_ptr<platform::JsonRowStore> store, std::function<void()> undo);
    static constexpr const char* kNotKeptMessage = "服务器忙，请稍后再试";

    // Serves `html` as the web page at `path` (e.g. "/a2a/h/i/pomar/agreement"),
    // asked for like any page: no sign. Call before start().
    void setPage(const std::string& path, std::string html);
    // The same with the page made by `make` when it is first asked for.
    void setPage(const std::string& path, std::function<std::string()> make);

    // Serves the files of `folder` at "URL_PREFIX/..." (e.g. "/uploads"), byte
    // ranges included. Call before start(); false when the folder is missing.
    bool serveFolder(const std::string& urlPrefix, const std::string& folder);

    // Every request seen so far.
    std::vector<ServiceRequest> requests() const;
    // Log lines go through platform::debugLog when verbose.
    void setVerbose(bool verbose);

    // The signature the service expects for parameters in order: upper-case MD5 of the
    // values (all but "ts" and "sign"), then "ts", then the salt.
    static std::string expectedSign(const std::vector<std::pair<std::string, std::string>>& parameters);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace standin
