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
// The quality a JPEG upload is encoded again at.
constexpr double kUploadJpegQuality = 0.9;
constexpr size_t kPasswordKeyBytes = 32;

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

// What the store keeps of what a login sends for a password, with the salt
// `salt`: "scrypt$N$r$p$<salt>$<key>", salt and key in hex ("" for a salt
// the random source did not give).
std::string keptPasswordWithSalt(const std::string& sent, const std::string& salt)
{
    const DemoWorld::PasswordCost cost = DemoWorld::kPasswordCost;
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

// The picture of `content` encoded again from its pixels (a PNG as a PNG,
// any other picture as a JPEG) with its size; "" when it does not decode.
std::string encodedAgain(const std::string& content, int& width, int& height)
{
    const auto image = platform::Image::fromData(content);
    if (!image) {
        return {};
    }
    width = image->pixelWidth();
    height = image->pixelHeight();
    return content.rfind("\x89PNG", 0) == 0 ? image->pngData() : image->jpegData(kUploadJpegQuality);
}

// The kept password of the demo account's starting one, made once for the
// process (its password is the demo's, known to all).
const std::string& demoStartingPassword()
{
    static const std::string kept = keptPasswordWithSalt(upperMd5("123456"), platform::crypto::randomBytes(kSaltBytes));
    return kept;
}

Json accountRow(const std::string& pomar, const std::string& passwordHash, const std::string& userName)
{
    return Json{{"pomar", pomar}, {"passwordHash", passwordHash}, {"userName", userName}};
}

}  // namespace

// A change of the world: its store's batch is opened before the world's lock
// is taken, whoever calls, so a call from outside a request waits for a
// running request's batch without holding the world.
class DemoWorld::Change {
public:
    explicit Change(const DemoWorld& world) : batch_(world.store_), lock_(world.mutex_) {}

    // Lets the world go and keeps the change's writes (inside a request's
    // batch they are handed to it); false when they could not be kept.
    [[nodiscard]] bool keep()
    {
        lock_.unlock();
        if (batch_.commit()) {
            return true;
        }
        platform::debugLog(platform::LogLevel::Warning, "standin: a change of the world could not be kept");
        return false;
    }

private:
    platform::JsonRowStore::Batch batch_;
    std::unique_lock<std::mutex> lock_;
};

DemoWorld::DemoWorld(const std::string& stateFolder) : nextPomar_(kFirstRegisteredPomar)
{
    const DemoMember& demo = demoMembers().front();
    byPhone_[demo.tel] = Account{demo.pomar, demoStartingPassword(), demo.userName};
    follows_ = demoMemberFollows();
    follows_[demo.pomar] = {std::begin(kInitialFollows), std::end(kInitialFollows)};
    if (!stateFolder.empty()) {
        store_ = platform::JsonRowStore::open(stateFolder + "/world.db");
    }
    // Without a file that keeps them (none, or one that cannot be opened),
    // the rows live in memory: a refusal is undone there as well.
    const bool inFile = store_ && store_->keeps();
    if (!inFile) {
        store_ = platform::JsonRowStore::inMemory();
    }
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
    }
    load(stateFolder, inFile);
}

DemoWorld::~DemoWorld() = default;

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
    if (!store_->filled(kAccountPart)) {
        if (!olderFile.empty()) {
            takeOverAccountsFile(olderFile);
        }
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
        Upload upload{url, textMember(row, "owner"), intMember(row, "width"), intMember(row, "height"),
                      static_cast<uint64_t>(std::max<int64_t>(0, int64Member(row, "bytes")))};
        if (!row.contains("bytes")) {
            // Kept before uploads counted their bytes: its file's size counts.
            upload.bytes = uploadFileSize(url);
        }
        if (!upload.owner.empty()) {
            uploads_[url] = upload;
        }
    }
}

