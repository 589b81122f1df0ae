// The world's uploads: pictures encoded again from their pixels and kept
// under random names within each member's quota, what shows each of them,
// and the removal of those nothing shows any more (their files follow their
// rows in DemoWorldUploadFiles.cpp).
#include <algorithm>
#include <filesystem>

#include "platform/core/Json.h"
#include "platform/core/OwnFolder.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/DemoWorldChange.h"
#include "tools/standin/StandinService.h"

namespace standin {

using demo_world::kUploadPart;
using platform::Json;

namespace {

// The quality a JPEG upload is encoded again at.
constexpr double kUploadJpegQuality = 0.9;

// The picture of `content` encoded again from its pixels (a PNG as a PNG,
// any other picture as a JPEG) with its size; "" when it does not decode.
std::string encodedAgain(const std::string& content, int& width, int& height)
{
    // Decodes the sent bytes. A null result means the platform cannot read them as a picture, and
    // the caller gets "" with width and height left as they were.
    const auto image = platform::Image::fromData(content);
    if (!image) {
        return {};
    }
    // Width and height are written only on success, which is why every caller sets both to 0
    // before the call.
    width = image->pixelWidth();
    height = image->pixelHeight();
    // rfind at position 0 is a prefix test. The choice goes by the content's first bytes (the PNG
    // signature), not by any type or extension the sender claimed.
    return content.rfind("\x89PNG", 0) == 0 ? image->pngData() : image->jpegData(kUploadJpegQuality);
}

}  // namespace

void DemoWorld::readUploadsLocked()
{
    // Cleared first, so an upload held only in memory does not survive a reread of the store.
    uploads_.clear();
    for (const auto& [url, row] : store_->rows(kUploadPart)) {
        KeptUpload kept;
        // A negative byte count is clamped to 0 before the unsigned cast, so -5 becomes 0 rather
        // than a huge quota charge.
        kept.upload = Upload{url, textMember(row, "owner"), intMember(row, "width"), intMember(row, "height"),
                             static_cast<uint64_t>(std::max<int64_t>(0, int64Member(row, "bytes")))};
        // The presence of the field decides, not its value, so a row stored with 0 bytes keeps 0
        // and is not measured from disk.
        if (!row.contains("bytes")) {
            // Kept before uploads counted their bytes: its file's size counts.
            kept.upload.bytes = uploadFileSize(url);
        }
        // Kept before the holders were noted: what shows it is not known until the start settles it.
        kept.holdersKnown = row.contains("shownBy");
        // Holders go into a set, so a holder listed twice in the row counts once.
        for (const auto& holder : textsMember(row, "shownBy")) {
            kept.shownBy.insert(holder);
        }
        kept.keptKnown = row.contains("keptAt");
        // The time is read even when the field is absent. It then has no effect, because unclaimed
        // requires keptKnown.
        kept.kept = double(int64Member(row, "keptAt"));
        // Rows with an empty owner never enter uploads_. They charge no quota and are never
        // reclaimed, and removeFilesOfNoUpload treats their files as strays.
        if (!kept.upload.owner.empty()) {
            uploads_[url] = std::move(kept);
        }
    }
}

void DemoWorld::putUploadLocked(const KeptUpload& kept) const
{
    const Upload& upload = kept.upload;
    // Writes the row that readUploadsLocked reads back.
    Json row{{"owner", upload.owner}, {"width", upload.width}, {"height", upload.height}, {"bytes", upload.bytes}};
    // The two optional fields are written only when known. A row saved before the start settles it
    // therefore reads back as still not known.
    if (kept.holdersKnown) {
        row["shownBy"] = kept.shownBy;
    }
    if (kept.keptKnown) {
        // The cast to int64_t drops the fractional part of the time, so 1234.7 is stored as 1234.
        row["keptAt"] = int64_t(kept.kept);
    }
    store_->put(kUploadPart, upload.url, row);
}

// Maps a URL of the service to a path under uploadFolder_ or privateFolder_. For example, host +
// "uploads/forum/ab.png" becomes uploadFolder_ + "/forum/ab.png". The result is "" for another
// host, another prefix, an unset folder or a path containing "..".
std::string DemoWorld::uploadFile(const std::string& url) const
{
    const std::string host = demoServiceURL("");
    if (url.rfind(host, 0) != 0) {
        return {};
    }
    const std::string path = url.substr(host.size());
    for (const auto& [served, folder] :
         {std::pair<std::string, const std::string*>{"uploads/", &uploadFolder_},
          std::pair<std::string, const std::string*>{std::string(kPrivateUploads) + "/", &privateFolder_}}) {
        // Any ".." in the path is refused, so no URL can step out of its folder through parent
        // references.
        if (!folder->empty() && path.rfind(served, 0) == 0 && path.find("..") == std::string::npos) {
            return *folder + "/" + path.substr(served.size());
        }
    }
    return {};
}

std::string DemoWorld::asideFile(const std::string& url) const
{
    const std::string host = demoServiceURL("");
    // Only URLs that uploadFile accepts get an aside path, so the same prefix and ".." rules
    // apply. The whole URL path is kept: host + "uploads/forum/x.jpg" becomes asideFolder_ +
    // "/uploads/forum/x.jpg".
    if (asideFolder_.empty() || uploadFile(url).empty()) {
        return {};
    }
    return asideFolder_ + "/" + url.substr(host.size());
}

namespace {

// `path` split at its last "/" into the subfolder of a kind ("" for none) and the file's name.
std::pair<std::string, std::string> kindAndName(const std::string& path)
{
    // "forum/x.png" gives {"forum", "x.png"}, "x.png" gives {"", "x.png"}, and "a/b/x.png" gives
    // {"a/b", "x.png"}.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::pair<std::string, std::string>{"", path}
                                      : std::pair{path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// Resolves a URL to a held folder and a name instead of a path string, so the file work goes
// through the folders held open. The result is an empty place when uploadFile refuses the URL.
DemoWorld::FilePlace DemoWorld::uploadPlace(const std::string& url, bool make) const
{
    const std::string host = demoServiceURL("");
    if (uploadFile(url).empty()) {
        return {};
    }
    const std::string path = url.substr(host.size());
    // A path that uploadFile accepted and that does not start with "uploads/" can only carry the
    // private prefix.
    const bool hidden = path.rfind("uploads/", 0) != 0;
    // The first component (the uploads or private prefix) is dropped before the split.
    // "uploads/forum/x.png" gives kind "forum", while "uploads/x.png" gives no kind and the file
    // lies in the root itself.
    const auto [kind, name] = kindAndName(path.substr(path.find('/') + 1));
    const platform::files::OwnFolder& root = hidden ? privateHeld_ : uploadsHeld_;
    if (kind.empty()) {
        return {root.again(), name};
    }
    // With make, a missing kind's folder is made in the root; without it, sub only opens the
    // kind's folder.
    return {make ? root.makeSub(kind) : root.sub(kind), name};
}

DemoWorld::FilePlace DemoWorld::asidePlace(const std::string& url, bool make) const
{
    if (asideFile(url).empty()) {
        return {};
    }
    // Unlike uploadPlace, the top component is kept: the aside root mirrors the whole URL path.
    const std::string path = url.substr(demoServiceURL("").size());
    const auto [folders, name] = kindAndName(path);
    platform::files::OwnFolder folder = asideHeld_.again();
    size_t start = 0;
    // Walks the folders one step at a time. For "uploads/forum", the first step is "uploads"
    // (slash at 7, start becomes 8). The second is "forum" (find fails, so min gives 13, and start
    // becomes 14 > 13 and the loop ends). The `<=` makes the last step run.
    while (start <= folders.size()) {
        const size_t slash = std::min(folders.find('/', start), folders.size());
        const std::string step = folders.substr(start, slash - start);
        folder = make ? folder.makeSub(step) : folder.sub(step);
        start = slash + 1;
    }
    return {std::move(folder), name};
}

uint64_t DemoWorld::uploadFileSize(const std::string& url) const
{
    // Measured through the held folder. A refused URL or a missing file gives 0, so an old row
    // without a byte count then charges nothing toward the quota.
    const FilePlace place = uploadPlace(url);
    struct stat facts {};
    return place.folder.statFile(place.name, facts) ? uint64_t(facts.st_size) : 0;
}

std::string DemoWorld::keepUpload(const std::string& member, const UploadedFile& picture, const std::string& kind,
                                  Upload& upload)
{
    // A picture the request already found undecodable is refused with the format message before
    // any lock is taken.
    if (!picture.decodes) {
        return "图片格式不正确";
    }
    // A picture that prepareUploads already encoded again is kept as it is, and is not decoded a
    // second time.
    if (picture.encodedAgain) {
        return keepEncodedUpload(member, picture.content, picture.pixelWidth, picture.pixelHeight, kind, upload);
    }
    // Otherwise the bytes are read (from memory or the spool) and encoded here.
    return keepUpload(member, picture.bytes(), kind, upload);
}

void DemoWorld::prepareUploads(std::vector<UploadedFile>& files) const
{
    // Does the encoding ahead, before keepUpload, so that keepUpload later takes the encoded path.
    // A file that fails to decode is marked undecodable and its content is left untouched.
    for (auto& file : files) {
        if (!file.decodes || file.encodedAgain) {
            continue;
        }
        int width = 0;
        int height = 0;
        std::string encoded = encodedAgain(file.bytes(), width, height);
        if (encoded.empty()) {
            file.decodes = false;
            continue;
        }
        // Once content is non-empty, bytes() returns it in place of the spooled bytes, so later
        // readers see the encoded picture.
        file.content = std::move(encoded);
        file.pixelWidth = width;
        file.pixelHeight = height;
        file.encodedAgain = true;
    }
}

std::string DemoWorld::keepUpload(const std::string& member, const std::string& content, const std::string& kind,
                                  Upload& upload)
{
    // Encoded again from its pixels before the world's lock: whatever the
    // sent file carried after or inside its picture is left behind.
    int width = 0;
    int height = 0;
    const std::string encoded = encodedAgain(content, width, height);
    if (encoded.empty()) {
        return "图片格式不正确";
    }
    return keepEncodedUpload(member, encoded, width, height, kind, upload);
}

std::string DemoWorld::keepEncodedUpload(const std::string& member, const std::string& encoded, int width, int height,
                                         const std::string& kind, Upload& upload)
{
    // The extension follows the encoded bytes, so it always matches what is on disk.
    const bool png = encoded.rfind("\x89PNG", 0) == 0;
    // 16 random bytes give the 32 hex digits that uploadFileName accepts. An empty name is refused
    // below.
    const std::string name = randomHex(16);
    const bool hidden = kind == kPrivateUploads;
    const double now = platform::RunLoop::main().now();
    // The quota check and the new row sit under the same lock and batch. Two uploads by one member
    // therefore cannot both pass against the same total.
    Change change(*this);
    const std::string& root = hidden ? privateFolder_ : uploadFolder_;
    if (root.empty() || member.empty() || name.empty()) {
        return "图片保存失败";
    }
    // The new picture's encoded size counts. With the quota Q, Q-100 bytes already used and a
    // 150-byte picture, the total of Q+50 exceeds Q and the upload is refused.
    if (uploadedBytesLocked(member, now) + encoded.size() > kUploadQuota) {
        return kUploadQuotaFull;
    }
    // Private uploads ignore the kind and all lie in the private root.
    const std::string folder = hidden || kind.empty() ? root : root + "/" + kind;
    // Written through the folder held open since the start (a kind's
    // folder made in it): none that is a link is followed out of the home.
    const platform::files::OwnFolder& held = hidden ? privateHeld_ : uploadsHeld_;
    const platform::files::OwnFolder into = folder != root ? held.makeSub(kind) : held.again();
    const std::string file = name + (png ? ".png" : ".jpg");
    // When the write fails, nothing has been put in memory or the store yet.
    if (!into.writeNewFile(file, encoded)) {
        return "图片保存失败";
    }
    // This URL path is the form uploadFile and uploadPlace parse back.
    const std::string path =
        hidden ? std::string(kPrivateUploads) + "/" + file : "uploads/" + (kind.empty() ? "" : kind + "/") + file;
    const Upload made{demoServiceURL(path), member, width, height, encoded.size()};
    KeptUpload& kept = uploads_[made.url];
    kept.upload = made;
    // The time the upload was kept starts its unclaimed clock.
    kept.kept = now;
    putUploadLocked(kept);
    // When the batch cannot be kept, the entry and the file just written both go, so neither
    // memory nor disk holds an upload the store lacks.
    const bool stored = change.keep([&] {
        uploads_.erase(made.url);
        into.removeFile(file);
    });
    if (!stored) {
        return StandinService::kNotKeptMessage;
    }
    // The file stays only with its row: removed again when the transaction
    // around this change (a request's) is not kept.
    followRows({{made.url, folder + "/" + file, ""}});
    // Also marks a reclaim as due, so the files thread runs a reclaim pass.
    wakeFilesThread();
    upload = made;
    return {};
}

uint64_t DemoWorld::uploadedBytesLocked(const std::string& member, double now) const
{
    uint64_t bytes = 0;
    for (const auto& [url, kept] : uploads_) {
        // Unclaimed uploads are left out: they are due for reclaiming and no longer charge their
        // owner. The sum runs over every upload of every member.
        bytes += kept.upload.owner == member && !unclaimed(kept, now) ? kept.upload.bytes : 0;
    }
    return bytes;
}

uint64_t DemoWorld::uploadedBytes(const std::string& member) const
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    return uploadedBytesLocked(member, now);
}

std::string DemoWorld::uploadRoomRefusal(const std::string& member, size_t pictures) const
{
    // A check made before the pictures are read, charging each one at least kSmallestPicture:
    // three pictures add three times that amount. It takes the lock on its own, so
    // keepEncodedUpload can still refuse later.
    const uint64_t least = pictures * kSmallestPicture;
    return uploadedBytes(member) + least > kUploadQuota ? kUploadQuotaFull : "";
}

std::optional<DemoWorld::Upload> DemoWorld::uploadOf(const std::string& member, const std::string& url) const
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    auto it = uploads_.find(url);
    // Only the owner gets the upload, and an unclaimed one is treated as gone even before it is
    // reclaimed.
    if (it == uploads_.end() || member.empty() || it->second.upload.owner != member || unclaimed(it->second, now)) {
        return std::nullopt;
    }
    return it->second.upload;
}

bool DemoWorld::unclaimed(const KeptUpload& kept, double now)
{
    // An upload whose holders or time are not yet known (before the start settles it) is never
    // unclaimed. One kept at time t becomes unclaimed exactly at t + kUnclaimedUploadSeconds,
    // since the test is >=.
    return kept.holdersKnown && kept.keptKnown && kept.shownBy.empty() && now >= kept.kept + kUnclaimedUploadSeconds;
}

// ---------------------------------------------------------------------------
// What shows the uploads, and the removal of those nothing shows

bool DemoWorld::showUploads(const ShownUploads& shown)
{
    Change change(*this);
    ShownChange changed;
    // Unknown URLs, URLs already shown by that holder and uploads whose holders are not yet known
    // are skipped by showUploadLocked.
    for (const auto& [holder, urls] : shown) {
        for (const auto& url : urls) {
            showUploadLocked(holder, url, changed);
        }
    }
    return keepShownChange(change, changed);
}

bool DemoWorld::releaseUploads(const ShownUploads& shown)
{
    Change change(*this);
    ShownChange changed;
    for (const auto& [holder, urls] : shown) {
        for (const auto& url : urls) {
            releaseUploadLocked(holder, url, changed);
        }
    }
    return keepShownChange(change, changed);
}

bool DemoWorld::replaceUploads(const std::string& holder, const std::vector<std::string>& urls)
{
    Change change(*this);
    // Collected before any change, so only the URLs the holder no longer lists are released. Shows
    // run first, then releases, and all share one change.
    std::vector<std::string> shownNoMore;
    for (const auto& [url, kept] : uploads_) {
        if (kept.shownBy.count(holder) && std::find(urls.begin(), urls.end(), url) == urls.end()) {
            shownNoMore.push_back(url);
        }
    }
    ShownChange changed;
    for (const auto& url : urls) {
        showUploadLocked(holder, url, changed);
    }
    for (const auto& url : shownNoMore) {
        releaseUploadLocked(holder, url, changed);
    }
    return keepShownChange(change, changed);
}

void DemoWorld::showUploadLocked(const std::string& holder, const std::string& url, ShownChange& changed)
{
    auto it = uploads_.find(url);
    // Uploads whose holders are not yet known are left for the start to settle, so noting a holder
    // now would not be lost.
    if (it == uploads_.end() || !it->second.holdersKnown || it->second.shownBy.count(holder)) {
        return;
    }
    // emplace does not replace an existing entry, so the snapshot is the upload as it was before
    // its first touch in this change, however many holders touch it.
    changed.before.emplace(url, it->second);
    it->second.shownBy.insert(holder);
    putUploadLocked(it->second);
}

void DemoWorld::releaseUploadLocked(const std::string& holder, const std::string& url, ShownChange& changed)
{
    auto it = uploads_.find(url);
    if (it == uploads_.end() || !it->second.holdersKnown || !it->second.shownBy.count(holder)) {
        return;
    }
    changed.before.emplace(url, it->second);
    it->second.shownBy.erase(holder);
    // While other holders remain, the row is only rewritten. When the last one goes, the row and
    // the entry go at once.
    if (!it->second.shownBy.empty()) {
        putUploadLocked(it->second);
        return;
    }
    store_->erase(kUploadPart, url);
    uploads_.erase(it);
    // The paths come from the URL alone, so computing them after the entry is erased is fine. A
    // non-empty aside path makes followRows move the file out of service.
    changed.removed.push_back({url, uploadFile(url), asideFile(url)});
}

bool DemoWorld::keepShownChange(Change& change, ShownChange& changed)
{
    // When the change cannot be kept, every touched upload is put back as it was, erased ones
    // included. The removed files are then never handed on, so nothing is moved.
    if (!change.keep([&] {
            for (auto& [url, kept] : changed.before) {
                uploads_[url] = std::move(kept);
            }
        })) {
        return false;
    }
    // Files of erased rows are moved aside now, then removed or put back on the files thread once
    // the transaction ended.
    followRows(std::move(changed.removed));
    return true;
}

}  // namespace standin
