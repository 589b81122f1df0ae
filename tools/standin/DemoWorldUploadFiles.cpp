// The files of the world's uploads: each follows its row once the
// transaction that wrote or erased the row ended (a file written stays with
// its row and goes without it; a file set aside comes back with its row and
// goes without it), on the world's own thread; what the start settles (the
// files no upload names, the uploads kept before their holders or their
// time were noted); and the reclaiming of the uploads nothing took in time.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/DemoWorldChange.h"

namespace standin {

using demo_world::kUploadPart;
using platform::Json;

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
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(file.aside).parent_path(), ec);
        std::filesystem::rename(file.file, file.aside, ec);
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
    std::error_code ec;
    if (file.aside.empty()) {
        if (!rowKept) {
            std::filesystem::remove(file.file, ec);
        }
    } else if (rowKept) {
        std::filesystem::rename(file.aside, file.file, ec);
    } else {
        std::filesystem::remove(file.aside, ec);
    }
}

void DemoWorld::settleLeftAside()
{
    std::error_code ec;
    if (asideFolder_.empty() || !std::filesystem::is_directory(asideFolder_, ec)) {
        return;
    }
    std::vector<FileOfRow> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(asideFolder_, ec)) {
        if (entry.is_regular_file(ec)) {
            const std::string url =
                demoServiceURL(std::filesystem::relative(entry.path(), asideFolder_, ec).generic_string());
            left.push_back({url, uploadFile(url), entry.path().string()});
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
        std::error_code ec;
        std::filesystem::remove(uploadFile(url), ec);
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
    removeFilesOfNoUpload();
    while (reclaimUnclaimed(kReclaimedAtOnce)) {}
}

void DemoWorld::removeFilesOfNoUpload()
{
    std::vector<std::string> strays;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [folder, served] : {std::pair<const std::string*, std::string>{&uploadFolder_, "uploads/"},
                                             {&privateFolder_, std::string(kPrivateUploads) + "/"}}) {
            std::error_code ec;
            if (folder->empty() || !std::filesystem::is_directory(*folder, ec)) {
                continue;
            }
            for (std::filesystem::recursive_directory_iterator it(*folder, ec), end; !ec && it != end;
                 it.increment(ec)) {
                const std::string relative = std::filesystem::relative(it->path(), *folder, ec).generic_string();
                if (it->is_regular_file(ec) && !uploads_.count(demoServiceURL(served + relative))) {
                    strays.push_back(it->path().string());
                }
            }
        }
    }
    for (const auto& file : strays) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        platform::debugLog("standin: %s, the file of no upload, was removed", file.c_str());
    }
}

}  // namespace standin
