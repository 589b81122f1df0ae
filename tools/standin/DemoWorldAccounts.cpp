// The world's accounts: passwords kept as salted hashes, the tokens of the
// sessions, logins, registrations, resets and password changes, and the
// accounts an older service kept in "accounts.json".
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Crypto.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/DemoWorldChange.h"
#include "tools/standin/StandinService.h"

namespace standin {

using demo_world::kAccountPart;
using platform::Json;

namespace {

// The hex MD5 of `text`, with hex's second argument set to true. New passwords and the demo's
// starting one pass through it before hashing, so the kept hash is of the same text a login sends
// as its password MD5.
std::string upperMd5(const std::string& text)
{
    return platform::crypto::hex(platform::crypto::md5(text), true);
}

// Tokens are this many random bytes shown as twice as many hex digits. A SHA-256 digest is also 32
// bytes, which is why wellFormedToken accepts a digest too.
constexpr size_t kTokenBytes = 32;
// The sessions by their token's SHA-256; a store from before kept the tokens
// themselves under "sessions".
constexpr const char* kSessionPart = "sessionDigests";
// Read only by readAccountsLocked, which moves each usable row to kSessionPart under its digest
// and erases every row here.
constexpr const char* kPlainSessionPart = "sessions";
// keptPasswordWithSalt refuses a salt of any other length, so a short read from the random source
// makes no password at all rather than one with a shorter salt.
constexpr size_t kSaltBytes = 16;
// passwordMatches rejects any kept key that decodes to another length.
constexpr size_t kPasswordKeyBytes = 32;

// Whether `token` has the form the world gives tokens (a kept token of
// another form, such as one an older service made up, names nobody). A
// token's digest has the same form.
bool wellFormedToken(const std::string& token)
{
    // Exactly 64 characters, each a hex digit of either case. A 63-character token, or one with a
    // 'g', fails before any hashing or locking.
    return token.size() == 2 * kTokenBytes &&
           std::all_of(token.begin(), token.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// What the store keeps of a token.
std::string tokenDigest(const std::string& token)
{
    // Lower-case hex, so the digest is itself 64 hex digits. The store and sessions_ are keyed by
    // it, and memberOfToken hashes what a request sends before looking it up.
    return platform::crypto::hex(platform::crypto::sha256(token), false);
}

std::string scryptKey(const std::string& secret, const std::string& salt, const DemoWorld::PasswordCost& cost)
{
    // The same N, r and p must be used on the check, which is why keptPasswordWithSalt writes them
    // into the kept text.
    return platform::crypto::scrypt(secret, salt, cost.n, cost.r, cost.p, kPasswordKeyBytes);
}

// What the store keeps of what a login sends for a password, with the salt
// `salt`: "scrypt$N$r$p$<salt>$<key>", salt and key in hex ("" for a salt
// the random source did not give).
std::string keptPasswordWithSalt(const std::string& sent, const std::string& salt)
{
    const DemoWorld::PasswordCost cost = DemoWorld::kPasswordCost;
    // A salt of another length, including the "" that randomBytes returns on a short read, skips
    // scrypt entirely.
    const std::string key = salt.size() == kSaltBytes ? scryptKey(sent, salt, cost) : std::string();
    // An empty key gives "", which callers treat as no password made.
    if (key.empty()) {
        return {};
    }
    // Six '$'-separated fields, in the layout passwordMatches splits: the costs in decimal, then
    // 32 hex digits of salt and 64 of key.
    return "scrypt$" + std::to_string(cost.n) + "$" + std::to_string(cost.r) + "$" + std::to_string(cost.p) + "$" +
           platform::crypto::hex(salt, false) + "$" + platform::crypto::hex(key, false);
}

// The bytes of a text of hex digits, "" for any other text.
std::string unhex(const std::string& text)
{
    // The value of one hex digit, or -1 for any other character.
    auto nibble = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string bytes;
    // An odd length cannot be whole bytes, so "abc" gives "". An empty text also gives "".
    if (text.size() % 2 != 0) {
        return {};
    }
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = nibble(text[i]);
        const int low = nibble(text[i + 1]);
        if (high < 0 || low < 0) {
            return {};
        }
        // High digit first: "3F" gives 3*16+15 = 63.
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
    // Splits on '$'. For example, "scrypt$1$2$3$aa$bb" gives six fields.
    for (std::string field; std::getline(stream, field, '$');) {
        fields.push_back(field);
    }
    // Any other shape fails without hashing, including an empty kept text.
    if (fields.size() != 6 || fields[0] != "scrypt") {
        return false;
    }
    DemoWorld::PasswordCost cost{};
    // Pairs each cost text with the member it fills. Only digits and at most eight of them are
    // allowed, so stoull cannot throw.
    for (auto [text, value] :
         {std::pair{&fields[1], &cost.n}, std::pair{&fields[2], &cost.r}, std::pair{&fields[3], &cost.p}}) {
        if (text->empty() || text->size() > 8 ||
            !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        *value = std::stoull(*text);
    }
    // No more than four times the costs of now: a kept text cannot make a login take the machine.
    const DemoWorld::PasswordCost now = DemoWorld::kPasswordCost;
    // The checks are on N·r together and on p alone. With the same n and a doubled r, the product
    // is twice now's and passes. With n four times and r twice, it is eight times now's and fails.
    if (cost.n * cost.r > 4 * now.n * now.r || cost.p > 4 * now.p) {
        return false;
    }
    const std::string salt = unhex(fields[4]);
    const std::string key = unhex(fields[5]);
    // The salt must be non-empty hex, and the key must decode to exactly kPasswordKeyBytes bytes.
    if (salt.empty() || key.size() != kPasswordKeyBytes) {
        return false;
    }
    // Recomputes the key with the kept salt and costs, then compares it to the kept one with
    // crypto::sameBytes.
    return platform::crypto::sameBytes(scryptKey(sent, salt, cost), key);
}

// The kept password of the demo account's starting one, made once for the
// process (its password is the demo's, known to all).
const std::string& demoStartingPassword()
{
    // A function-local static, so it is built on first use and the salt differs between runs. If
    // the salt comes back short, this is "" and the demo account matches no login.
    static const std::string kept = keptPasswordWithSalt(upperMd5("123456"), platform::crypto::randomBytes(kSaltBytes));
    return kept;
}

// The single row layout for accounts. The phone is the row's key, not a member.
Json accountRow(const std::string& pomar, const std::string& passwordHash, const std::string& userName)
{
    return Json{{"pomar", pomar}, {"passwordHash", passwordHash}, {"userName", userName}};
}

}  // namespace

// ---------------------------------------------------------------------------
// The accounts as the store and an older file keep them

void DemoWorld::addDemoAccount()
{
    // Only the first demo member gets a login account.
    const DemoMember& demo = demoMembers().front();
    byPhone_[demo.tel] = Account{demo.pomar, demoStartingPassword(), demo.userName};
}

void DemoWorld::fillAccountsLocked(const std::string& olderFile)
{
    // Once the part is filled, the older file is never read again.
    if (store_->filled(kAccountPart)) {
        return;
    }
    if (!olderFile.empty()) {
        // Accounts from the file go into byPhone_; a phone already there, such as the demo one, is
        // overwritten.
        takeOverAccountsFile(olderFile);
    }
    std::vector<platform::JsonRowStore::Row> rows;
    for (const auto& [phone, account] : byPhone_) {
        // Every account now in memory, including the demo one, becomes a starting row.
        rows.emplace_back(phone, accountRow(account.pomar, account.passwordHash, account.userName));
    }
    store_->fill(kAccountPart, rows);
    // Keeps the counter beside the accounts so registrations after a restart do not reuse member
    // numbers.
    store_->put("counters", "nextPomar", nextPomar_);
}

void DemoWorld::readAccountsLocked()
{
    for (const auto& [phone, row] : store_->rows(kAccountPart)) {
        bool converted = false;
        // A row with only passwordMd5 comes back hashed and marked converted. A row with no member
        // number, or whose hash cannot be made, is skipped.
        auto account = accountOfRow(row, converted);
        if (!phone.empty() && account) {
            byPhone_[phone] = *account;
            if (converted) {
                // Writes the converted row back at once, so the next read finds a passwordHash and
                // does not hash again with a new salt.
                keepAccountLocked(phone);
            }
        }
    }
    if (auto next = store_->row("counters", "nextPomar"); next && next->is_number_integer()) {
        // Never below kFirstRegisteredPomar, even if a lower counter is stored.
        nextPomar_ = std::max(kFirstRegisteredPomar, next->get<int>());
    }
    // Sessions come from the store alone.
    sessions_.clear();
    // The tokens a store from before kept: kept from now on as their digests.
    for (const auto& [token, row] : store_->rows(kPlainSessionPart)) {
        // A legacy row moves only if its token is well formed and names a member. Every legacy row
        // is erased either way.
        if (wellFormedToken(token) && !textMember(row, "pomar").empty()) {
            store_->put(kSessionPart, tokenDigest(token), row);
        }
        store_->erase(kPlainSessionPart, token);
    }
    for (const auto& [digest, row] : store_->rows(kSessionPart)) {
        Session session{textMember(row, "pomar"), int64Member(row, "issued")};
        if (wellFormedToken(digest) && !session.pomar.empty()) {
            // Keeps the issue counter above every kept session, so new sessions sort after old
            // ones in keepSessionLocked.
            sessionsIssued_ = std::max(sessionsIssued_, session.issued);
            sessions_[digest] = session;
        }
    }
}

// The registered accounts of the file the service kept them in before; a
// file that is no such list is set aside for a look.
void DemoWorld::takeOverAccountsFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file) {
        // A missing or unreadable file is neither taken nor moved.
        return;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto state = platform::parseJson(text.str());
    if (state.is_discarded() || !state.is_object() || !state.contains("accounts") || !state["accounts"].is_array()) {
        std::error_code ec;
        // The error goes into ec, so a failed rename does not throw.
        std::filesystem::rename(path, path + ".damaged", ec);
        platform::debugLog(platform::LogLevel::Warning, "standin: %s is not a state file; moved to %s.damaged",
                           path.c_str(), path.c_str());
        return;
    }
    for (const auto& entry : state["accounts"]) {
        // Entries that are not objects, or that lack a phone, member or usable hash, are skipped.
        // A later entry with the same phone wins.
        if (!entry.is_object()) {
            continue;
        }
        const std::string phone = textMember(entry, "phone");
        bool converted = false;
        // `converted` is not needed here: fillAccountsLocked writes every account after this
        // returns.
        if (auto account = accountOfRow(entry, converted); account && !phone.empty()) {
            byPhone_[phone] = *account;
        }
    }
    if (auto it = state.find("nextPomar"); it != state.end() && it->is_number_integer()) {
        // Only raises the counter, never lowers it.
        nextPomar_ = std::max(nextPomar_, it->get<int>());
    }
}

std::optional<DemoWorld::Account> DemoWorld::accountOfRow(const Json& row, bool& converted) const
{
    // Prefers the kept passwordHash.
    Account account{textMember(row, "pomar"), textMember(row, "passwordHash"), textMember(row, "userName")};
    converted = false;
    if (account.passwordHash.empty()) {
        const std::string sentMd5 = textMember(row, "passwordMd5");
        // Otherwise hashes the older passwordMd5 with a fresh salt; an empty result, as from a
        // failed random draw, drops the account.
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
        // An unknown phone writes nothing.
        return;
    }
    const Account& account = it->second;
    store_->put(kAccountPart, phone, accountRow(account.pomar, account.passwordHash, account.userName));
}

std::map<std::string, DemoWorld::Account>::iterator DemoWorld::accountOfMemberLocked(const std::string& pomar)
{
    // Linear search over all accounts. An empty pomar never matches, so end() is returned for it.
    return std::find_if(byPhone_.begin(), byPhone_.end(),
                        [&](const auto& entry) { return !pomar.empty() && entry.second.pomar == pomar; });
}

std::map<std::string, DemoWorld::Account>::const_iterator DemoWorld::accountOfMemberLocked(
    const std::string& pomar) const
{
    return std::find_if(byPhone_.begin(), byPhone_.end(),
                        [&](const auto& entry) { return !pomar.empty() && entry.second.pomar == pomar; });
}

// ---------------------------------------------------------------------------
// Random bytes and passwords

void DemoWorld::setRandomSource(std::function<std::string(size_t)> source)
{
    // randomMutex_ guards only random_, apart from mutex_.
    std::lock_guard lock(randomMutex_);
    random_ = std::move(source);
}

std::string DemoWorld::randomBytes(size_t count) const
{
    std::function<std::string(size_t)> source;
    {
        std::lock_guard lock(randomMutex_);
        // Copies the source under the lock and calls it outside, so a slow source does not hold
        // randomMutex_. A concurrent setRandomSource then affects only later calls.
        source = random_;
    }
    std::string bytes = source ? source(count) : platform::crypto::randomBytes(count);
    // Any other length gives "", which every caller here treats as failure.
    return bytes.size() == count ? bytes : std::string();
}

std::string DemoWorld::randomHex(size_t bytes) const
{
    const std::string random = randomBytes(bytes);
    // Gives 2*bytes hex digits, or "" when the draw fails.
    return random.empty() ? std::string() : platform::crypto::hex(random, false);
}

std::string DemoWorld::keptPassword(const std::string& sent) const
{
    // A fresh salt on each call, so two calls on the same text give different kept texts.
    return keptPasswordWithSalt(sent, randomBytes(kSaltBytes));
}

DemoWorld::PreparedPasswords DemoWorld::hashAgainst(const std::string& kept, const std::string& sent)
{
    PreparedPasswords prepared;
    // Records which kept text was checked, so checkPreparedLocked can tell whether the password
    // changed in between.
    prepared.checkedAgainst = kept;
    // An empty kept text, meaning an unknown or locked phone, never matches and is never hashed.
    prepared.sentMatches = !kept.empty() && passwordMatches(kept, sent);
    return prepared;
}

bool DemoWorld::lockedLocked(const std::string& phone, double now) const
{
    auto it = loginTries_.find(phone);
    // Expired entries stay in loginTries_ but lock nothing.
    return it != loginTries_.end() && now < it->second.lockedUntil;
}

DemoWorld::PreparedPasswords DemoWorld::prepareLogin(const std::string& phone, const std::string& passwordMd5) const
{
    const double now = platform::RunLoop::main().now();
    std::string kept;
    {
        // Only the kept hash is copied under mutex_; scrypt runs after the lock is released. The
        // result is meant for login, which checks it again under the lock.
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
        auto owned = accountOfMemberLocked(member);
        // A locked number leaves `kept` empty, so nothing is hashed.
        if (owned != byPhone_.end() && !lockedLocked(owned->first, now)) {
            kept = owned->second.passwordHash;
        }
    }
    PreparedPasswords prepared = hashAgainst(kept, oldMd5);
    // The new one is hashed only for an old one that matched.
    if (prepared.sentMatches) {
        // The new password is hashed from its MD5, the form a later login sends.
        prepared.newKept = keptPassword(upperMd5(password));
    }
    return prepared;
}

DemoWorld::PreparedPasswords DemoWorld::prepareNewPassword(const std::string& password) const
{
    PreparedPasswords prepared;
    // Checks nothing: used where no old password is asked for.
    prepared.newKept = keptPassword(upperMd5(password));
    return prepared;
}

std::string DemoWorld::checkPreparedLocked(const std::string& phone, const Account& account,
                                           const PreparedPasswords& prepared, const char* wrongMessage, double now)
{
    // The order is lock, then staleness, then verdict. A locked number is refused before anything
    // is counted.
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
        // Wrong answers count per phone. On the kLoginTries-th, the count restarts at 0 and the
        // phone locks for kLoginLockSeconds. If kLoginTries were 5, the fourth wrong answer would
        // give wrongMessage and the fifth kLoginLocked.
        if (++tries.wrong >= kLoginTries) {
            tries = LoginTries{0, now + kLoginLockSeconds};
            return kLoginLocked;
        }
        return wrongMessage;
    }
    // A correct password clears the count.
    loginTries_.erase(phone);
    return {};
}

// ---------------------------------------------------------------------------
// Sessions

void DemoWorld::keepSessionLocked(const std::string& pomar, const std::string& token, SessionsChanged& changed)
{
    // The member's oldest tokens beyond the latest ones name nobody any more.
    std::vector<std::pair<int64_t, std::string>> held;
    for (const auto& [kept, session] : sessions_) {
        if (session.pomar == pomar) {
            held.emplace_back(session.issued, kept);
        }
    }
    // Sorted by issue number, oldest first.
    std::sort(held.begin(), held.end());
    // Leaves kTokensPerMember - 1 sessions to make room for the new one. With a limit of 3 and 4
    // held, i=0 and i=1 are removed (0+3<=4, 1+3<=4), 2 remain, and the new one makes 3.
    for (size_t i = 0; i + kTokensPerMember <= held.size(); ++i) {
        // Ended sessions are recorded so restoreSessionsLocked can put them back.
        changed.ended.emplace_back(held[i].second, sessions_[held[i].second]);
        sessions_.erase(held[i].second);
        store_->erase(kSessionPart, held[i].second);
    }
    // Pre-increment gives each session a larger issue number than any before.
    const Session session{pomar, ++sessionsIssued_};
    const std::string digest = tokenDigest(token);
    sessions_[digest] = session;
    changed.opened.push_back(digest);
    store_->put(kSessionPart, digest, Json{{"pomar", session.pomar}, {"issued", session.issued}});
}

void DemoWorld::endSessionsLocked(const std::string& pomar, const std::string& kept, SessionsChanged& changed)
{
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        // Ends each of the member's sessions except the one with digest `kept`; an empty `kept`
        // ends them all.
        if (it->second.pomar == pomar && it->first != kept) {
            store_->erase(kSessionPart, it->first);
            changed.ended.emplace_back(*it);
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

// Touches sessions_ only, undoing keepSessionLocked and endSessionsLocked.
void DemoWorld::restoreSessionsLocked(const SessionsChanged& changed)
{
    for (const auto& digest : changed.opened) {
        sessions_.erase(digest);
    }
    for (const auto& [digest, session] : changed.ended) {
        sessions_[digest] = session;
    }
}

std::string DemoWorld::issueToken(const std::string& pomar)
{
    // The token is drawn before the Change is made.
    const std::string token = randomHex(kTokenBytes);
    if (token.empty() || pomar.empty()) {
        return {};
    }
    Change change(*this);
    SessionsChanged changed;
    keepSessionLocked(pomar, token, changed);
    // Gives "" when the change is not kept; the undo restores sessions_.
    return change.keep([&] { restoreSessionsLocked(changed); }) ? token : std::string();
}

std::string DemoWorld::memberOfToken(const std::string& token) const
{
    // Malformed tokens are answered without hashing or taking mutex_.
    if (!wellFormedToken(token)) {
        return {};
    }
    // Hashed before taking mutex_.
    const std::string digest = tokenDigest(token);
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(digest);
    return it == sessions_.end() ? std::string() : it->second.pomar;
}

std::string DemoWorld::memberOf(const ServiceRequest& request) const
{
    return memberOfToken(request.header("token"));
}

// ---------------------------------------------------------------------------
// Logins, registrations, resets and password changes

std::string DemoWorld::openSessionLocked(Change& change, const std::string& phone, const std::string& token,
                                         const std::function<void()>& undoAccount, Json& record)
{
    // at() throws for an unknown phone; every caller here finds the phone first.
    const Account& account = byPhone_.at(phone);
    Json made = nullptr;
    if (auto member = memberLocked(account.pomar)) {
        // With no member record, `made` starts as null and holds only message and tel.
        made = recordLocked(*member, account.pomar);
    }
    SessionsChanged changed;
    keepSessionLocked(account.pomar, token, changed);
    // The token itself is handed out only here; the store keeps its digest.
    made["message"] = token;
    made["tel"] = phone;
    const bool kept = change.keep([&] {
        restoreSessionsLocked(changed);
        if (undoAccount) {
            // Registration passes its account undo, which runs after the sessions are restored.
            undoAccount();
        }
    });
    if (!kept) {
        return StandinService::kNotKeptMessage;
    }
    // `record` is set only once the change is kept, so a failed change leaves the caller's record
    // as it was.
    record = std::move(made);
    return {};
}

std::string DemoWorld::login(const std::string& phone, const PreparedPasswords& prepared, Json& record)
{
    const double now = platform::RunLoop::main().now();
    // Drawn before the Change. A failed draw still lets the lock and password checks run and count
    // before the refusal.
    const std::string token = randomHex(kTokenBytes);
    Change change(*this);
    auto it = byPhone_.find(phone);
    if (it == byPhone_.end()) {
        return "该手机号尚未注册";
    }
    // The refusal is kLoginLocked, kChangedMeanwhile or the wrong-password message.
    if (std::string refusal = checkPreparedLocked(phone, it->second, prepared, "密码错误", now); !refusal.empty()) {
        return refusal;
    }
    return token.empty() ? "登录失败，请稍后再试" : openSessionLocked(change, phone, token, {}, record);
}

// Opens a session for a member without any password check.
std::string DemoWorld::loginMember(const std::string& pomar, Json& record)
{
    const std::string token = randomHex(kTokenBytes);
    Change change(*this);
    auto it = accountOfMemberLocked(pomar);
    if (it == byPhone_.end()) {
        return "该用户不存在";
    }
    return token.empty() ? "登录失败，请稍后再试" : openSessionLocked(change, it->first, token, {}, record);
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
        // An empty phone is refused before any random draw.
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
    // If nextPomar_ were 1000, the account gets member "1000" and the counter becomes 1001.
    account.pomar = std::to_string(nextPomar_++);
    account.passwordHash = prepared.newKept;
    account.userName = userName;
    byPhone_[phone] = account;
    // The counter and the account are written before the session opens; the undo below reverts
    // them in memory.
    store_->put("counters", "nextPomar", nextPomar_);
    keepAccountLocked(phone);
    return openSessionLocked(
        change, phone, token,
        [&] {
            byPhone_.erase(phone);
            // Steps the counter back along with removing the account, so the number can be given
            // again.
            --nextPomar_;
        },
        record);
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
    Account& account = it->second;
    const std::string before = account.passwordHash;
    account.passwordHash = prepared.newKept;
    keepAccountLocked(phone);
    SessionsChanged changed;
    // Ends every session of the member, including any the caller holds.
    endSessionsLocked(account.pomar, {}, changed);
    // The owner of the number proved it with its code: her logins start counting anew.
    loginTries_.erase(phone);
    const bool kept = change.keep([&] {
        // Captures `account` by reference, so the undo restores the hash in the map entry itself.
        account.passwordHash = before;
        restoreSessionsLocked(changed);
    });
    return kept ? std::string() : std::string(StandinService::kNotKeptMessage);
}

std::string DemoWorld::changePassword(const std::string& member, const std::string& token,
                                      const PreparedPasswords& prepared)
{
    const double now = platform::RunLoop::main().now();
    Change change(*this);
    // The member comes from the caller's session; its phone keys the wrong-password count.
    auto owned = accountOfMemberLocked(member);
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
    const std::string before = account.passwordHash;
    account.passwordHash = prepared.newKept;
    keepAccountLocked(owned->first);
    SessionsChanged changed;
    // Keeps the session whose token made this request and ends the member's others.
    endSessionsLocked(member, tokenDigest(token), changed);
    const bool kept = change.keep([&] {
        // Restores the old hash and the ended sessions if the change is not kept.
        account.passwordHash = before;
        restoreSessionsLocked(changed);
    });
    return kept ? std::string() : std::string(StandinService::kNotKeptMessage);
}

}  // namespace standin
