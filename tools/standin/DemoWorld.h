#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/core/OwnFolder.h"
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
// "uploads/" (card photos in "private/"), each kept only with its row. No
// link is followed out of the state folder: an upload folder that is a link
// keeps no upload, and what the start removes (the files no row names, the
// files set aside in "removed/") is only regular files named as the world
// names them, and only while the world is kept in its file as it was read
// (not in memory because "world.db" cannot be opened, nor in a store
// started afresh over a damaged one: their files stay for the store whose
// rows name them).
// Registered accounts of an older "accounts.json" are taken over once: the
// file is removed as soon as the store that took them over was written (it
// held each password's MD5, which logs in as sent). Without a state folder
// the store is one in memory (JsonRowStore::inMemory): a refused request is
// undone there too, and nothing outlives the world.
//
// Thread-safe, with one order of locks: a call that writes to the store
// opens its batch (JsonRowStore::Batch) before it takes the world's own
// lock, and while it holds that lock calls nothing but its store, so
// handlers may call it under locks of their own, and a call from any
// thread while a request's batch is open waits for that batch without
// holding the world. No password is hashed under the world's lock: the
// salted hashes are made by the prepare… calls, outside every lock (the
// service runs them before the handler, StandinService::setPreparation).
// A change whose writes the store cannot keep is taken back in memory as
// well, and the call says so (false, or StandinService::kNotKeptMessage):
// memory never holds what the store dropped.
//
// The code is in four files: DemoWorld.cpp (the store, members, follows,
// likes, applications and reports), DemoWorldAccounts.cpp (passwords,
// tokens, logins and registrations), DemoWorldUploads.cpp (pictures) and
// DemoWorldUploadFiles.cpp (their files, which follow their rows, and the
// reclaiming of those nothing took).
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
    // a new token (issueToken) under "message". One whose random source
    // fails (no token, no salt) is refused, changing nothing.
    //
    // What a login sends for a password (its upper-case MD5) is kept only as
    // a salted scrypt of it (kPasswordCost), and tokens only as their SHA-256:
    // a copy of the store logs nobody in. A store that kept the sent MD5 or
    // the tokens themselves is converted when it is read.
    //
    // After kLoginTries wrong passwords in a row for a number, its logins are
    // refused (kLoginLocked) for kLoginLockSeconds of the service's clock (the
    // main run loop's); a login that succeeds starts the count again. Counted
    // in memory, per number. A wrong old password of a password change
    // counts for the member's number the same way, and a locked number's
    // change is refused as its login is.
    //
    // The salted hashes a call needs are made before it, outside every lock:
    // `prepared` is what prepareLogin, prepareChange or prepareNewPassword
    // made. When the kept password changed in between (another request's
    // change), the call is refused with kChangedMeanwhile, counting nothing.
    struct PreparedPasswords {
        std::string checkedAgainst;  // the kept password the sent one was hashed with ("" none)
        bool sentMatches = false;    // whether the sent one is that password
        std::string newKept;         // what the store keeps of the new password ("" none, or no random source)
    };
    // The sent MD5 hashed with the salt of the number's kept password (a
    // brief look under the world's lock; nothing hashed for a number without
    // an account or one that is locked).
    PreparedPasswords prepareLogin(const std::string& phone, const std::string& passwordMd5) const;
    // The same for the member's old password, and the new one's kept form.
    PreparedPasswords prepareChange(const std::string& member, const std::string& oldMd5,
                                    const std::string& password) const;
    // The kept form of a new password (a registration's, a reset's).
    PreparedPasswords prepareNewPassword(const std::string& password) const;
    static constexpr const char* kChangedMeanwhile = "服务器忙，请稍后再试";

    std::string login(const std::string& phone, const PreparedPasswords& prepared, platform::Json& record);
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
    std::string registerAccount(const std::string& phone, const PreparedPasswords& prepared,
                                const std::string& userName, platform::Json& record);
    // Whether an account has the phone (no token is made).
    bool hasAccount(const std::string& phone) const;
    // A forgotten password set anew by phone: every session of the member ends.
    std::string resetPassword(const std::string& phone, const PreparedPasswords& prepared);
    // A password changed by the member herself, checked against the old one's
    // MD5 (prepareChange): every session of hers but the one of `token` (the
    // request's) ends.
    std::string changePassword(const std::string& member, const std::string& token, const PreparedPasswords& prepared);

    // For tests: the source of random bytes (tokens, salts, upload names),
    // answering "" when it fails; null for the system's cryptographic one.
    void setRandomSource(std::function<std::string(size_t)> source);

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
    // Keeps a member's own change to the profile (keys as applyDemoProfileChanges
    // reads them); false, changing nothing, when the store cannot keep it.
    [[nodiscard]] bool changeProfile(const std::string& pomar, const platform::Json& changes);

    // ---- Follows
    std::vector<std::string> followed(const std::string& pomar) const;
    // "" when `member` now follows `other`, else the refusal.
    std::string follow(const std::string& member, const std::string& other);
    // False, changing nothing, when the store cannot keep the change.
    [[nodiscard]] bool unfollow(const std::string& member, const std::string& other);

    // ---- Likes of the demo items, by the item's key: each member likes an item once
    int addedLikes(const std::string& item) const;
    // Whether `member` has liked the item.
    bool liked(const std::string& member, const std::string& item) const;
    // The member's like: "" when it is one more for the item, else the
    // refusal, counting nothing: kDemoAlreadyLiked when the member liked it
    // before, StandinService::kNotKeptMessage when the store cannot keep it.
    std::string like(const std::string& member, const std::string& item);
    // Forgets the likes of an item that was deleted, and who gave them
    // (false, forgetting nothing, when the store cannot keep that).
    [[nodiscard]] bool forgetLikes(const std::string& item);

    // ---- Impression applications, by member
    // False, keeping nothing, when the store cannot keep it.
    [[nodiscard]] bool keepImpressionApplication(const std::string& pomar, const platform::Json& application);
    bool hasImpressionApplication(const std::string& pomar) const;

    // ---- Reports taken, oldest first, kept in the store: a member's latest
    // kReportsPerMember (false, keeping nothing, when the store cannot keep it)
    [[nodiscard]] bool keepReport(const std::string& member, const platform::Json& report);
    static constexpr size_t kReportsPerMember = 20;
    std::vector<platform::Json> reports() const;

    // ---- What mirrors the store
    // `reload` reads one part of the demo again from the store into what
    // mirrors it (under that part's own lock).
    void addReloader(std::function<void()> reload);
    // Reads the world's own facts, then every part, again from the store:
    // what a request changed in memory but could not keep is undone. The
    // files of the uploads whose rows it wrote or erased follow the rows
    // first, before the refusal is answered. Called with no batch of the
    // calling thread open (StandinService::keepRequestsWhole's undo).
    void reload();

    // ---- Comment counts of the items, as the comment lists hold them now
    // `counter` answers the number of comments of an item (kind 0 news,
    // 1 impression), or nothing when it cannot tell.
    void setCommentCounter(std::function<std::optional<int>(int kind, int64_t itemId)> counter);
    // The item's comment count, or `fallback` without a counter or its answer. Called
    // without the world's lock held, so the counter may take locks of its own.
    int commentCount(int kind, int64_t itemId, int fallback) const;

    // ---- Uploads
    // A picture a member uploaded: its address, owner, size, and the bytes its file takes.
    struct Upload {
        std::string url;
        std::string owner;
        int width = 0;
        int height = 0;
        uint64_t bytes = 0;
    };
    // Keeps a picture `member` uploaded, under a random name, in the upload
    // folder's `kind` subfolder ("" for the folder itself, served at
    // "/uploads/"), or for kPrivateUploads in the private folder served at
    // "/private/" (certification photos: only their owner is told the
    // address). What is kept is the picture as the world encodes it again
    // from its pixels (a PNG as a PNG, a JPEG as a JPEG), so nothing the
    // sent file carried besides its picture is kept or served. Answers the
    // upload, or the refusal's message: the content is no picture that
    // decodes ("图片格式不正确"), the member's uploads would take more than
    // kUploadQuota bytes (kUploadQuotaFull), or it cannot be kept.
    std::string keepUpload(const std::string& member, const std::string& content, const std::string& kind,
                           Upload& upload);
    // The same for a file part of a request, refused at once when the
    // service's check found no picture in it (UploadedFile::decodes); one
    // that prepareUploads encoded again is not encoded a second time.
    std::string keepUpload(const std::string& member, const UploadedFile& file, const std::string& kind,
                           Upload& upload);
    // Encodes the pictures of a request's file parts again from their pixels
    // (UploadedFile::encodedAgain), before its handler and outside every
    // lock: what an upload path's preparation does.
    void prepareUploads(std::vector<UploadedFile>& files) const;
    // The bytes a member's kept uploads may take together (about two hundred
    // phone photos as the app sends them), and the refusal past them.
    static constexpr uint64_t kUploadQuota = 64ull * 1024 * 1024;
    static constexpr const char* kUploadQuotaFull = "您的图片空间已满（64M），无法继续上传";
    // The bytes of the member's kept uploads.
    uint64_t uploadedBytes(const std::string& member) const;
    // The quota checked before an upload's pictures are decoded: "" when the
    // member's kept uploads leave room for `pictures` more at the least a
    // picture is kept in (kSmallestPicture: a PNG's signature and chunks
    // around the least of data; a JPEG's markers take more), else
    // kUploadQuotaFull. Whether each fits is known once it is encoded again.
    std::string uploadRoomRefusal(const std::string& member, size_t pictures) const;
    static constexpr uint64_t kSmallestPicture = 64;
    static constexpr const char* kPrivateUploads = "private";
    // The upload at `url` when `member` uploaded it.
    std::optional<Upload> uploadOf(const std::string& member, const std::string& url) const;
    // The folder of the private uploads, "" when there is none.
    const std::string& privateFolder() const { return privateFolder_; }

    // What shows the uploads: each holder ("topic:12", "floor:34",
    // "album:56", "avatar:10086", ...) with the addresses it shows; those
    // that are no upload are passed over.
    using ShownUploads = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // Notes that the holders show their uploads (kept with each upload's
    // row); false, noting nothing, when the store cannot keep it.
    [[nodiscard]] bool showUploads(const ShownUploads& shown);
    // The holders show them no more (they were deleted): an upload nothing
    // shows any longer is removed, its address answers no more and its
    // bytes go back to its owner's quota. Its file is set aside at once and
    // removed once the request's transaction is kept (put back when it is
    // not). False, changing nothing, when the store cannot keep it.
    [[nodiscard]] bool releaseUploads(const ShownUploads& shown);
    // The holder shows `urls` from now on in place of what it showed (a new
    // avatar, an application sent again): what it showed and shows no more
    // is released as releaseUploads releases it, what it shows now is noted
    // as showUploads notes it, both in one change. An upload another holder
    // still shows stays. False, changing nothing, when the store cannot keep it.
    [[nodiscard]] bool replaceUploads(const std::string& holder, const std::vector<std::string>& urls);

    // An upload that nothing took (no topic, floor, album post, avatar or
    // application shows it) within this many seconds of the service's clock
    // (the main run loop's) after it was kept is reclaimed: from then on it
    // counts no more towards its owner's quota and no request may show it,
    // and its row and file go (at start, and after the uploads that follow,
    // on the world's own thread, a bounded number in each transaction).
    static constexpr double kUnclaimedUploadSeconds = 24 * 60 * 60;
    static constexpr size_t kReclaimedAtOnce = 64;

    // What the world does with its uploads once every part of the demo was
    // read at start (installDemoHandlers calls it last):
    // - an upload kept before the world noted what shows its uploads takes
    //   as its holders those the parts named (showsAtStart), none when none
    //   did, and from then on goes as any other;
    // - an upload kept before uploads noted their time is taken as kept now;
    // - a file of the upload folders that no upload names (a run that ended
    //   between writing a file and keeping its row) is removed;
    // - the uploads nothing took in time are reclaimed.
    void settleUploadsAtStart();
    // What a part shows, told as it is read at start (for the uploads kept
    // before their holders were noted; settleUploadsAtStart notes them).
    void showsAtStart(const ShownUploads& shown);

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
    // An upload as the world keeps it: the holders that show it, when known,
    // and when it was kept (seconds of the service's clock).
    struct KeptUpload {
        Upload upload;
        bool holdersKnown = true;  // false for one kept before its holders were noted
        std::set<std::string> shownBy;
        double kept = 0;
        bool keptKnown = true;  // false for one kept before uploads noted their time
    };
    // The file of an upload whose row a transaction wrote or erased: it
    // follows the row once the transaction ended (FileOfRow).
    struct FileOfRow {
        std::string url;
        std::string file;   // where it is served from
        std::string aside;  // where a removed one waits ("" for a file written)
    };
    // What a change of what shows the uploads did: each upload it changed,
    // as it was, and the files of those that went.
    struct ShownChange {
        std::map<std::string, KeptUpload> before;
        std::vector<FileOfRow> removed;
    };
    // What a change did to the sessions, so that it can be taken back.
    struct SessionsChanged {
        std::vector<std::pair<std::string, Session>> ended;  // by token digest
        std::vector<std::string> opened;                     // token digests
    };
    // A change of the world: its batch first, then the world's lock.
    class Change;

    // `inFile`: the store keeps its rows in the state folder's file.
    void load(const std::string& stateFolder, bool inFile);
    // `count` random bytes ("" when the source fails).
    std::string randomBytes(size_t count) const;
    std::string randomHex(size_t bytes) const;
    // What the store keeps of a password sent as `sent` ("" when the random source fails).
    std::string keptPassword(const std::string& sent) const;
    // The verdict of a prepared check against `account`: "" when it matched,
    // else the refusal, counting a wrong password towards the number's lock.
    std::string checkPreparedLocked(const std::string& phone, const Account& account, const PreparedPasswords& prepared,
                                    const char* wrongMessage, double now);
    // Whether the number's logins are locked now.
    bool lockedLocked(const std::string& phone, double now) const;
    // A hashed sent password against the kept `kept` (nothing hashed when `kept` is "").
    static PreparedPasswords hashAgainst(const std::string& kept, const std::string& sent);
    // Takes the world's facts from the store's rows (over those it starts with).
    void readStoreLocked();
    // The demo account, with its starting password.
    void addDemoAccount();
    // The accounts' first rows (and an older file's accounts) when the store has none.
    void fillAccountsLocked(const std::string& olderFile);
    // The accounts, the next member number and the sessions from the store's rows.
    void readAccountsLocked();
    void takeOverAccountsFile(const std::string& path);
    void keepAccountLocked(const std::string& phone) const;
    // The account of a member number.
    std::map<std::string, Account>::iterator accountOfMemberLocked(const std::string& pomar);
    std::map<std::string, Account>::const_iterator accountOfMemberLocked(const std::string& pomar) const;
    // Keeps the session of `token` for the member (noted in `changed`).
    void keepSessionLocked(const std::string& pomar, const std::string& token, SessionsChanged& changed);
    // Ends the member's sessions but the one of the token digest `kept` (noted in `changed`).
    void endSessionsLocked(const std::string& pomar, const std::string& kept, SessionsChanged& changed);
    void restoreSessionsLocked(const SessionsChanged& changed);
    // The end of a login, a WeChat login or a registration of the account of
    // `phone`: a session of `token`, the account's record with the token in
    // `record`; "" when kept, else the refusal (`undoAccount` and the session
    // taken back first).
    std::string openSessionLocked(Change& change, const std::string& phone, const std::string& token,
                                  const std::function<void()>& undoAccount, platform::Json& record);
    std::optional<DemoMember> memberLocked(const std::string& pomar) const;
    platform::Json recordLocked(const DemoMember& member, const std::string& viewer) const;
    // An account of a row of the store or of the older accounts file: its
    // kept password, or the sent MD5 a store from before kept, hashed now
    // (`converted` says so). Nothing for a row that is no account.
    std::optional<Account> accountOfRow(const platform::Json& row, bool& converted) const;
    int followerCountLocked(const std::string& pomar) const;
    // The bytes of the member's uploads that count at `now` (those reclaimed by then do not).
    uint64_t uploadedBytesLocked(const std::string& member, double now) const;
    // The holder shows the upload at `url` (noted in `changed`).
    void showUploadLocked(const std::string& holder, const std::string& url, ShownChange& changed);
    // The holder shows it no more: an upload nothing shows any longer goes (noted in `changed`).
    void releaseUploadLocked(const std::string& holder, const std::string& url, ShownChange& changed);
    // Keeps the change of what shows the uploads, or takes it back in memory
    // when the store cannot keep it; the files of those that went follow their rows.
    bool keepShownChange(Change& change, ShownChange& changed);
    // Keeps a picture encoded again (`png`: a PNG, else a JPEG) of the given size.
    std::string keepEncodedUpload(const std::string& member, const std::string& encoded, int width, int height,
                                  const std::string& kind, Upload& upload);
    // The uploads from the store's rows.
    void readUploadsLocked();
    void putUploadLocked(const KeptUpload& kept) const;
    // The file an upload's address is served from ("" for an address that is
    // no upload's), and where it waits while its removal is undecided.
    std::string uploadFile(const std::string& url) const;
    std::string asideFile(const std::string& url) const;
    // The same as a folder held open and a name in it: the files are
    // written, moved and removed only through the folders the world opened
    // at its start, so one swapped for a link since is not followed.
    // `make`: the subfolders on the way made when missing.
    struct FilePlace {
        platform::files::OwnFolder folder;
        std::string name;
    };
    FilePlace uploadPlace(const std::string& url, bool make = false) const;
    FilePlace asidePlace(const std::string& url, bool make = false) const;
    // The size of the file of the upload at `url`, 0 when it has none.
    uint64_t uploadFileSize(const std::string& url) const;
    // Hands the files of rows a transaction wrote or erased to the world's
    // thread, which settles each once that transaction ended (settle); the
    // files of erased rows are set aside at once, served no more.
    void followRows(std::vector<FileOfRow> files);
    // The world's thread: settles the files handed to it, then reclaims the
    // uploads nothing took when that is due, until the world ends.
    void runFilesThread();
    // Makes the world's thread reclaim the uploads nothing took, when any is due.
    void wakeFilesThread();
    void startFilesThreadLocked();
    // Waits until every file handed to the world's thread so far is settled.
    void waitForSettledFiles();
    // Makes a file follow its row, as the store now says (waiting for the
    // transaction of another thread to end): a file written stays with its
    // row and goes without it; a file set aside is put back with its row
    // and removed without it.
    void settle(const FileOfRow& file) const;
    // The files an earlier run left set aside.
    void settleLeftAside();
    // Whether the upload was reclaimed by now: nothing took it in time.
    static bool unclaimed(const KeptUpload& kept, double now);
    // Reclaims at most `most` of the uploads nothing took in time, in one
    // transaction of their own; false when none was left.
    bool reclaimUnclaimed(size_t most);
    // The files of the upload folders no upload names, removed.
    void removeFilesOfNoUpload();
    // `path` made when missing, answered when it is a folder of the
    // service's own that is no link; "" (and a warning) otherwise.
    static std::string ownFolder(const std::string& path);
    // Whether the upload folders may be swept: not while the store is one
    // started afresh over the damaged store `damaged` ("" for none), nor
    // in any later run on that store (a row notes it).
    bool sweepsAllowed(const std::string& damaged);
    // What the world itself shows (avatars, impression applications), told as the parts tell theirs.
    void showsOfTheWorldAtStart();

    std::shared_ptr<platform::JsonRowStore> store_;
    bool keeps_ = false;  // whether the store keeps its rows (read once: asking it takes its turn)
    bool inFile_ = false;  // whether the store keeps its rows in the state folder's file
    // Whether the files no row names may be removed at start: the store
    // is in its file, read as it was (sweepsAllowed).
    bool sweeps_ = false;
    std::string uploadFolder_;
    std::string privateFolder_;
    // The upload folders and the folder of removed files, held open from the start.
    platform::files::OwnFolder uploadsHeld_;
    platform::files::OwnFolder privateHeld_;
    platform::files::OwnFolder asideHeld_;
    mutable std::mutex mutex_;
    std::map<std::string, Account> byPhone_;
    static constexpr int kFirstRegisteredPomar = 20481;
    int nextPomar_ = kFirstRegisteredPomar;
    std::map<std::string, platform::Json> profileChanges_;  // member number -> changed facts
    std::map<std::string, std::set<std::string>> follows_;  // member number -> followed member numbers
    std::map<std::string, int> likes_;
    std::map<std::string, std::set<std::string>> likers_;  // item -> the members who liked it
    std::set<std::string> impressionApplications_;  // member numbers
    std::vector<std::pair<int64_t, platform::Json>> reports_;  // by id, oldest first
    int64_t lastReport_ = 0;
    std::vector<std::function<void()>> reloaders_;
    std::map<std::string, Session> sessions_;  // SHA-256 of the token (hex) -> the member it was given to
    std::map<std::string, LoginTries> loginTries_;  // by phone
    int64_t sessionsIssued_ = 0;
    std::map<std::string, KeptUpload> uploads_;  // by address
    // The holders the parts named at start, for uploads whose holders are not known.
    std::map<std::string, std::set<std::string>> holdersAtStart_;
    std::string asideFolder_;  // where removed uploads' files wait
    // The world's thread and what it is handed.
    std::mutex filesMutex_;
    std::condition_variable filesChanged_;
    std::deque<FileOfRow> filesOfRows_;
    uint64_t filesHanded_ = 0;   // files handed to the thread so far
    uint64_t filesSettled_ = 0;  // and settled
    bool reclaimDue_ = false;
    bool stopping_ = false;
    std::thread filesThread_;
    std::function<std::optional<int>(int, int64_t)> commentCounter_;
    mutable std::mutex randomMutex_;
    std::function<std::string(size_t)> random_;
};

}  // namespace standin
