// The files of the world's uploads: each follows its row once the
// transaction that wrote or erased the row ended (a file written stays with
// its row and goes without it; a file set aside comes back with its row and
// goes without it), on the world's own thread; what the start settles (the
// files no upload names, the uploads kept before their holders or their
// time were noted); and the reclaiming of the uploads nothing took in time.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/OwnFolder.h"
#include "platform/core/RunLoop.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/DemoWorldChange.h"

namespace standin {

using demo_world::kUploadPart;
using platform::Json;
using platform::files::OwnFolder;

namespace {

// The kinds of uploads kept in a subfolder of their own (a topic's pictures).
constexpr const char* kUploadKinds[] = {"forum"};

// Whether `name` is one the world gives an upload's file: 32 hex digits (16
// random bytes) and the picture's extension.
bool uploadFileName(std::string_view name)
{
    constexpr size_t kDigits = 32;
    if (name.size() != kDigits + 4 || (name.substr(kDigits) != ".png" && name.substr(kDigits) != ".jpg")) {
        return false;
    }
    return std::all_of(name.begin(), name.begin() + kDigits, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// A folder of uploads' files, opened, and what its files are served under.
struct ServedFolder {
    std::string served;  // "uploads/", "uploads/forum/", "private/"
    OwnFolder folder;
};

// The folders of the uploads' files below `uploads` and `hidden`: the
// folder of the uploads, its kinds' subfolders and the folder of the private
// ones. Each is one of the service's own, opened without following a link;
// one that is a link, missing or another user's lists nothing.
std::vector<ServedFolder> servedFolders(OwnFolder uploads, OwnFolder hidden)
{
    std::vector<ServedFolder> folders;
    for (const char* kind : kUploadKinds) {
        folders.push_back({std::string("uploads/") + kind + "/", uploads.sub(kind)});
    }
    folders.push_back({"uploads/", std::move(uploads)});
    folders.push_back({std::string(DemoWorld::kPrivateUploads) + "/", std::move(hidden)});
    return folders;
}

}  // namespace

// ---------------------------------------------------------------------------
// The world's thread

void DemoWorld::followRows(std::vector<FileOfRow> files)
{
    if (files.empty()) {
        return;
    }
    for (const auto& file : files) {
        if (file.aside.empty()) {
            continue;
        }
        // Served no more from now on; removed or put back once the transaction ended.
        const FilePlace from = uploadPlace(file.url);
        const FilePlace to = asidePlace(file.url, true);
        from.folder.moveFile(from.name, to.folder, to.name);
    }
    std::lock_guard lock(filesMutex_);
    filesHanded_ += files.size();
    filesOfRows_.insert(filesOfRows_.end(), files.begin(), files.end());
    startFilesThreadLocked();
    filesChanged_.notify_all();
}

void DemoWorld::wakeFilesThread()
{
    std::lock_guard lock(filesMutex_);
    reclaimDue_ = true;
    startFilesThreadLocked();
    filesChanged_.notify_all();
}

void DemoWorld::startFilesThreadLocked()
{
    if (!filesThread_.joinable() && !stopping_) {
        filesThread_ = std::thread([this] { runFilesThread(); });
    }
}

void DemoWorld::runFilesThread()
{
    for (;;) {
        std::optional<FileOfRow> next;
        {
            std::unique_lock lock(filesMutex_);
            filesChanged_.wait(lock, [this] { return stopping_ || reclaimDue_ || !filesOfRows_.empty(); });
            if (!filesOfRows_.empty()) {
                next = std::move(filesOfRows_.front());
                filesOfRows_.pop_front();
            } else if (stopping_) {
                return;
            } else {
                reclaimDue_ = false;
            }
        }
        if (next) {
            settle(*next);
            std::lock_guard lock(filesMutex_);
            ++filesSettled_;
            filesChanged_.notify_all();
            continue;
        }
        // A bounded number in each transaction, the files handed meanwhile settled between them.
        if (reclaimUnclaimed(kReclaimedAtOnce)) {
            std::lock_guard lock(filesMutex_);
            reclaimDue_ = true;
        }
    }
}

void DemoWorld::waitForSettledFiles()
{
    std::unique_lock lock(filesMutex_);
    const uint64_t handed = filesHanded_;
    filesChanged_.wait(lock, [&] { return filesSettled_ >= handed || !filesThread_.joinable(); });
}

void DemoWorld::settle(const FileOfRow& file) const
{
    // The store answers once the transaction that wrote or erased the row
    // ended (it belongs to another thread).
    const bool rowKept = store_->row(kUploadPart, file.url).has_value();
    // Through the folders held open since the start, by name.
    const FilePlace served = uploadPlace(file.url);
    if (file.aside.empty()) {
        if (!rowKept) {
            served.folder.removeFile(served.name);
        }
        return;
    }
    const FilePlace aside = asidePlace(file.url);
    if (rowKept) {
        aside.folder.moveFile(aside.name, served.folder, served.name);
    } else {
        aside.folder.removeFile(aside.name);
    }
}

void DemoWorld::settleLeftAside()
{
    // Only while the rows the files follow are the world's, read from its file.
    if (!sweeps_ || asideFolder_.empty()) {
        return;
    }
    std::vector<FileOfRow> left;
    const auto aside = asideHeld_.again();
    for (const auto& folder : servedFolders(aside.sub("uploads"), aside.sub(kPrivateUploads))) {
        for (const auto& name : folder.folder.files(uploadFileName)) {
            const std::string url = demoServiceURL(folder.served + name);
            left.push_back({url, uploadFile(url), asideFolder_ + "/" + folder.served + name});
        }
    }
    for (const auto& file : left) {
        if (!file.file.empty()) {
            settle(file);
        }
    }
}

// ---------------------------------------------------------------------------
// Uploads nothing took

bool DemoWorld::reclaimUnclaimed(size_t most)
{
    // A world in memory reclaims nothing: its uploads' rows are not the ones the files were kept with.
    if (!inFile_) {
        return false;
    }
    const double now = platform::RunLoop::main().now();
    {
        // Most passes find none: they look without a transaction.
        std::lock_guard lock(mutex_);
        if (std::none_of(uploads_.begin(), uploads_.end(),
                         [&](const auto& entry) { return unclaimed(entry.second, now); })) {
            return false;
        }
    }
    std::vector<std::pair<std::string, KeptUpload>> reclaimed;
    Change change(*this);
    for (auto it = uploads_.begin(); it != uploads_.end() && reclaimed.size() < most;) {
        if (!unclaimed(it->second, now)) {
            ++it;
            continue;
        }
        store_->erase(kUploadPart, it->first);
        reclaimed.emplace_back(it->first, std::move(it->second));
        it = uploads_.erase(it);
    }
    if (!change.keep([&] {
            for (auto& [url, kept] : reclaimed) {
                uploads_[url] = std::move(kept);
            }
        })) {
        return false;
    }
    for (const auto& [url, kept] : reclaimed) {
        const FilePlace place = uploadPlace(url);
        place.folder.removeFile(place.name);
    }
    if (!reclaimed.empty()) {
        platform::debugLog("standin: reclaimed the uploads nothing took: %zu", reclaimed.size());
    }
    return reclaimed.size() == most;
}

// ---------------------------------------------------------------------------
// The start

void DemoWorld::showsAtStart(const ShownUploads& shown)
{
    std::lock_guard lock(mutex_);
    for (const auto& [holder, urls] : shown) {
        for (const auto& url : urls) {
            auto it = uploads_.find(url);
            if (it != uploads_.end() && !it->second.holdersKnown) {
                holdersAtStart_[url].insert(holder);
            }
        }
    }
}

void DemoWorld::showsOfTheWorldAtStart()
{
    ShownUploads shown;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [pomar, changes] : profileChanges_) {
            shown.push_back({"avatar:" + pomar, {textMember(changes, "avatar")}});
        }
    }
    for (const auto& [pomar, application] : store_->rows("impressionApplications")) {
        shown.push_back({"impression:" + pomar, textsMember(application, "imgs")});
    }
    showsAtStart(shown);
}

void DemoWorld::settleUploadsAtStart()
{
    showsOfTheWorldAtStart();
    const double now = platform::RunLoop::main().now();
    {
        Change change(*this);
        std::map<std::string, KeptUpload> before;  // the uploads changed, as they were
        for (auto& [url, kept] : uploads_) {
            if (kept.holdersKnown && kept.keptKnown) {
                continue;
            }
            before.emplace(url, kept);
            if (!kept.holdersKnown) {
                auto named = holdersAtStart_.find(url);
                kept.shownBy = named == holdersAtStart_.end() ? std::set<std::string>() : named->second;
                kept.holdersKnown = true;
            }
            if (!kept.keptKnown) {
                kept.kept = now;
                kept.keptKnown = true;
            }
            putUploadLocked(kept);
        }
        holdersAtStart_.clear();
        if (!change.keep([&] {
                for (auto& [url, kept] : before) {
                    uploads_[url] = std::move(kept);
                }
            })) {
            platform::debugLog(platform::LogLevel::Warning, "standin: the older uploads could not be settled this run");
        }
    }
    // Only the files the rows of the world's own file do not name are strays.
    if (sweeps_) {
        removeFilesOfNoUpload();
    }
    while (reclaimUnclaimed(kReclaimedAtOnce)) {}
}

void DemoWorld::removeFilesOfNoUpload()
{
    auto folders = servedFolders(uploadsHeld_.again(), privateHeld_.again());
    std::vector<std::pair<const ServedFolder*, std::string>> strays;
    {
        std::lock_guard lock(mutex_);
        for (const auto& folder : folders) {
            for (const auto& name : folder.folder.files(uploadFileName)) {
                if (!uploads_.count(demoServiceURL(folder.served + name))) {
                    strays.emplace_back(&folder, name);
                }
            }
        }
    }
    for (const auto& [folder, name] : strays) {
        if (folder->folder.removeFile(name)) {
            platform::debugLog("standin: %s%s, the file of no upload, was removed", folder->served.c_str(),
                               name.c_str());
        }
    }
}

}  // namespace standin
