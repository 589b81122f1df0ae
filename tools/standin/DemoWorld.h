#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "tools/standin/DemoMembers.h"

namespace platform {
class JsonRowStore;
}

namespace standin {

struct ServiceRequest;
struct UploadedFile;

// The members of the demo service as they are now, and what the service
// keeps of them: the accounts (the demo account "13800138000" with the
// password "123456" from the start, and those registered), each member's
// own changes to the profile, who follows whom, the likes of the items (and
// who gave them), the pictures uploaded, the impression applications and the
// reports taken.
// Every reply that shows a member takes the member's
// facts from here, so every screen shows the same ones.
//
// With a state folder the world is kept in the folder's "world.db" (a
// JsonRowStore, where the other parts of the demo keep theirs too), read
// when the world is made and written as it changes; uploads are files in
// "uploads/". Registered accounts of an older "accounts.json" are taken over
// once. Without a state folder nothing outlives the world.
//
// Thread-safe: each call takes the world's own lock and, while it holds it,
// calls nothing but its store, so handlers may call it under locks of their own.
class DemoWorld {
public:
    explicit DemoWorld(const std::string& stateFolder = {});
    ~DemoWorld();
    DemoWorld(const DemoWorld&) = delete;
    DemoWorld& operator=(const DemoWorld&) = delete;

    // Where the parts of the demo are kept (a store that keeps nothing without a state folder).
    const std::shared_ptr<platform::JsonRowStore>& store() const { return store_; }
    // The folder of the uploads, "" when there is none.
    const std::string& uploadFolder() const { return uploadFolder_; }

    // ---- Accounts
    // Each answers "" when carried out, else the refusal's message; a login
    // and a registration fill `record` with the account's profile record,
    // a new token (issueToken) under "message".
    //
    // What a login sends for a password (its upper-case MD5) is kept only as
    // a salted scrypt of it (kPasswordCost), and tokens only as their SHA-256:
    // a copy of the store logs nobody in. A store that kept the sent MD5 or
    // the tokens themselves is converted when it is read.
    //
    // After kLoginTries wrong passwords in a row for a number, its logins are
    // refused (kLoginLocked) for kLoginLockSeconds of the service's clock (the
    // main run loop's); a login that succeeds starts the count again. Counted
    // in memory, per number.
    std::string login(const std::string& phone, const std::string& passwordMd5, platform::Json& record);
    static constexpr int kLoginTries = 5;
    static constexpr double kLoginLockSeconds = 15 * 60;
    static constexpr const char* kLoginLocked = "密码错误次数过多，请15分钟后再试";
    // The scrypt costs of a kept password (N, r, p): about 16 MiB and a few
    // tens of milliseconds a login. Kept beside each hash, so a store whose
    // hashes were made with other costs still logs in.
    struct PasswordCost {
        uint64_t n;
        uint64_t r;
        uint64_t p;
    };
    static constexpr PasswordCost kPasswordCost{16384, 8, 1};
    // The login of the member `pomar` that someone she trusts vouched for (a
    // WeChat authorisation): her record with a new token, as a login answers
    // it; refused when she has no account.
    std::string loginMember(const std::string& pomar, platform::Json& record);
    // A new account with the next member number; refused without a phone or for a phone taken.
    std::string registerAccount(const std::string& phone, const std::string& password, const std::string& userName,
                                platform::Json& record);
    // Whether an account has the phone (no token is made).
    bool hasAccount(const std::string& phone) const;
    // A forgotten password set anew by phone: every session of the member ends.
    std::string resetPassword(const std::string& phone, const std::string& password);
    // A password changed by the member herself, checked against the old one's
    // MD5: every session of hers but the one of `token` (the request's) ends.
    std::string changePassword(const std::string& member, const std::string& token, const std::string& oldMd5,
                               const std::string& password);

    // ---- Tokens
    // A token is 256 random bits from the cryptographic source, given to a
    // member at each login (issueToken) and kept in the store as its SHA-256;
    // a member is found only by looking her token up. Each member keeps her
    // latest kTokensPerMember tokens; an older one names nobody any more.
    // A new token for the member ("" when the random source fails); the
    // in-process demo and tests act as a member through it.
    std::string issueToken(const std::string& pomar);
    static constexpr size_t kTokensPerMember = 8;
    // The member a token was given to, "" for any other text.
    std::string memberOfToken(const std::string& token) const;
    // The member a request acts for: the one of its "token" header, else "".
    std::string memberOf(const ServiceRequest& request) const;

    // ---- Members
    // A member's facts now: a demo member or a registered account, with the
    // member's own changes; nothing for a number nobody has.
    std::optional<DemoMember> member(const std::string& pomar) const;
    std::optional<DemoMember> memberByHxKey(const std::string& hxKey) const;
    // The member's facts, or the demo account's for a number nobody has.
    DemoMember memberOrDemo(const std::string& pomar) const;
    // The demo members' facts now, in the table's order.
    std::vector<DemoMember> demoMembersNow() const;
    // A member's profile record (demoMemberRecord) with the follow counts of
    // now and "message" empty, as `viewer` is shown it: only the member's own
    // record carries her phone number ("tel") and legal name ("realName").
    // Null for a number nobody has.
    platform::Json record(const std::string& pomar, const std::string& viewer) const;
    platform::Json recordByHxKey(const std::string& hxKey, const std::string& viewer) const;
    // Keeps a member's own change to the profile (keys as applyDemoProfileChanges reads them).
    void changeProfile(const std::string& pomar, const platform::Json& changes);

