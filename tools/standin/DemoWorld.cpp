#include "tools/standin/DemoWorld.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "platform/core/OwnFolder.h"
#include "tools/standin/DemoFriends.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorldChange.h"
#include "tools/standin/StandinService.h"

namespace standin {

using platform::Json;

namespace {

// Whom the demo account follows when the world is made.
const char* const kInitialFollows[] = {"100002", "100003"};

constexpr const char* kReportPart = "reports";

// The row that holds the sweeps of the upload folders back: written when the
// store was started afresh over a damaged one.
constexpr const char* kSweepPart = "uploadSweeps";
constexpr const char* kSweepHeld = "held";

}  // namespace

DemoWorld::DemoWorld(const std::string& stateFolder)
{
    addDemoAccount();
    const DemoMember& demo = demoMembers().front();
    follows_ = demoMemberFollows();
    follows_[demo.pomar] = {std::begin(kInitialFollows), std::end(kInitialFollows)};
    if (!stateFolder.empty()) {
        store_ = platform::JsonRowStore::open(stateFolder + "/world.db");
    }
    // Without a file that keeps them (none, or one that cannot be opened),
    // the rows live in memory: a refusal is undone there as well.
    const bool inFile = store_ && store_->keeps();
    const std::string damaged = store_ ? store_->movedAside() : std::string();
    if (!inFile) {
        store_ = platform::JsonRowStore::inMemory();
    }
    inFile_ = inFile;
    if (!stateFolder.empty()) {
        uploadFolder_ = ownFolder(stateFolder + "/uploads");
        privateFolder_ = ownFolder(stateFolder + "/" + kPrivateUploads);
        uploadsHeld_ = platform::files::OwnFolder::open(uploadFolder_);
        privateHeld_ = platform::files::OwnFolder::open(privateFolder_);
        // Without a folder to set them aside in, removed uploads' files go once their rows went.
        asideFolder_ = stateFolder + "/removed";
        if (platform::files::isLink(asideFolder_)) {
            platform::debugLog(platform::LogLevel::Warning, "standin: %s is a link; it is left alone",
                               asideFolder_.c_str());
            asideFolder_.clear();
        } else {
            std::error_code ec;
            std::filesystem::create_directories(asideFolder_, ec);
            asideHeld_ = platform::files::OwnFolder::open(asideFolder_);
            if (!asideHeld_.valid()) {
                asideFolder_.clear();
            }
        }
    }
    load(stateFolder, inFile);
    sweeps_ = inFile && sweepsAllowed(damaged);
    settleLeftAside();
}

std::string DemoWorld::ownFolder(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (platform::files::OwnFolder::open(path).valid()) {
        return path;
    }
    // A link is not followed out of the home: the uploads it would hold are
    // refused as when there is no folder ("图片保存失败"), and nothing there is served or removed.
    platform::debugLog(platform::LogLevel::Warning,
                       "standin: %s cannot be made, or is a link or another user's; no upload is kept there",
                       path.c_str());
    return {};
}

bool DemoWorld::sweepsAllowed(const std::string& damaged)
{
    // The files of the uploads a damaged store named stay, for as long as
    // the store started afresh in its place is the world's (the files come
    // back into use when the damaged copy is put back in its place).
    if (!damaged.empty() && !store_->put(kSweepPart, kSweepHeld, Json{{"damagedStore", damaged}})) {
        return false;
    }
    return !store_->row(kSweepPart, kSweepHeld).has_value();
}

DemoWorld::~DemoWorld()
{
    {
        std::lock_guard lock(filesMutex_);
        stopping_ = true;
    }
    filesChanged_.notify_all();
    // The thread settles every file handed to it before it ends.
    if (filesThread_.joinable()) {
        filesThread_.join();
    }
}

void DemoWorld::load(const std::string& stateFolder, bool inFile)
{
    const std::string olderFile = stateFolder.empty() ? std::string() : stateFolder + "/accounts.json";
    keeps_ = store_->keeps();
    if (!keeps_) {
        std::lock_guard lock(mutex_);
        if (!olderFile.empty()) {
            takeOverAccountsFile(olderFile);
        }
        return;
    }
    // What the first run writes, and what a store from before converts, written at once.
    Change change(*this);
    fillAccountsLocked(olderFile);
    if (!store_->filled("follows")) {
        std::vector<platform::JsonRowStore::Row> rows;
        for (const auto& [pomar, followed] : follows_) {
            rows.emplace_back(pomar, Json(followed));
        }
        store_->fill("follows", rows);
    }
    readStoreLocked();
    // What was read stays the run's starting point even when it could not be written.
    if (!change.keep()) {
        // The older file stays until a run keeps what it held.
        platform::debugLog(platform::LogLevel::Warning, "standin: the world's first rows could not be kept this run");
        return;
    }
    // The store's file holds the older file's accounts now (this run's or an
    // earlier one's conversion): the file, with its passwords as sent, goes.
    // A run that keeps nothing in a file starts from it and leaves it for a
    // run that can keep it.
    std::error_code ec;
    if (inFile && !olderFile.empty() && std::filesystem::remove(olderFile, ec)) {
        platform::debugLog("standin: %s was taken over by the store; removed", olderFile.c_str());
    }
}

void DemoWorld::readStoreLocked()
{
    readAccountsLocked();
    profileChanges_.clear();
    for (const auto& [pomar, changes] : store_->rows("profiles")) {
        if (changes.is_object()) {
            profileChanges_[pomar] = changes;
        }
    }
    follows_.clear();
    for (const auto& [pomar, list] : store_->rows("follows")) {
        auto& followed = follows_[pomar];
        for (const auto& other : list) {
            if (other.is_string()) {
                followed.insert(other.get<std::string>());
            }
        }
    }
    likes_.clear();
    for (const auto& [item, count] : store_->rows("likes")) {
        if (count.is_number_integer()) {
            likes_[item] = count.get<int>();
        }
    }
    likers_.clear();
    for (const auto& [item, members] : store_->rows("likers")) {
        for (const auto& member : members) {
            if (member.is_string()) {
                likers_[item].insert(member.get<std::string>());
            }
        }
    }
    impressionApplications_.clear();
    for (const auto& [pomar, application] : store_->rows("impressionApplications")) {
        impressionApplications_.insert(pomar);
    }
    reports_.clear();
    for (auto& [id, report] : store_->rows(kReportPart)) {
        const int64_t number = numberOrZero(id);
        lastReport_ = std::max(lastReport_, number);
        reports_.emplace_back(number, std::move(report));
    }
    readUploadsLocked();
}

void DemoWorld::reload()
{
    if (!keeps_) {
        return;
    }
    // The files of the rows the undone transaction wrote or erased follow
    // them before anything is answered (no batch of this thread is open).
    waitForSettledFiles();
    // The store's turn before the world's lock, and for every part's reading:
    // one state of the store for all of them. Nothing is written to keep.
    platform::JsonRowStore::Batch reading(store_);
    std::vector<std::function<void()>> reloaders;
    {
        std::lock_guard lock(mutex_);
        // Accounts are only ever added: those the store has not are dropped.
        const DemoMember& demo = demoMembers().front();
        const Account demoAccount = byPhone_[demo.tel];
        byPhone_.clear();
        byPhone_[demo.tel] = demoAccount;
        readStoreLocked();
        reloaders = reloaders_;
    }
    for (const auto& reload : reloaders) {
        reload();
    }
}

void DemoWorld::setCommentCounter(std::function<std::optional<int>(int, int64_t)> counter)
{
    std::lock_guard lock(mutex_);
    commentCounter_ = std::move(counter);
}

int DemoWorld::commentCount(int kind, int64_t itemId, int fallback) const
{
    std::function<std::optional<int>(int, int64_t)> counter;
    {
        std::lock_guard lock(mutex_);
        counter = commentCounter_;
    }
    const auto count = counter ? counter(kind, itemId) : std::nullopt;
    return count.value_or(fallback);
}

void DemoWorld::addReloader(std::function<void()> reload)
{
    std::lock_guard lock(mutex_);
    reloaders_.push_back(std::move(reload));
}

// ---------------------------------------------------------------------------
// Members

std::optional<DemoMember> DemoWorld::memberLocked(const std::string& pomar) const
{
    std::optional<DemoMember> member;
    if (const DemoMember* demo = demoMemberByPomar(pomar)) {
        member = *demo;
    } else if (pomar == demoMascot().pomar) {
        member = demoMascot();
    } else {
        for (const auto& [phone, account] : byPhone_) {
            if (!pomar.empty() && account.pomar == pomar) {
                DemoMember registered;
                registered.pomar = account.pomar;
                registered.userName = account.userName;
                registered.gender = "1";
                registered.emotionStage = "1";
                registered.tel = phone;
                registered.hasDemoAvatar = false;
                member = std::move(registered);
                break;
            }
        }
    }
    if (member) {
        if (auto changes = profileChanges_.find(pomar); changes != profileChanges_.end()) {
            applyDemoProfileChanges(*member, changes->second);
        }
    }
    return member;
}

std::optional<DemoMember> DemoWorld::member(const std::string& pomar) const
{
    std::lock_guard lock(mutex_);
    return memberLocked(pomar);
}

std::optional<DemoMember> DemoWorld::memberByHxKey(const std::string& hxKey) const
{
    if (hxKey.empty()) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    if (const DemoMember* demo = demoMemberByHxKey(hxKey)) {
        return memberLocked(demo->pomar);
    }
    if (hxKey == demoMascot().hxKey()) {
        return memberLocked(demoMascot().pomar);
    }
    for (const auto& [phone, account] : byPhone_) {
        if (demoHxKey(account.pomar) == hxKey) {
            return memberLocked(account.pomar);
        }
    }
    return std::nullopt;
}

DemoMember DemoWorld::memberOrDemo(const std::string& pomar) const
{
    std::lock_guard lock(mutex_);
    auto member = memberLocked(pomar);
    return member ? *member : *memberLocked(demoMembers().front().pomar);
}

std::vector<DemoMember> DemoWorld::demoMembersNow() const
{
    std::lock_guard lock(mutex_);
    std::vector<DemoMember> members;
    for (const auto& demo : demoMembers()) {
        members.push_back(*memberLocked(demo.pomar));
    }
    return members;
}

int DemoWorld::followerCountLocked(const std::string& pomar) const
{
    int count = 0;
    for (const auto& [who, followed] : follows_) {
        count += followed.count(pomar) ? 1 : 0;
    }
    return count;
}

Json DemoWorld::recordLocked(const DemoMember& member, const std::string& viewer) const
{
    Json record = demoMemberRecord(member);
    // A member's phone number and legal name are hers alone.
    if (viewer.empty() || viewer != member.pomar) {
        record.erase("tel");
        record.erase("realName");
    }
    auto it = follows_.find(member.pomar);
    record["attentionCount"] = std::to_string(it == follows_.end() ? 0 : it->second.size());
    record["fansCount"] = member.fansCount + followerCountLocked(member.pomar);
    return record;
}

Json DemoWorld::record(const std::string& pomar, const std::string& viewer) const
{
    std::lock_guard lock(mutex_);
    auto member = memberLocked(pomar);
    return member ? recordLocked(*member, viewer) : Json(nullptr);
}

Json DemoWorld::recordByHxKey(const std::string& hxKey, const std::string& viewer) const
{
    auto member = memberByHxKey(hxKey);
    return member ? record(member->pomar, viewer) : Json(nullptr);
}

bool DemoWorld::changeProfile(const std::string& pomar, const Json& changes)
{
    if (pomar.empty() || !changes.is_object()) {
        return true;
    }
    Change change(*this);
    auto it = profileChanges_.find(pomar);
    const std::optional<Json> before = it == profileChanges_.end() ? std::nullopt : std::optional<Json>(it->second);
    Json& kept = profileChanges_[pomar];
    if (!kept.is_object()) {
        kept = Json::object();
    }
    kept.update(changes);
    store_->put("profiles", pomar, kept);
    return change.keep([&] {
        if (before) {
            profileChanges_[pomar] = *before;
        } else {
            profileChanges_.erase(pomar);
        }
    });
}

// ---------------------------------------------------------------------------
// Follows

std::vector<std::string> DemoWorld::followed(const std::string& pomar) const
{
    std::lock_guard lock(mutex_);
    auto it = follows_.find(pomar);
    return it == follows_.end() ? std::vector<std::string>()
                                : std::vector<std::string>(it->second.begin(), it->second.end());
}

std::string DemoWorld::follow(const std::string& member, const std::string& other)
{
    Change change(*this);
    if (other.empty() || !memberLocked(other)) {
        return "该用户不存在";
    }
    if (other == member) {
        return "不能关注自己";
    }
    auto& followed = follows_[member];
    if (!followed.insert(other).second) {
        return change.keep() ? std::string() : std::string(StandinService::kNotKeptMessage);
    }
    store_->put("follows", member, Json(followed));
    const bool kept = change.keep([&] { follows_[member].erase(other); });
    return kept ? std::string() : std::string(StandinService::kNotKeptMessage);
}

bool DemoWorld::unfollow(const std::string& member, const std::string& other)
{
    Change change(*this);
    auto& followed = follows_[member];
    if (!followed.erase(other)) {
        return change.keep();
    }
    store_->put("follows", member, Json(followed));
    return change.keep([&] { follows_[member].insert(other); });
}

// ---------------------------------------------------------------------------
// Likes

int DemoWorld::addedLikes(const std::string& item) const
{
    std::lock_guard lock(mutex_);
    auto it = likes_.find(item);
    return it == likes_.end() ? 0 : it->second;
}

bool DemoWorld::liked(const std::string& member, const std::string& item) const
{
    std::lock_guard lock(mutex_);
    auto it = likers_.find(item);
    return it != likers_.end() && it->second.count(member) > 0;
}

std::string DemoWorld::like(const std::string& member, const std::string& item)
{
    Change change(*this);
    auto& likers = likers_[item];
    if (!likers.insert(member).second) {
        return kDemoAlreadyLiked;
    }
    store_->put("likers", item, Json(likers));
    store_->put("likes", item, ++likes_[item]);
    const bool kept = change.keep([&] {
        likers_[item].erase(member);
        if (--likes_[item] <= 0) {
            likes_.erase(item);
        }
    });
    return kept ? std::string() : std::string(StandinService::kNotKeptMessage);
}

bool DemoWorld::forgetLikes(const std::string& item)
{
    Change change(*this);
    auto count = likes_.find(item);
    auto members = likers_.find(item);
    if (count == likes_.end() && members == likers_.end()) {
        return change.keep();
    }
    const bool counted = count != likes_.end();
    const int countBefore = counted ? count->second : 0;
    std::set<std::string> likersBefore = members == likers_.end() ? std::set<std::string>() : members->second;
    likes_.erase(item);
    likers_.erase(item);
    store_->erase("likers", item);
    store_->erase("likes", item);
    return change.keep([&] {
        if (counted) {
            likes_[item] = countBefore;
        }
        if (!likersBefore.empty()) {
            likers_[item] = std::move(likersBefore);
        }
    });
}

// ---------------------------------------------------------------------------
// Impression applications and reports

bool DemoWorld::keepImpressionApplication(const std::string& pomar, const Json& application)
{
    Change change(*this);
    const bool added = impressionApplications_.insert(pomar).second;
    store_->put("impressionApplications", pomar, application);
    return change.keep([&] {
        if (added) {
            impressionApplications_.erase(pomar);
        }
    });
}

bool DemoWorld::hasImpressionApplication(const std::string& pomar) const
{
    std::lock_guard lock(mutex_);
    return impressionApplications_.count(pomar) > 0;
}

bool DemoWorld::keepReport(const std::string& member, const Json& report)
{
    auto ofMember = [&](const std::pair<int64_t, Json>& entry) { return textMember(entry.second, "member") == member; };
    Change change(*this);
    // The member's oldest reports beyond her latest ones go.
    std::vector<std::pair<int64_t, Json>> dropped;
    size_t held = size_t(std::count_if(reports_.begin(), reports_.end(), ofMember));
    for (auto it = reports_.begin(); it != reports_.end() && held >= kReportsPerMember;) {
        if (ofMember(*it)) {
            store_->erase(kReportPart, std::to_string(it->first));
            dropped.push_back(std::move(*it));
            it = reports_.erase(it);
            --held;
        } else {
            ++it;
        }
    }
    reports_.emplace_back(++lastReport_, report);
    store_->put(kReportPart, std::to_string(lastReport_), report);
    return change.keep([&] {
        reports_.pop_back();
        --lastReport_;
        for (auto& entry : dropped) {
            auto at = std::lower_bound(reports_.begin(), reports_.end(), entry.first,
                                       [](const auto& kept, int64_t id) { return kept.first < id; });
            reports_.insert(at, std::move(entry));
        }
    });
}

std::vector<Json> DemoWorld::reports() const
{
    std::lock_guard lock(mutex_);
    std::vector<Json> taken;
    for (const auto& [id, report] : reports_) {
        taken.push_back(report);
    }
    return taken;
}

}  // namespace standin
