// The stand-in service's face: the requests it saw, the routes, pages and
// folders it is given, and its start and stop (server/ holds the server:
// ServiceImpl.h says which of its files does what).
#include "tools/standin/StandinService.h"

#include <strings.h>

#include <filesystem>

#include "tools/standin/AgreementPage.h"
#include "tools/standin/server/BodySpool.h"
#include "tools/standin/server/ServiceImpl.h"

namespace standin {

std::string UploadedFile::bytes() const
{
    std::string read;
    // Content in memory wins. Only without it is the spool read at offset and size. No content and
    // no spool, or a failed spool read, gives "", which encodedAgain treats as undecodable.
    if (!content.empty() || !spool) {
        read = content;
    } else if (!spool->read(offset, size, read)) {
        read.clear();
    }
    return read;
}

std::string ServiceRequest::header(const std::string& name) const
{
    // Names match case-insensitively and the first match wins. An absent header and an empty one
    // both give "".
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
    // Names match exactly and the last occurrence wins, so a=1 followed by a=2 gives "2".
    for (const auto& [key, value] : parameters) {
        if (key == name) {
            found = value;
        }
    }
    return found;
}

const std::vector<std::string>& ServiceRequest::list(const std::string& name) const
{
    // A static empty list, so a reference can be returned for a name with no list.
    static const std::vector<std::string> none;
    const auto it = lists.find(name);
    return it == lists.end() ? none : it->second;
}

const std::string& StandinService::Page::html()
{
    // call_once runs make_ at most once even when many requests ask together. Dropping it
    // afterwards frees what it captured. With no make_, the stored html_ is returned unchanged.
    std::call_once(made_, [this] {
        if (make_) {
            html_ = make_();
            make_ = nullptr;
        }
    });
    return html_;
}

std::shared_ptr<const StandinService::Setup> StandinService::Impl::currentSetup() const
{
    // A copy of the pointer is taken under the lock. Its holder keeps that setup alive and
    // unchanged while changeSetup installs a new one.
    std::lock_guard lock(setupMutex);
    return setup;
}

void StandinService::Impl::changeSetup(const std::function<void(Setup&)>& change)
{
    std::lock_guard lock(setupMutex);
    // A setup no request holds (every one before the start) changes in
    // place; one a request reads is copied and replaced.
    if (setup.use_count() > 1) {
        setup = std::make_shared<Setup>(*setup);
    }
    change(*setup);
}

StandinService::StandinService(std::string demoFolder) : impl_(std::make_unique<Impl>())
{
    impl_->demoFolder = std::move(demoFolder);
    // Every service serves the agreement page from its start.
    setPage(kAgreementPath, agreementPageHtml());
}

StandinService::~StandinService()
{
    // Stopping in the destructor makes sure the server's work ends before impl_ goes.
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

void StandinService::keepRequestsWhole(std::shared_ptr<platform::JsonRowStore> store, std::function<void()> undo)
{
    // The store and its undo change together, so no request can see one without the other.
    impl_->changeSetup([&](Setup& setup) {
        setup.store = std::move(store);
        setup.undo = std::move(undo);
    });
}

void StandinService::setPage(const std::string& path, std::string html)
{
    auto page = std::make_shared<Page>(std::move(html));
    impl_->changeSetup([&](Setup& setup) { setup.pages[path] = std::move(page); });
}

void StandinService::setPage(const std::string& path, std::function<std::string()> make)
{
    auto page = std::make_shared<Page>(std::move(make));
    impl_->changeSetup([&](Setup& setup) { setup.pages[path] = std::move(page); });
}

void StandinService::setHandler(const std::string& path, Handler handler)
{
    // The two flags follow the four setters: the second is true for the member routes, the third
    // for the upload routes.
    impl_->changeSetup([&](Setup& setup) { setup.handlers[path] = {std::move(handler), false, false}; });
}

void StandinService::setMemberHandler(const std::string& path, Handler handler)
{
    impl_->changeSetup([&](Setup& setup) { setup.handlers[path] = {std::move(handler), true, false}; });
}

void StandinService::setUploadHandler(const std::string& path, Handler handler)
{
    impl_->changeSetup([&](Setup& setup) { setup.handlers[path] = {std::move(handler), false, true}; });
}

void StandinService::setMemberUploadHandler(const std::string& path, Handler handler)
{
    impl_->changeSetup([&](Setup& setup) { setup.handlers[path] = {std::move(handler), true, true}; });
}

void StandinService::setPreparation(const std::string& path, Preparation prepare, PictureWork pictures,
                                    const std::string& accountField)
{
    impl_->changeSetup([&](Setup& setup) { setup.preparations[path] = {std::move(prepare), pictures, accountField}; });
}

void StandinService::setPreparationHook(std::function<void(const ServiceRequest&)> hook)
{
    impl_->changeSetup([&](Setup& setup) { setup.preparationHook = std::move(hook); });
}

void StandinService::setMemberLookup(std::function<std::string(const std::string& token)> lookup)
{
    impl_->changeSetup([&](Setup& setup) { setup.memberLookup = std::move(lookup); });
}

bool StandinService::serveFolder(const std::string& urlPrefix, const std::string& folder)
{
    std::error_code error;
    // A path that is not a directory, or cannot be checked, is refused and nothing is mounted.
    if (!std::filesystem::is_directory(folder, error)) {
        return false;
    }
    // Served from where it is now, opened at once and held: a link on the
    // way there is the caller's choice; one put in its place later, or in
    // the place of any folder above it, is not followed.
    const std::string canonical = std::filesystem::canonical(folder, error).string();
    // When the real path cannot be found, the path as given is used.
    const std::string where = error ? folder : canonical;
    auto opened = std::make_shared<const server::ServedFolder>(where);
    // A folder that cannot be opened adds no mount.
    if (!opened->valid()) {
        return false;
    }
    impl_->changeSetup([&](Setup& setup) { setup.mounts.push_back({urlPrefix, where, std::move(opened)}); });
    return true;
}

void StandinService::setPictureCheckHook(std::function<void()> hook)
{
    impl_->changeSetup([&](Setup& setup) { setup.pictureCheckHook = std::move(hook); });
}

void StandinService::setUploadCheck(const std::string& path, UploadCheck check)
{
    impl_->changeSetup([&](Setup& setup) { setup.uploadChecks[path] = std::move(check); });
}

void StandinService::setVerbose(bool verbose)
{
    impl_->verbose = verbose;
}

void StandinService::setTimeLimits(TimeLimits limits)
{
    impl_->headDeadlineMs = limits.headDeadline.count();
    impl_->rateWindowMs = limits.rateWindow.count();
    impl_->minimumRate = limits.minimumRate;
    impl_->connectionTimeoutS = limits.connectionTimeout.count();
    impl_->turnDeadlineMs = limits.turnDeadline.count();
    // The new limits are flagged and the server is woken, so a running server takes them up
    // without waiting for its next event.
    impl_->limitsChanged = true;
    impl_->wakeUp();
}

void StandinService::setSpoolFolder(const std::string& folder)
{
    impl_->spool->setFolder(folder);
}

std::string StandinService::spoolFolder() const
{
    return impl_->spool->folder();
}

void StandinService::setSpoolBudget(uint64_t bytes)
{
    impl_->spool->setBudget(bytes);
}

void StandinService::setSpoolShare(uint64_t bytes)
{
    impl_->spool->setShare(bytes);
}

void StandinService::setLists(const std::string& path, std::vector<std::string> fields)
{
    impl_->changeSetup([&](Setup& setup) { setup.lists[path] = std::move(fields); });
}

void StandinService::setAnswerMemory(uint64_t bytes)
{
    impl_->answers->setBound(bytes);
}

void StandinService::setAnswerShare(uint64_t bytes)
{
    impl_->answers->setShare(bytes);
}

StandinService::Load StandinService::load() const
{
    const Impl& impl = *impl_;
    // Waiting counts both turn queues, the picture turns included.
    return {
        impl.connectionCount.load(), impl.connectionLimit.load(),  impl.turns.waiting() + impl.pictureTurns.waiting(),
        impl.spool->held(),          impl.pictureTurns.reserved(), impl.answers->held()};
}

void StandinService::setConnectionLimit(unsigned connections)
{
    impl_->connectionCap = connections;
}

std::vector<ServiceRequest> StandinService::requests() const
{
    std::lock_guard lock(impl_->logMutex);
    // A copy made under the log's lock, so the caller gets a snapshot that later requests do not
    // change.
    return {impl_->requests.begin(), impl_->requests.end()};
}

size_t StandinService::loggedBytes() const
{
    std::lock_guard lock(impl_->logMutex);
    // Read under the same lock as the requests, so it matches the log at that moment.
    return impl_->loggedBytes;
}

}  // namespace standin
