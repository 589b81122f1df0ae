#include "tools/standin/DemoWorld.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/services/Crypto.h"
#include "tools/standin/DemoFriends.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/StandinService.h"

namespace standin {

using platform::Json;

namespace {

constexpr int kFirstRegisteredPomar = 20481;
// Whom the demo account follows when the world is made.
const char* const kInitialFollows[] = {"100002", "100003"};

std::string upperMd5(const std::string& text)
{
    return platform::crypto::hex(platform::crypto::md5(text), true);
}

constexpr size_t kTokenBytes = 32;
// The sessions by their token's SHA-256; a store from before kept the tokens
// themselves under "sessions".
constexpr const char* kSessionPart = "sessionDigests";
constexpr const char* kPlainSessionPart = "sessions";
constexpr const char* kUploadPart = "uploads";
constexpr const char* kAccountPart = "accounts";
constexpr size_t kSaltBytes = 16;
constexpr size_t kPasswordKeyBytes = 32;

// A random text of `bytes` bytes as hex digits, "" when the source fails.
std::string randomHex(size_t bytes)
{
    const std::string random = platform::crypto::randomBytes(bytes);
    return random.size() == bytes ? platform::crypto::hex(random, false) : std::string();
}

// Whether `token` has the form the world gives tokens (a kept token of
// another form, such as one an older service made up, names nobody). A
// token's digest has the same form.
bool wellFormedToken(const std::string& token)
{
    return token.size() == 2 * kTokenBytes &&
           std::all_of(token.begin(), token.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// What the store keeps of a token.
std::string tokenDigest(const std::string& token)
{
    return platform::crypto::hex(platform::crypto::sha256(token), false);
}

std::string scryptKey(const std::string& secret, const std::string& salt, const DemoWorld::PasswordCost& cost)
{
    return platform::crypto::scrypt(secret, salt, cost.n, cost.r, cost.p, kPasswordKeyBytes);
}

// What the store keeps of what a login sends for a password:
// "scrypt$N$r$p$<salt>$<key>", salt and key in hex ("" when the random
// source fails).
std::string keptPassword(const std::string& sent)
{
    const DemoWorld::PasswordCost cost = DemoWorld::kPasswordCost;
    const std::string salt = platform::crypto::randomBytes(kSaltBytes);
    const std::string key = salt.size() == kSaltBytes ? scryptKey(sent, salt, cost) : std::string();
    if (key.empty()) {
        return {};
    }
    return "scrypt$" + std::to_string(cost.n) + "$" + std::to_string(cost.r) + "$" + std::to_string(cost.p) + "$" +
           platform::crypto::hex(salt, false) + "$" + platform::crypto::hex(key, false);
}

// The bytes of a text of hex digits, "" for any other text.
std::string unhex(const std::string& text)
{
    auto nibble = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string bytes;
    if (text.size() % 2 != 0) {
        return {};
    }
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = nibble(text[i]);
        const int low = nibble(text[i + 1]);
        if (high < 0 || low < 0) {
            return {};
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

// Whether a login that sends `sent` has the password kept as `kept`. A kept
// text of another form, or costs out of reason, matches nothing.
bool passwordMatches(const std::string& kept, const std::string& sent)
{
    std::vector<std::string> fields;
    std::stringstream stream(kept);
    for (std::string field; std::getline(stream, field, '$');) {
        fields.push_back(field);
    }
    if (fields.size() != 6 || fields[0] != "scrypt") {
        return false;
    }
    DemoWorld::PasswordCost cost{};
    for (auto [text, value] : {std::pair{&fields[1], &cost.n}, std::pair{&fields[2], &cost.r}, std::pair{&fields[3], &cost.p}}) {
        if (text->empty() || text->size() > 8 || !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        *value = std::stoull(*text);
    }
    // No more than four times the costs of now: a kept text cannot make a login take the machine.
    const DemoWorld::PasswordCost now = DemoWorld::kPasswordCost;
    if (cost.n * cost.r > 4 * now.n * now.r || cost.p > 4 * now.p) {
        return false;
    }
    const std::string salt = unhex(fields[4]);
    const std::string key = unhex(fields[5]);
    if (salt.empty() || key.size() != kPasswordKeyBytes) {
        return false;
    }
    return platform::crypto::sameBytes(scryptKey(sent, salt, cost), key);
}

// The kept password of the demo account's starting one, made once for the
// process (its password is the demo's, known to all).
const std::string& demoStartingPassword()
{
    static const std::string kept = keptPassword(upperMd5("123456"));
    return kept;
}

Json accountRow(const std::string& pomar, const std::string& passwordHash, const std::string& userName)
{
    return Json{{"pomar", pomar}, {"passwordHash", passwordHash}, {"userName", userName}};
}

}  // namespace

DemoWorld::DemoWorld(const std::string& stateFolder) : nextPomar_(kFirstRegisteredPomar)
{
    const DemoMember& demo = demoMembers().front();
    byPhone_[demo.tel] = Account{demo.pomar, demoStartingPassword(), demo.userName};
    follows_ = demoMemberFollows();
    follows_[demo.pomar] = {std::begin(kInitialFollows), std::end(kInitialFollows)};
    store_ = platform::JsonRowStore::open(stateFolder.empty() ? std::string() : stateFolder + "/world.db");
    if (!stateFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(stateFolder + "/uploads", ec);
        if (!ec) {
            uploadFolder_ = stateFolder + "/uploads";
        }
        std::filesystem::create_directories(stateFolder + "/" + kPrivateUploads, ec);
        if (!ec) {
            privateFolder_ = stateFolder + "/" + kPrivateUploads;
        }
        load(stateFolder);
    }
}

DemoWorld::~DemoWorld() = default;

void DemoWorld::load(const std::string& stateFolder)
{
    std::lock_guard lock(mutex_);
    if (!store_->keeps()) {
        // Nothing can be kept this run: it starts from what was kept before it had a store.
        takeOverAccountsFile(stateFolder + "/accounts.json");
        return;
    }
    // What the first run writes, and what a store from before converts, written at once.
    platform::JsonRowStore::Batch batch(store_);
    if (!store_->filled(kAccountPart)) {
        takeOverAccountsFile(stateFolder + "/accounts.json");
        std::vector<platform::JsonRowStore::Row> rows;
        for (const auto& [phone, account] : byPhone_) {
            rows.emplace_back(phone, accountRow(account.pomar, account.passwordHash, account.userName));
        }
        store_->fill(kAccountPart, rows);
        store_->put("counters", "nextPomar", nextPomar_);
    }
    if (!store_->filled("follows")) {
        std::vector<platform::JsonRowStore::Row> rows;
        for (const auto& [pomar, followed] : follows_) {
            rows.emplace_back(pomar, Json(followed));
        }
        store_->fill("follows", rows);
    }
    readStoreLocked();
    batch.commit();
}

void DemoWorld::readStoreLocked()
{
    for (const auto& [phone, row] : store_->rows(kAccountPart)) {
        bool converted = false;
        auto account = accountOfRow(row, converted);
        if (!phone.empty() && account) {
            byPhone_[phone] = *account;
            if (converted) {
                keepAccountLocked(phone);
            }
        }
    }
    if (auto next = store_->row("counters", "nextPomar"); next && next->is_number_integer()) {
        nextPomar_ = std::max(kFirstRegisteredPomar, next->get<int>());
    }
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
    for (auto& [id, report] : store_->rows("reports")) {
        reports_.push_back(std::move(report));
    }
    sessions_.clear();
    // The tokens a store from before kept: kept from now on as their digests.
    for (const auto& [token, row] : store_->rows(kPlainSessionPart)) {
        if (wellFormedToken(token) && !textMember(row, "pomar").empty()) {
            store_->put(kSessionPart, tokenDigest(token), row);
        }
        store_->erase(kPlainSessionPart, token);
    }
    for (const auto& [digest, row] : store_->rows(kSessionPart)) {
        Session session{textMember(row, "pomar"), int64Member(row, "issued")};
        if (wellFormedToken(digest) && !session.pomar.empty()) {
            sessionsIssued_ = std::max(sessionsIssued_, session.issued);
            sessions_[digest] = session;
        }
    }
    uploads_.clear();
    for (const auto& [url, row] : store_->rows(kUploadPart)) {
        Upload upload{url, textMember(row, "owner"), intMember(row, "width"), intMember(row, "height")};
        if (!upload.owner.empty()) {
            uploads_[url] = upload;
        }
    }
}

void DemoWorld::reload()
{
    std::vector<std::function<void()>> reloaders;
    {
        std::lock_guard lock(mutex_);
        if (!store_->keeps()) {
            return;
        }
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

// The registered accounts of the file the service kept them in before; a
// file that is no such list is set aside for a look.
void DemoWorld::takeOverAccountsFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file) {
        return;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto state = platform::parseJson(text.str());
    if (state.is_discarded() || !state.is_object() || !state.contains("accounts") || !state["accounts"].is_array()) {
        std::error_code ec;
        std::filesystem::rename(path, path + ".damaged", ec);
        platform::debugLog(platform::LogLevel::Warning, "standin: %s is not a state file; moved to %s.damaged",
                           path.c_str(), path.c_str());
        return;
    }
    for (const auto& entry : state["accounts"]) {
        if (!entry.is_object()) {
            continue;
        }
        const std::string phone = textMember(entry, "phone");
        bool converted = false;
        if (auto account = accountOfRow(entry, converted); account && !phone.empty()) {
            byPhone_[phone] = *account;
        }
    }
    if (auto it = state.find("nextPomar"); it != state.end() && it->is_number_integer()) {
        nextPomar_ = std::max(nextPomar_, it->get<int>());
    }
}

std::optional<DemoWorld::Account> DemoWorld::accountOfRow(const Json& row, bool& converted) const
{
    Account account{textMember(row, "pomar"), textMember(row, "passwordHash"), textMember(row, "userName")};
    converted = false;
    if (account.passwordHash.empty()) {
        const std::string sentMd5 = textMember(row, "passwordMd5");
        account.passwordHash = sentMd5.empty() ? std::string() : keptPassword(sentMd5);
        converted = !account.passwordHash.empty();
    }
    if (account.pomar.empty() || account.passwordHash.empty()) {
        return std::nullopt;
    }
    return account;
}

void DemoWorld::keepAccountLocked(const std::string& phone) const
{
    auto it = byPhone_.find(phone);
    if (it == byPhone_.end()) {
        return;
    }
    const Account& account = it->second;
    store_->put(kAccountPart, phone, accountRow(account.pomar, account.passwordHash, account.userName));
}

// ---------------------------------------------------------------------------
// Accounts

std::string DemoWorld::issueTokenLocked(const std::string& pomar)
{
    const std::string token = randomHex(kTokenBytes);
    if (token.empty() || pomar.empty()) {
        return {};
    }
    // The member's oldest tokens beyond the latest ones name nobody any more.
    std::vector<std::pair<int64_t, std::string>> held;
    for (const auto& [kept, session] : sessions_) {
        if (session.pomar == pomar) {
            held.emplace_back(session.issued, kept);
        }
    }
    std::sort(held.begin(), held.end());
    for (size_t i = 0; i + kTokensPerMember <= held.size(); ++i) {
        sessions_.erase(held[i].second);
        store_->erase(kSessionPart, held[i].second);
    }
    const Session session{pomar, ++sessionsIssued_};
    const std::string digest = tokenDigest(token);
    sessions_[digest] = session;
    store_->put(kSessionPart, digest, Json{{"pomar", session.pomar}, {"issued", session.issued}});
    return token;
}

void DemoWorld::endSessionsLocked(const std::string& pomar, const std::string& kept)
{
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (it->second.pomar == pomar && it->first != kept) {
            store_->erase(kSessionPart, it->first);
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

std::string DemoWorld::issueToken(const std::string& pomar)
{
    std::lock_guard lock(mutex_);
    return issueTokenLocked(pomar);
}

std::string DemoWorld::memberOfToken(const std::string& token) const
{
    if (!wellFormedToken(token)) {
        return {};
    }
    const std::string digest = tokenDigest(token);
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(digest);
    return it == sessions_.end() ? std::string() : it->second.pomar;
}

std::string DemoWorld::memberOf(const ServiceRequest& request) const
{
    return memberOfToken(request.header("token"));
}

Json DemoWorld::accountRecordLocked(const std::string& phone, const Account& account)
{
    Json record = nullptr;
    if (auto member = memberLocked(account.pomar)) {
        record = recordLocked(*member, account.pomar);
    }
    record["message"] = issueTokenLocked(account.pomar);
    record["tel"] = phone;
    return record;
}

std::string DemoWorld::login(const std::string& phone, const std::string& passwordMd5, Json& record)
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    auto it = byPhone_.find(phone);
    if (it == byPhone_.end()) {
        return "该手机号尚未注册";
    }
    LoginTries& tries = loginTries_[phone];
    if (now < tries.lockedUntil) {
        return kLoginLocked;
    }
    if (!passwordMatches(it->second.passwordHash, passwordMd5)) {
        if (++tries.wrong >= kLoginTries) {
            tries = LoginTries{0, now + kLoginLockSeconds};
            return kLoginLocked;
        }
        return "密码错误";
    }
    loginTries_.erase(phone);
    record = accountRecordLocked(it->first, it->second);
    return {};
}

std::string DemoWorld::loginMember(const std::string& pomar, Json& record)
{
    std::lock_guard lock(mutex_);
    auto it = std::find_if(byPhone_.begin(), byPhone_.end(),
                           [&](const auto& entry) { return !pomar.empty() && entry.second.pomar == pomar; });
    if (it == byPhone_.end()) {
        return "该用户不存在";
    }
    record = accountRecordLocked(it->first, it->second);
    return {};
}

bool DemoWorld::hasAccount(const std::string& phone) const
{
    std::lock_guard lock(mutex_);
    return byPhone_.count(phone) > 0;
}

std::string DemoWorld::registerAccount(const std::string& phone, const std::string& password,
                                       const std::string& userName, Json& record)
{
    if (phone.empty()) {
        return "请输入手机号码";
    }
    const std::string kept = keptPassword(upperMd5(password));
    std::lock_guard lock(mutex_);
    if (byPhone_.count(phone)) {
        return "该手机号已注册";
    }
    if (kept.empty()) {
        return "注册失败，请稍后再试";
    }
    Account account;
    account.pomar = std::to_string(nextPomar_++);
    account.passwordHash = kept;
    account.userName = userName;
    byPhone_[phone] = account;
    store_->put("counters", "nextPomar", nextPomar_);
    keepAccountLocked(phone);
    record = accountRecordLocked(phone, account);
    return {};
}

std::string DemoWorld::resetPassword(const std::string& phone, const std::string& password)
{
    const std::string kept = keptPassword(upperMd5(password));
    std::lock_guard lock(mutex_);
    auto it = byPhone_.find(phone);
    if (it == byPhone_.end()) {
        return "该手机号尚未注册";
    }
    if (kept.empty()) {
        return "修改失败，请稍后再试";
    }
    it->second.passwordHash = kept;
    keepAccountLocked(phone);
    endSessionsLocked(it->second.pomar, {});
    // The owner of the number proved it with its code: her logins start counting anew.
    loginTries_.erase(phone);
    return {};
}

std::string DemoWorld::changePassword(const std::string& member, const std::string& token, const std::string& oldMd5,
                                      const std::string& password)
{
    const std::string kept = keptPassword(upperMd5(password));
    std::lock_guard lock(mutex_);
    auto owned = std::find_if(byPhone_.begin(), byPhone_.end(),
                              [&](const auto& entry) { return !member.empty() && entry.second.pomar == member; });
    if (owned == byPhone_.end()) {
        return "该用户不存在";
    }
    Account& account = owned->second;
    if (!passwordMatches(account.passwordHash, oldMd5)) {
        return "原密码错误";
    }
    if (kept.empty()) {
        return "修改失败，请稍后再试";
    }
    account.passwordHash = kept;
    keepAccountLocked(owned->first);
    endSessionsLocked(member, tokenDigest(token));
    return {};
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

void DemoWorld::changeProfile(const std::string& pomar, const Json& changes)
{
    if (pomar.empty() || !changes.is_object()) {
        return;
    }
    std::lock_guard lock(mutex_);
    Json& kept = profileChanges_[pomar];
    if (!kept.is_object()) {
        kept = Json::object();
    }
    kept.update(changes);
    store_->put("profiles", pomar, kept);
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
    std::lock_guard lock(mutex_);
    if (other.empty() || !memberLocked(other)) {
        return "该用户不存在";
    }
    if (other == member) {
        return "不能关注自己";
    }
    auto& followed = follows_[member];
    followed.insert(other);
    store_->put("follows", member, Json(followed));
    return {};
}

void DemoWorld::unfollow(const std::string& member, const std::string& other)
{
    std::lock_guard lock(mutex_);
    auto& followed = follows_[member];
    if (followed.erase(other)) {
        store_->put("follows", member, Json(followed));
    }
}

// ---------------------------------------------------------------------------
// Likes and uploads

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

bool DemoWorld::like(const std::string& member, const std::string& item)
{
    std::lock_guard lock(mutex_);
    auto& likers = likers_[item];
    if (!likers.insert(member).second) {
        return false;
    }
    platform::JsonRowStore::Batch batch(store_);
    store_->put("likers", item, Json(likers));
    store_->put("likes", item, ++likes_[item]);
    batch.commit();
    return true;
}

void DemoWorld::forgetLikes(const std::string& item)
{
    std::lock_guard lock(mutex_);
    if (likes_.erase(item) + likers_.erase(item) > 0) {
        store_->erase("likers", item);
        store_->erase("likes", item);
    }
}

// ---------------------------------------------------------------------------
// Impression applications and reports

void DemoWorld::keepImpressionApplication(const std::string& pomar, const Json& application)
{
    std::lock_guard lock(mutex_);
    impressionApplications_.insert(pomar);
    store_->put("impressionApplications", pomar, application);
}

bool DemoWorld::hasImpressionApplication(const std::string& pomar) const
{
    std::lock_guard lock(mutex_);
    return impressionApplications_.count(pomar) > 0;
}

void DemoWorld::keepReport(const Json& report)
{
    std::lock_guard lock(mutex_);
    reports_.push_back(report);
    store_->put("reports", std::to_string(reports_.size()), report);
}

std::vector<Json> DemoWorld::reports() const
{
    std::lock_guard lock(mutex_);
    return reports_;
}

std::string DemoWorld::keepUpload(const std::string& member, const std::string& content, const std::string& kind,
                                  Upload& upload)
{
    UploadedFile file;
    file.content = content;
    const auto image = platform::Image::fromData(content);
    if (image) {
        file.decodes = true;
        file.pixelWidth = image->pixelWidth();
        file.pixelHeight = image->pixelHeight();
    }
    return keepUpload(member, file, kind, upload);
}

std::string DemoWorld::keepUpload(const std::string& member, const UploadedFile& picture, const std::string& kind,
                                  Upload& upload)
{
    if (!picture.decodes) {
        return "图片格式不正确";
    }
    const std::string& content = picture.content;
    const bool hidden = kind == kPrivateUploads;
    std::lock_guard lock(mutex_);
    const std::string& root = hidden ? privateFolder_ : uploadFolder_;
    const std::string name = randomHex(16);
    if (root.empty() || member.empty() || name.empty()) {
        return "图片保存失败";
    }
    const std::string folder = hidden || kind.empty() ? root : root + "/" + kind;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = name + (content.rfind("\x89PNG", 0) == 0 ? ".png" : ".jpg");
    std::ofstream out(folder + "/" + file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
        std::filesystem::remove(folder + "/" + file, ec);
        return "图片保存失败";
    }
    const std::string path = hidden ? std::string(kPrivateUploads) + "/" + file
                                    : "uploads/" + (kind.empty() ? "" : kind + "/") + file;
    upload = Upload{demoServiceURL(path), member, picture.pixelWidth, picture.pixelHeight};
    uploads_[upload.url] = upload;
    store_->put(kUploadPart, upload.url,
                Json{{"owner", upload.owner}, {"width", upload.width}, {"height", upload.height}});
    return {};
}

std::optional<DemoWorld::Upload> DemoWorld::uploadOf(const std::string& member, const std::string& url) const
{
    std::lock_guard lock(mutex_);
    auto it = uploads_.find(url);
    if (it == uploads_.end() || member.empty() || it->second.owner != member) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace standin