uint64_t DemoWorld::uploadFileSize(const std::string& url) const
{
    const std::string host = demoServiceURL("");
    if (url.rfind(host, 0) != 0) {
        return 0;
    }
    const std::string path = url.substr(host.size());
    std::string file;
    for (const auto& [served, folder] : {std::pair<std::string, const std::string*>{"uploads/", &uploadFolder_},
                                         std::pair<std::string, const std::string*>{
                                             std::string(kPrivateUploads) + "/", &privateFolder_}}) {
        if (!folder->empty() && path.rfind(served, 0) == 0 && path.find("..") == std::string::npos) {
            file = *folder + "/" + path.substr(served.size());
        }
    }
    std::error_code ec;
    const auto size = file.empty() ? 0 : std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

void DemoWorld::reload()
{
    if (!keeps_) {
        return;
    }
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
// Random bytes and passwords

void DemoWorld::setRandomSource(std::function<std::string(size_t)> source)
{
    std::lock_guard lock(randomMutex_);
    random_ = std::move(source);
}

std::string DemoWorld::randomBytes(size_t count) const
{
    std::function<std::string(size_t)> source;
    {
        std::lock_guard lock(randomMutex_);
        source = random_;
    }
    std::string bytes = source ? source(count) : platform::crypto::randomBytes(count);
    return bytes.size() == count ? bytes : std::string();
}

std::string DemoWorld::randomHex(size_t bytes) const
{
    const std::string random = randomBytes(bytes);
    return random.empty() ? std::string() : platform::crypto::hex(random, false);
}

std::string DemoWorld::keptPassword(const std::string& sent) const
{
    return keptPasswordWithSalt(sent, randomBytes(kSaltBytes));
}

DemoWorld::PreparedPasswords DemoWorld::hashAgainst(const std::string& kept, const std::string& sent)
{
    PreparedPasswords prepared;
    prepared.checkedAgainst = kept;
    prepared.sentMatches = !kept.empty() && passwordMatches(kept, sent);
    return prepared;
}

bool DemoWorld::lockedLocked(const std::string& phone, double now) const
{
    auto it = loginTries_.find(phone);
    return it != loginTries_.end() && now < it->second.lockedUntil;
}

DemoWorld::PreparedPasswords DemoWorld::prepareLogin(const std::string& phone, const std::string& passwordMd5) const
{
    const double now = platform::RunLoop::main().now();
    std::string kept;
    {
        std::lock_guard lock(mutex_);
        auto it = byPhone_.find(phone);
        if (it != byPhone_.end() && !lockedLocked(phone, now)) {
            kept = it->second.passwordHash;
        }
    }
    return hashAgainst(kept, passwordMd5);
}

DemoWorld::PreparedPasswords DemoWorld::prepareChange(const std::string& member, const std::string& oldMd5,
                                                      const std::string& password) const
{
    const double now = platform::RunLoop::main().now();
    std::string kept;
    {
        std::lock_guard lock(mutex_);
        auto owned = std::find_if(byPhone_.begin(), byPhone_.end(),
                                  [&](const auto& entry) { return !member.empty() && entry.second.pomar == member; });
        if (owned != byPhone_.end() && !lockedLocked(owned->first, now)) {
            kept = owned->second.passwordHash;
        }
    }
    PreparedPasswords prepared = hashAgainst(kept, oldMd5);
    // The new one is hashed only for an old one that matched.
    if (prepared.sentMatches) {
        prepared.newKept = keptPassword(upperMd5(password));
    }
    return prepared;
}

DemoWorld::PreparedPasswords DemoWorld::prepareNewPassword(const std::string& password) const
{
    PreparedPasswords prepared;
    prepared.newKept = keptPassword(upperMd5(password));
    return prepared;
}

std::string DemoWorld::checkPreparedLocked(const std::string& phone, const Account& account,
                                           const PreparedPasswords& prepared, const char* wrongMessage, double now)
{
    if (lockedLocked(phone, now)) {
        return kLoginLocked;
    }
    if (prepared.checkedAgainst != account.passwordHash) {
        // Hashed against a password that changed since (or before a lock
        // ended): no verdict on the sent one, and nothing counted.
        return kChangedMeanwhile;
    }
    if (!prepared.sentMatches) {
        LoginTries& tries = loginTries_[phone];
        if (++tries.wrong >= kLoginTries) {
            tries = LoginTries{0, now + kLoginLockSeconds};
            return kLoginLocked;
        }
        return wrongMessage;
    }
    loginTries_.erase(phone);
    return {};
}

// ---------------------------------------------------------------------------
// Accounts

void DemoWorld::keepSessionLocked(const std::string& pomar, const std::string& token)
{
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
    const std::string token = randomHex(kTokenBytes);
    if (token.empty() || pomar.empty()) {
        return {};
    }
    Change change(*this);
    keepSessionLocked(pomar, token);
    return change.keep() ? token : std::string();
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

Json DemoWorld::accountRecordLocked(const std::string& phone, const Account& account, const std::string& token)
{
    Json record = nullptr;
    if (auto member = memberLocked(account.pomar)) {
        record = recordLocked(*member, account.pomar);
    }
    keepSessionLocked(account.pomar, token);
    record["message"] = token;
    record["tel"] = phone;
    return record;
}

std::string DemoWorld::login(const std::string& phone, const PreparedPasswords& prepared, Json& record)
{
    const double now = platform::RunLoop::main().now();
    const std::string token = randomHex(kTokenBytes);
    Change change(*this);
    auto it = byPhone_.find(phone);
    if (it == byPhone_.end()) {
        return "该手机号尚未注册";
    }
    if (std::string refusal = checkPreparedLocked(phone, it->second, prepared, "密码错误", now); !refusal.empty()) {
        return refusal;
    }
    if (token.empty()) {
        return "登录失败，请稍后再试";
    }
    Json made = accountRecordLocked(it->first, it->second, token);
    if (!change.keep()) {
        return StandinService::kNotKeptMessage;
    }
    record = std::move(made);
    return {};
}

std::string DemoWorld::loginMember(const std::string& pomar, Json& record)
{
    const std::string token = randomHex(kTokenBytes);
    Change change(*this);
    auto it = std::find_if(byPhone_.begin(), byPhone_.end(),
                           [&](const auto& entry) { return !pomar.empty() && entry.second.pomar == pomar; });
    if (it == byPhone_.end()) {
        return "该用户不存在";
    }
    if (token.empty()) {
        return "登录失败，请稍后再试";
    }
    Json made = accountRecordLocked(it->first, it->second, token);
    if (!change.keep()) {
        return StandinService::kNotKeptMessage;
    }
    record = std::move(made);
    return {};
}

bool DemoWorld::hasAccount(const std::string& phone) const
{
    std::lock_guard lock(mutex_);
    return byPhone_.count(phone) > 0;
}

std::string DemoWorld::registerAccount(const std::string& phone, const PreparedPasswords& prepared,
                                       const std::string& userName, Json& record)
{
    if (phone.empty()) {
        return "请输入手机号码";
    }
    const std::string token = randomHex(kTokenBytes);
    Change change(*this);
    if (byPhone_.count(phone)) {
        return "该手机号已注册";
    }
    if (prepared.newKept.empty() || token.empty()) {
        return "注册失败，请稍后再试";
    }
    Account account;
    account.pomar = std::to_string(nextPomar_++);
    account.passwordHash = prepared.newKept;
    account.userName = userName;
    byPhone_[phone] = account;
    store_->put("counters", "nextPomar", nextPomar_);
    keepAccountLocked(phone);
    Json made = accountRecordLocked(phone, account, token);
    if (!change.keep()) {
        return StandinService::kNotKeptMessage;
    }
    record = std::move(made);
    return {};
}

std::string DemoWorld::resetPassword(const std::string& phone, const PreparedPasswords& prepared)
{
    Change change(*this);
    auto it = byPhone_.find(phone);
    if (it == byPhone_.end()) {
        return "该手机号尚未注册";
    }
    if (prepared.newKept.empty()) {
        return "修改失败，请稍后再试";
    }
    it->second.passwordHash = prepared.newKept;
    keepAccountLocked(phone);
    endSessionsLocked(it->second.pomar, {});
    // The owner of the number proved it with its code: her logins start counting anew.
    loginTries_.erase(phone);
    return change.keep() ? std::string() : std::string(StandinService::kNotKeptMessage);
}

std::string DemoWorld::changePassword(const std::string& member, const std::string& token,
                                      const PreparedPasswords& prepared)
{
    const double now = platform::RunLoop::main().now();
    Change change(*this);
    auto owned = std::find_if(byPhone_.begin(), byPhone_.end(),
                              [&](const auto& entry) { return !member.empty() && entry.second.pomar == member; });
    if (owned == byPhone_.end()) {
        return "该用户不存在";
    }
    Account& account = owned->second;
    // Wrong old passwords count towards the number's lock, as wrong logins do.
    if (std::string refusal = checkPreparedLocked(owned->first, account, prepared, "原密码错误", now);
        !refusal.empty()) {
        return refusal;
    }
    if (prepared.newKept.empty()) {
        return "修改失败，请稍后再试";
    }
    account.passwordHash = prepared.newKept;
    keepAccountLocked(owned->first);
    endSessionsLocked(member, tokenDigest(token));
    return change.keep() ? std::string() : std::string(StandinService::kNotKeptMessage);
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
    Change change(*this);
    Json& kept = profileChanges_[pomar];
    if (!kept.is_object()) {
        kept = Json::object();
    }
    kept.update(changes);
    store_->put("profiles", pomar, kept);
    // Inside a request a write that failed fails the request, which undoes the change.
    static_cast<void>(change.keep());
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
    followed.insert(other);
    store_->put("follows", member, Json(followed));
    return change.keep() ? std::string() : std::string(StandinService::kNotKeptMessage);
}

void DemoWorld::unfollow(const std::string& member, const std::string& other)
{
    Change change(*this);
    auto& followed = follows_[member];
    if (followed.erase(other)) {
        store_->put("follows", member, Json(followed));
    }
    static_cast<void>(change.keep());  // as changeProfile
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
    Change change(*this);
    auto& likers = likers_[item];
    if (!likers.insert(member).second) {
        return false;
    }
    store_->put("likers", item, Json(likers));
    store_->put("likes", item, ++likes_[item]);
    static_cast<void>(change.keep());  // as changeProfile
    return true;
}

void DemoWorld::forgetLikes(const std::string& item)
{
    Change change(*this);
    if (likes_.erase(item) + likers_.erase(item) > 0) {
        store_->erase("likers", item);
        store_->erase("likes", item);
    }
    static_cast<void>(change.keep());  // as changeProfile
}

// ---------------------------------------------------------------------------
// Impression applications and reports

void DemoWorld::keepImpressionApplication(const std::string& pomar, const Json& application)
{
    Change change(*this);
    impressionApplications_.insert(pomar);
    store_->put("impressionApplications", pomar, application);
    static_cast<void>(change.keep());  // as changeProfile
}

bool DemoWorld::hasImpressionApplication(const std::string& pomar) const
{
    std::lock_guard lock(mutex_);
    return impressionApplications_.count(pomar) > 0;
}

void DemoWorld::keepReport(const Json& report)
{
    Change change(*this);
    reports_.push_back(report);
    store_->put("reports", std::to_string(reports_.size()), report);
    static_cast<void>(change.keep());  // as changeProfile
}

std::vector<Json> DemoWorld::reports() const
{
    std::lock_guard lock(mutex_);
    return reports_;
}

std::string DemoWorld::keepUpload(const std::string& member, const UploadedFile& picture, const std::string& kind,
                                  Upload& upload)
{
    if (!picture.decodes) {
        return "图片格式不正确";
    }
    if (picture.encodedAgain) {
        return keepEncodedUpload(member, picture.content, picture.pixelWidth, picture.pixelHeight, kind, upload);
    }
    return keepUpload(member, picture.content, kind, upload);
}

void DemoWorld::prepareUploads(std::vector<UploadedFile>& files) const
{
    for (auto& file : files) {
        if (!file.decodes || file.encodedAgain) {
            continue;
        }
        int width = 0;
        int height = 0;
        std::string encoded = encodedAgain(file.content, width, height);
        if (encoded.empty()) {
            file.decodes = false;
            continue;
        }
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
    const bool png = encoded.rfind("\x89PNG", 0) == 0;
    const std::string name = randomHex(16);
    const bool hidden = kind == kPrivateUploads;
    Change change(*this);
    const std::string& root = hidden ? privateFolder_ : uploadFolder_;
    if (root.empty() || member.empty() || name.empty()) {
        return "图片保存失败";
    }
    if (uploadedBytesLocked(member) + encoded.size() > kUploadQuota) {
        return kUploadQuotaFull;
    }
    const std::string folder = hidden || kind.empty() ? root : root + "/" + kind;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = name + (png ? ".png" : ".jpg");
    std::ofstream out(folder + "/" + file, std::ios::binary);
    out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    out.close();
    if (!out) {
        std::filesystem::remove(folder + "/" + file, ec);
        return "图片保存失败";
    }
    const std::string path = hidden ? std::string(kPrivateUploads) + "/" + file
                                    : "uploads/" + (kind.empty() ? "" : kind + "/") + file;
    upload = Upload{demoServiceURL(path), member, width, height, encoded.size()};
    uploads_[upload.url] = upload;
    store_->put(kUploadPart, upload.url,
                Json{{"owner", upload.owner}, {"width", upload.width}, {"height", upload.height},
                     {"bytes", upload.bytes}});
    return change.keep() ? std::string() : std::string(StandinService::kNotKeptMessage);
}

uint64_t DemoWorld::uploadedBytesLocked(const std::string& member) const
{
    uint64_t bytes = 0;
    for (const auto& [url, upload] : uploads_) {
        bytes += upload.owner == member ? upload.bytes : 0;
    }
    return bytes;
}

uint64_t DemoWorld::uploadedBytes(const std::string& member) const
{
    std::lock_guard lock(mutex_);
    return uploadedBytesLocked(member);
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