    // ---- Follows
    std::vector<std::string> followed(const std::string& pomar) const;
    // "" when `member` now follows `other`, else the refusal.
    std::string follow(const std::string& member, const std::string& other);
    void unfollow(const std::string& member, const std::string& other);

    // ---- Likes of the demo items, by the item's key: each member likes an item once
    int addedLikes(const std::string& item) const;
    // Whether `member` has liked the item.
    bool liked(const std::string& member, const std::string& item) const;
    // The member's like: one more for the item, or false, counting nothing,
    // when the member liked it before.
    bool like(const std::string& member, const std::string& item);
    // Forgets the likes of an item that was deleted, and who gave them.
    void forgetLikes(const std::string& item);

    // ---- Impression applications, by member
    void keepImpressionApplication(const std::string& pomar, const platform::Json& application);
    bool hasImpressionApplication(const std::string& pomar) const;

    // ---- Reports taken, oldest first
    void keepReport(const platform::Json& report);
    std::vector<platform::Json> reports() const;

    // ---- What mirrors the store
    // `reload` reads one part of the demo again from the store into what
    // mirrors it (under that part's own lock).
    void addReloader(std::function<void()> reload);
    // Reads the world's own facts, then every part, again from the store:
    // what a request changed in memory but could not keep is undone.
    void reload();

    // ---- Comment counts of the items, as the comment lists hold them now
    // `counter` answers the number of comments of an item (kind 0 news,
    // 1 impression), or nothing when it cannot tell.
    void setCommentCounter(std::function<std::optional<int>(int kind, int64_t itemId)> counter);
    // The item's comment count, or `fallback` without a counter or its answer. Called
    // without the world's lock held, so the counter may take locks of its own.
    int commentCount(int kind, int64_t itemId, int fallback) const;

    // ---- Uploads
    // A picture a member uploaded: its address, owner and size.
    struct Upload {
        std::string url;
        std::string owner;
        int width = 0;
        int height = 0;
    };
    // Keeps a picture `member` uploaded, under a random name, in the upload
    // folder's `kind` subfolder ("" for the folder itself, served at
    // "/uploads/"), or for kPrivateUploads in the private folder served at
    // "/private/" (certification photos: only their owner is told the
    // address). Answers the upload, or the refusal's message: the content is
    // no picture that decodes ("图片格式不正确"), or cannot be kept.
    std::string keepUpload(const std::string& member, const std::string& content, const std::string& kind,
                           Upload& upload);
    // The same for a file part of a request, as the service's check found
    // it (UploadedFile::decodes): it is not decoded again.
    std::string keepUpload(const std::string& member, const UploadedFile& file, const std::string& kind,
                           Upload& upload);
    static constexpr const char* kPrivateUploads = "private";
    // The upload at `url` when `member` uploaded it.
    std::optional<Upload> uploadOf(const std::string& member, const std::string& url) const;
    // The folder of the private uploads, "" when there is none.
    const std::string& privateFolder() const { return privateFolder_; }

private:
    struct Account {
        std::string pomar;
        std::string passwordHash;  // keptPassword() of the upper-case MD5 of the password
        std::string userName;
    };
    struct Session {
        std::string pomar;
        int64_t issued = 0;  // order of issuing
    };
    struct LoginTries {
        int wrong = 0;  // wrong passwords in a row
        double lockedUntil = 0;
    };

    void load(const std::string& stateFolder);
    // Takes the world's facts from the store's rows (over those it starts with).
    void readStoreLocked();
    void takeOverAccountsFile(const std::string& path);
    void keepAccountLocked(const std::string& phone) const;
    std::string issueTokenLocked(const std::string& pomar);
    std::optional<DemoMember> memberLocked(const std::string& pomar) const;
    platform::Json recordLocked(const DemoMember& member, const std::string& viewer) const;
    platform::Json accountRecordLocked(const std::string& phone, const Account& account);
    // Ends the member's sessions but the one of the token digest `kept`.
    void endSessionsLocked(const std::string& pomar, const std::string& kept);
    // An account of a row of the store or of the older accounts file: its
    // kept password, or the sent MD5 a store from before kept, hashed now
    // (`converted` says so). Nothing for a row that is no account.
    std::optional<Account> accountOfRow(const platform::Json& row, bool& converted) const;
    int followerCountLocked(const std::string& pomar) const;

    std::shared_ptr<platform::JsonRowStore> store_;
    std::string uploadFolder_;
    std::string privateFolder_;
    mutable std::mutex mutex_;
    std::map<std::string, Account> byPhone_;
    int nextPomar_;
    std::map<std::string, platform::Json> profileChanges_;  // member number -> changed facts
    std::map<std::string, std::set<std::string>> follows_;  // member number -> followed member numbers
    std::map<std::string, int> likes_;
    std::map<std::string, std::set<std::string>> likers_;  // item -> the members who liked it
    std::set<std::string> impressionApplications_;  // member numbers
    std::vector<platform::Json> reports_;
    std::vector<std::function<void()>> reloaders_;
    std::map<std::string, Session> sessions_;  // SHA-256 of the token (hex) -> the member it was given to
    std::map<std::string, LoginTries> loginTries_;  // by phone
    int64_t sessionsIssued_ = 0;
    std::map<std::string, Upload> uploads_;  // by address
    std::function<std::optional<int>(int, int64_t)> commentCounter_;
};

}  // namespace standin
