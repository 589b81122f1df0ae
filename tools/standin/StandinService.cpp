// The stand-in service's face: the requests it saw, the routes, pages and
// folders it is given, and its start and stop (server/ holds the server:
// ServiceImpl.h says which of its files does what).
#include "tools/standin/StandinService.h"

#include <strings.h>

#include <filesystem>

#include "tools/standin/AgreementPage.h"
#include "tools/standin/server/ServiceImpl.h"

namespace standin {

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