#pragma once

// The stand-in service: a loopback HTTP server (libmicrohttpd) that plays the
// service for the application and the tests (StandinService, below), and the
// records of a request it hands to its handlers. The server's pieces live in
// tools/standin/server/ (ServiceImpl.h names them); the demo world the
// handlers answer from is installed by DemoHandlers.h.

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/graphics/PictureBounds.h"
#include "platform/im/ImService.h"

namespace platform {
class JsonRowStore;
}

namespace standin {

namespace server {
class BodySpool;
}

// A file part of a multipart request (an uploaded picture).
struct UploadedFile {
    std::string name;  // the form field
    std::string filename;
    std::string contentType;
    std::string content;  // the part's bytes once held in memory (a picture encoded again); empty in the request log
    size_t size = 0;      // the bytes the part carried
    // What the service's check of the request's pictures found, before any
    // handler ran: the part is a PNG or JPEG that decodes, of this size (on a
    // path whose preparation encodes the pictures again, its decoding is the
    // check: it leaves `decodes` false for a picture that does not).
    bool decodes = false;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The content is the picture as encoded again from its pixels, by the
    // path's preparation (DemoWorld::prepareUploads), outside the lock.
    bool encodedAgain = false;
    // Where the part's bytes wait while its request is under way: `size`
    // bytes from `offset` of the request's spool (none in the request log).
    std::shared_ptr<const server::BodySpool> spool;
    uint64_t offset = 0;
    // The part's bytes: `content` when it holds them, else read from the
    // request's spool, each call a read of its own ("" when they cannot be
    // read): a request holds none of its parts in memory until they are
    // asked for, and then one at a time as its reader keeps them.
    std::string bytes() const;
};

// One request as the stand-in service saw it.
struct ServiceRequest {
    std::string method;
    std::string path;                                             // below "/a2a/", e.g. "home/login/index"
    std::vector<std::pair<std::string, std::string>> parameters;  // query or form, in order
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<UploadedFile> files;
    bool signatureValid = false;
    // The member whose token the request carries (the service's member
    // lookup, setMemberLookup), "" for none or a token nobody was given.
    // Looked up again just before its handler, under the lock the handlers
    // answer under: "" there for a token whose session ended since its head
    // came (a password changed or reset, a session pushed out by later logins).
    std::string member;
    // What the path's preparation (StandinService::setPreparation) made of
    // the request before its handler ran; empty for a path without one.
    // Not kept in the request log.
    std::any prepared;
    // The lists the path takes (StandinService::setLists), each read from
    // its field before any handler ran: its names in the order sent, each
    // once, none empty. Not kept in the request log.
    std::map<std::string, std::vector<std::string>> lists;
    std::string header(const std::string& name) const;
    std::string parameter(const std::string& name) const;
    // The list read from the field `name` (none for a field the path does not take as a list).
    const std::vector<std::string>& list(const std::string& name) const;
};

// A small loopback HTTP server that plays the service: it answers paths under
// "/a2a/" from handlers registered in code, or from canned replies kept as
// JSON files (resources/demo/<path>.json; reads only), any other path with
// kNotFound, and logs a summary of the latest requests. Pictures
// and files below the demo folder's "pictures/" and "files/" are served at
// "/pictures/..." and "/files/...", with byte ranges.
//
// The server is event-driven (libmicrohttpd on one thread polling every
// connection): a request's head and body are read as they come, without a
// thread for the connection, so a slow client holds no worker; only a whole
// request goes to a worker (at most kWorkers at once), which answers it
// while its connection waits aside, then sends the answer. No client holds
// the service with its connections: it takes kConnectionLimit of them, or
// as many as the process's limit of open files leaves room for, two each
// (its socket and the file it answers) beside a spare for the stores (the
// soft limit raised for them towards the hard one where it is lower), each
// with kConnectionMemory for a head; once it holds them all and clients
// wait to be taken, the connections kept alive that wait idle for their
// next request (nothing of it received) are closed for them, the longest
// idle first. A request's head comes whole within kHeadDeadline of the
// connection's start or of the moment its last answer has left (none of it
// queued in the kernel for its reader), however often bytes come; a body
// brings kMinimumRate bytes a second, and an answer's reader takes as much
// of it (the bytes its end acknowledges), judged since the body or the
// answer began: it may fall kRateWindow's bytes behind that line, and what
// it took beyond it counts for up to a window's bytes, so a reader whose
// taking comes in steps (as the kernel batches its acknowledgements) keeps
// the rate it has on average; a connection that does not is closed (reset
// when its reader fell below the rate, what it did not take thrown away;
// never while an answer taken at the rate is queued). A body
// costs its request little memory however long it is: kBodyBuffer of what
// it keeps, a part's head while a multipart body is read, the names of its
// file parts. Past kBodyBuffer what it keeps (a form, the fields and the
// file parts an upload path takes; never a multipart body's preamble or
// epilogue, nor parts passed over) goes to a file of its own in the spool
// folder (setSpoolFolder), removed as its request ends, answered or
// refused, or its connection drops, so no number of bodies held open
// refuses anyone for memory. The files together take at most kSpoolBudget
// of the disk, and leave kSpoolDiskReserve of it free, and one member's
// files take at most kSpoolShare of it (so do those of every request that
// acts for no member, together): only a request whose bytes would pass
// either is refused (kServiceBusy), its file removed at once.
//
// What it checks before any handler runs: the head (at most kHeadLines
// lines, none longer than kHeadLineLimit, else HTTP 431); the signature of
// every request, uploads included ("签名错误"); the file parts of a request,
// read only on a path that takes uploads (setUploadHandler), and for one
// that acts for a member only when its token names one: sent anywhere else
// they are refused unread (kUploadNotTaken); each file part as it arrives,
// refusing one over kUploadLimit before it is read whole (kUploadTooLarge);
// for a handler that acts for a member (setMemberHandler) a token the
// member lookup knows (kLoginFirst); and the pictures of an upload: their
// sizes read from their headers, a picture of more than kPicturePixelLimit
// pixels, or a request whose pictures together have more than
// kUploadPixelLimit, refused (kUploadPixelsTooMany) before any is decoded,
// as is one the path's own check refuses (setUploadCheck: a member's quota);
// then, in the request's turn (below), each decoded once
// (UploadedFile::decodes). A refused request reaches no handler. Work a
// path's handler needs first (a password's hash) is done by its preparation,
// after those checks and outside every lock (setPreparation). The decoding
// of pictures and the preparations run in turns, at most kPreparations at
// once on threads of their own, the pictures' apart from the others' and
// within the memory their decoding holds (kPictureMemory); a request that
// waits for its turn holds no worker (its connection waits aside), so any
// number of them leave every other request answered, and no upload's
// pictures hold a login's turn. The turns go round their shares (a
// member's uploads, a path's preparations, and in a path's each phone
// number's): no member's crowd of pictures holds another's, no crowd of
// registrations a login, no crowd of one number's logins another's.
//
// Every setter may be called at any time, before start() or while the
// service runs, from any thread: a request reads what the setters set (its
// routes, pages, folders, member lookup, store, the tests' hooks) as it was
// when the request's head came, until it is answered, so a setter changes
// what the requests after it see and never one under way. A page made when
// first asked for is made once, under no lock of the service.
class StandinService {
public:
    using Handler = std::function<void(const ServiceRequest& request, platform::Json& reply)>;

    explicit StandinService(std::string demoFolder);
    ~StandinService();
    StandinService(const StandinService&) = delete;
    StandinService& operator=(const StandinService&) = delete;

    // Listens on 127.0.0.1 at an ephemeral port (or `port`), and returns once
    // it does. Returns false when it cannot.
    bool start(int port = 0);
    // Answers the requests waiting for their turn kServiceBusy, waits for
    // those in a worker or a turn (a turn ends after the picture it decodes),
    // lets their answers go out (for a moment at most), then closes every
    // connection (the files of their bodies removed, and a spool folder of
    // the service's own).
    void stop();
    int port() const;
    // The folder the demo replies are read from.
    const std::string& demoFolder() const;

    // A reply computed in code takes precedence over the demo file for `path`.
    // A path ending in "*" answers every path that starts with the rest of it.
    void setHandler(const std::string& path, Handler handler);
    // The same for a request that acts for a member (a change, or a read of
    // her own data): the handler runs only when the request's token names a
    // member (ServiceRequest::member); any other is refused with kLoginFirst.
    // The token is judged again as the handler is about to act (after its
    // body, its turn and its preparation, under the handlers' lock): one
    // whose session ended meanwhile is refused with kLoginFirst too, and
    // nothing of its request is kept.
    void setMemberHandler(const std::string& path, Handler handler);
    // The same for a path that takes uploads: the file parts of a request to
    // it are read (ServiceRequest::files) and its pictures checked; for a
    // member's upload only once the token of the request's head names her.
    void setUploadHandler(const std::string& path, Handler handler);
    void setMemberUploadHandler(const std::string& path, Handler handler);
    static constexpr const char* kLoginFirst = "请先登录";
    // The refusal of a file part sent to a path that takes no uploads.
    static constexpr const char* kUploadNotTaken = "该请求不能上传文件";
    // The answer (HTTP 404) to a signed request whose path has neither a
    // handler nor a demo reply.
    static constexpr const char* kNotFound = "not found";

    // Work that a path's requests need before their handler and that must
    // hold no other request (a password's salted hash, about 100 ms and
    // 16 MiB): `prepare` runs once the request passed every check, before
    // the lock the handlers answer under and outside every other lock of the
    // service, and leaves what it made in ServiceRequest::prepared for the
    // handler. It runs in the request's turn: the turns of requests with
    // pictures to decode (an upload's) are apart from the others (a
    // password's hash waits behind no picture), at most kPreparations of
    // each at once, on threads of their own; more wait for theirs, holding
    // no worker. Each waits in its share: an upload in its member's (the
    // uploads with no member in one share together), another request in its
    // path's (a login's, a registration's), and there in its account's: the
    // value of its field `accountField` (a phone number), or else its
    // member's, or else the path's own. The turns go round the shares that
    // wait, and a share's turns round its accounts that wait, each
    // account's requests in the order they came; no share takes every turn
    // (at most kPreparations - 1 of them) nor, beside a turn of its own,
    // more than half of kPictureMemory: so one member's pictures wait behind
    // each other, not behind another member's, a login behind no crowd of
    // registrations, and one number's logins behind each other, not another
    // number's. A turn that waits for room in kPictureMemory is passed by
    // other members' turns that fit, at most a few of them; a small one
    // (kSmallPictureRoom) passes it in a room of its own, uncounted. A request's
    // pictures are decoded in its turn before its preparation, unless
    // `pictures` says the preparation encodes each again from its pixels:
    // then its decoding is their check (it sets UploadedFile::decodes false
    // for a picture that does not decode), and the memory the turn reserves
    // counts the encoding (kPictureMemory).
    using Preparation = std::function<void(ServiceRequest& request)>;
    enum class PictureWork { Checked, EncodedAgain };
    void setPreparation(const std::string& path, Preparation prepare, PictureWork pictures = PictureWork::Checked,
                        const std::string& accountField = {});
    static constexpr int kPreparations = 3;
    // What the turns of pictures hold together at most: each reserves the
    // most that decoding one of its request's pictures holds, as the
    // picture's header says (its pixels and the decoder's buffers, the whole
    // picture's coefficients of a progressive JPEG among them), or encoding
    // one again where the path's preparation does; and waits for its turn,
    // holding no worker, until the turns under way leave room for it. A
    // picture at the largest an upload takes (kPicturePixelLimit, about
    // 290 MB decoded and encoded again) fits in it. It is the decoders' own
    // bound of what one picture may hold beyond its pixels
    // (platform::kLargestDecoderMemory), on purpose: the service decoding
    // several pictures at once holds no more than the decoders let a single
    // one hold.
    static constexpr uint64_t kPictureMemory = platform::kLargestDecoderMemory;
    // The part of kPictureMemory kept for the turns that fit in it (an 8 x 8
    // picture's, a photograph's of a few megapixels): they start there while
    // it has room, with a thread of their own, so a small picture waits
    // behind no large one, however many passed the large ones before. The
    // large turns take the rest, which holds the largest picture an upload
    // takes (kPicturePixelLimit: about 290 MB decoded and encoded again).
    static constexpr uint64_t kSmallPictureRoom = kPictureMemory / 4;
    // For tests: runs as each turn begins (inside the bound), with its request.
    void setPreparationHook(std::function<void(const ServiceRequest&)> hook);

    // Finds the member of a request's "token" header ("" for none).
    void setMemberLookup(std::function<std::string(const std::string& token)> lookup);

    // The largest file part an upload may carry, and the refusal of a larger one.
    static constexpr size_t kUploadLimit = 8 * 1024 * 1024;
    static constexpr const char* kUploadTooLarge = "单张上传图片不能超过8M";
    // At most this many file parts in one upload; a form no longer than
    // kFormLimit (its field names and values together) and of at most
    // kFormFields fields, else kFormTooLong.
    static constexpr size_t kUploadParts = 12;
    static constexpr size_t kFormLimit = 1024 * 1024;
    static constexpr size_t kFormFields = 1000;
    static constexpr const char* kFormTooLong = "请求内容过长";
    // A body longer than any upload may be is refused from its length, unread
    // (kUploadTooLarge); so is a body longer than a form on any other method
    // (a GET's, passed over; kFormTooLong). One sent in chunks is cut off
    // where it passes its bound. A form declared longer than kFormLimit is
    // refused from its length too (kFormTooLong), none of it kept, and
    // passed over within kBodyLimit so that its client reads the refusal;
    // one sent in chunks is refused where it passes kFormLimit.
    static constexpr uint64_t kBodyLimit = kUploadParts * kUploadLimit + 2 * kFormLimit;
    // A request's head: at most this many header lines, none longer (name
    // and value) than kHeadLineLimit; else it is refused with HTTP 431.
    static constexpr size_t kHeadLines = 100;
    static constexpr size_t kHeadLineLimit = 8 * 1024;
    static constexpr const char* kHeadTooLarge = "请求头过长";
    // The pixels one picture may have (a 24-megapixel camera's; decoded, 96
    // MB), the pixels the pictures of one request may have together (twelve
    // pictures of 12.5 megapixels), and the refusal of more.
    static constexpr uint64_t kPicturePixelLimit = 24'000'000;
    static constexpr uint64_t kUploadPixelLimit = 150'000'000;
    static constexpr const char* kUploadPixelsTooMany = "上传的图片太大，请缩小后再试";
    // For tests: runs in the check of a request's pictures (in its turn),
    // after their headers were read and before any is decoded, wherever that
    // check runs.
    void setPictureCheckHook(std::function<void()> hook);
    // A path's own check of an upload's pictures, made before any is decoded
    // (after the checks of their sizes, before the request's turn, outside
    // the lock the handlers answer under): the refusal's message, or "" to
    // let the request go on. The demo's: a member's quota.
    using UploadCheck = std::function<std::string(const ServiceRequest& request)>;
    void setUploadCheck(const std::string& path, UploadCheck check);

    // Keeps each request whole in `store`: the handlers answer one request
    // at a time, each in one transaction of the store (a JsonRowStore::Batch)
    // that is committed only when the handler answers success ("success" 1):
    // the reply a handler gives anyway says whether its writes are kept, so
    // no handler can forget to keep them or keep half of a refusal. A
    // refusal keeps none of its writes; when it wrote any, `undo` runs (it
    // reads the store's rows again into whatever mirrors them). When a
    // success cannot be written (a full disk, a write that fails) none of it
    // is kept, `undo` runs and the request is refused with kNotKeptMessage.
    // A handler that throws keeps none of its writes either: `undo` runs and
    // the exception goes on to the server, which answers an error. What a
    // handler keeps outside the store (files, memory that mirrors nothing)
    // is not undone by the service: a handler refuses before it changes such
    // things, or has them follow its rows (the demo world's upload files). A
    // batch a handler opens itself is committed where its writes are to be
    // kept, as everywhere.
    void keepRequestsWhole(std::shared_ptr<platform::JsonRowStore> store, std::function<void()> undo);
    static constexpr const char* kNotKeptMessage = "服务器忙，请稍后再试";

    // Serves `html` as the web page at `path` (e.g. "/a2a/h/i/pomar/agreement"),
    // asked for like any page: no sign.
    void setPage(const std::string& path, std::string html);
    // The same with the page made by `make` when it is first asked for.
    void setPage(const std::string& path, std::function<std::string()> make);

    // Serves the files of `folder` at "URL_PREFIX/..." (e.g. "/uploads"), byte
    // ranges included; false when the folder is missing or cannot be opened
    // (a link in its place). The folder is opened now and held, and each
    // file served is opened through it, no link followed below it: the
    // folder, or any above it (the home's), moved away and swapped for a
    // link later serves nothing from the link's target. (The demo folder's
    // "pictures" and "files" are opened so as the service first starts.)
    bool serveFolder(const std::string& urlPrefix, const std::string& folder);
    // A file request's byte ranges are answered when there are at most this
    // many and none overlaps another; more, or overlapping ones, get the whole
    // file, and one that starts past the end HTTP 416. Any other answer (a
    // web page, a reply) takes one range at most, or is answered whole.
    static constexpr size_t kRangeLimit = 8;

    // The fields of a path's requests that are lists of names, separated by
    // commas (a group's members' chat accounts, a post's pictures): each is
    // read before the handler runs (ServiceRequest::lists), its empty names
    // and repeats dropped; a list of more than kListLimit names is refused
    // (kListTooLong) before any handler runs. The bound is that of the
    // longest lists the application sends: the chat accounts of a buddy
    // list, or of a group's members, which the chat service holds to it (a
    // post's pictures are at most nine).
    void setLists(const std::string& path, std::vector<std::string> fields);
    static constexpr size_t kListLimit =
        std::max(platform::ImService::kMostBuddies, size_t(platform::ImService::kMostGroupMembers));
    static constexpr const char* kListTooLong = "请求的列表过长";
    // No reply is longer than kAnswerLimit: a longer one is answered with
    // kAnswerTooLarge instead (a thousand members' records come to about
    // 0.8 MB). An answer that waits in memory for its reader
    // (a reply, a web page; a served file is read from its descriptor) holds
    // its bytes of kAnswerMemory from the moment it is made until its
    // reader has taken it or gone, and no more than kAnswerShare of it
    // together with the other answers of its holder (a member's requests,
    // or those of every request that acts for no member, together), beside
    // its connection's room (kConnectionMemory): an answer of at most
    // kAnswerBuffer bytes (a record, a page of a list, a refusal) is counted
    // and always goes. A longer one that would pass its share or the whole
    // is answered kServiceBusy instead (a web page HTTP 503), which the
    // application shows as it shows any failure of the service, and asked
    // for again when its reader asks again; unless its request changed
    // something that was kept: that answer goes, counted beyond the bound.
    // So slow readers of long answers hold at most their share, never the
    // machine, and a request beside them is answered as usual.
    static constexpr size_t kAnswerLimit = 4 * 1024 * 1024;
    static constexpr const char* kAnswerTooLarge = "请求的内容过多，请缩小范围后再试";
    static constexpr size_t kAnswerBuffer = 16 * 1024;
    static constexpr uint64_t kAnswerMemory = 256 * 1024 * 1024;
    static constexpr uint64_t kAnswerShare = kAnswerMemory / 8;
    // For tests: another bound of the answers' memory, or share (the answers held already stay).
    void setAnswerMemory(uint64_t bytes);
    void setAnswerShare(uint64_t bytes);

    // The latest requests (at most kLoggedRequests, together at most
    // kLoggedBytes), oldest first, each a summary: its first
    // kLoggedParameters parameters and kLoggedHeaders headers, each name and
    // value cut to kLoggedText bytes, its files without content.
    std::vector<ServiceRequest> requests() const;
    static constexpr size_t kLoggedRequests = 256;
    static constexpr size_t kLoggedParameters = 64;
    static constexpr size_t kLoggedHeaders = 32;
    static constexpr size_t kLoggedText = 512;
    static constexpr size_t kLoggedBytes = 4 * 1024 * 1024;
    // The bytes the log's summaries hold (their texts and entries).
    size_t loggedBytes() const;

    // The bounds of the server's connections (see above): far more
    // connections than one client can usefully hold (fewer where the open
    // files do not leave room for them); the library's time
    // without a byte (kConnectionTimeout) stays behind the deadlines, which
    // bytes do not extend, and is off from an answer until the next
    // request's head (its reader's rate, then the head's deadline, judge it).
    static constexpr unsigned kConnectionLimit = 4096;
    static constexpr size_t kConnectionMemory = 64 * 1024;
    static constexpr std::chrono::seconds kConnectionTimeout{30};
    static constexpr std::chrono::seconds kHeadDeadline{10};
    static constexpr std::chrono::seconds kRateWindow{10};
    static constexpr uint64_t kMinimumRate = 16 * 1024;
    // A request that came whole waits for each of its turns (a worker to
    // answer it, its pictures' decoding or its password's hash, a worker for
    // its handler) kTurnDeadline at most, as a proxy's queue does: past that
    // it is withdrawn, never run, and answered busy: HTTP 503 with
    // Retry-After (kRetryAfter) and the refusal kServiceBusy, which the
    // client takes as any failed request (its status outside 2xx). What
    // runs is never cut: a turn, a handler, goes on to its end. A request
    // whose client has gone while it is aside (its socket closed or reset,
    // the client's side shut) leaves its queue at once, never run, and its
    // connection is closed. Once the service holds its limit of connections
    // and clients wait to be taken with no idle connection left, the
    // connections whose requests have waited longest for a turn give way
    // as idle ones do, the largest crowd's first (the requests waiting in
    // one account: one phone number's logins, one member's uploads):
    // answered busy, then closed.
    static constexpr std::chrono::seconds kTurnDeadline{20};
    static constexpr std::chrono::seconds kRetryAfter{5};
    struct TimeLimits {
        std::chrono::milliseconds headDeadline = kHeadDeadline;
        std::chrono::milliseconds rateWindow = kRateWindow;
        uint64_t minimumRate = kMinimumRate;  // bytes a second
        std::chrono::seconds connectionTimeout = kConnectionTimeout;
        std::chrono::milliseconds turnDeadline = kTurnDeadline;
    };
    // The time limits may be changed at any time; a connection's deadline
    // set already stays. The library's time without a byte is taken as the
    // service starts.
    void setTimeLimits(TimeLimits limits);
    // Where bodies past kBodyBuffer go: a file of their own each
    // ("body-XXXXXX") in `folder` (the demo's is "standin/spool" under its
    // home), made when missing and emptied of what an earlier run left (a run
    // killed) as the service starts, or at once when it runs. Without one
    // (or when it cannot be made), the service makes a folder of its own in
    // the system's temporary folder ("lunavy-standin-<pid>-XXXXXX") as it
    // starts and removes it as it stops; such folders whose process is gone
    // are removed as one is made.
    void setSpoolFolder(const std::string& folder);
    // The folder bodies go to now ("" while the service is not running).
    std::string spoolFolder() const;
    static constexpr size_t kBodyBuffer = 16 * 1024;
    // The bytes the files of bodies may hold together (far above twenty
    // uploads of twelve pictures at their limit, about 2 GB), and the free
    // space they leave their disk; a request whose bytes would pass either
    // is refused kServiceBusy, its file removed at once.
    static constexpr uint64_t kSpoolBudget = 8ull * 1024 * 1024 * 1024;
    static constexpr uint64_t kSpoolDiskReserve = 512 * 1024 * 1024;
    // No one holds the whole spool: the files of one member's requests
    // (those to a path that acts for a member, once the token of the head
    // names her) take at most kSpoolShare together (an eighth of the budget:
    // ten uploads of twelve pictures at their limit), and so do the files of
    // every request that acts for no member, together; a request whose bytes
    // would pass its share is refused kServiceBusy as one that would pass the
    // budget is. A body goes past its buffer only once its head passed the
    // checks that cost nothing: a path with a handler (a demo reply takes
    // none: past its buffer such a body is refused kFormTooLong), for a path
    // that acts for a member a token that names one (else kLoginFirst, the
    // rest passed over; a head whose body may pass its buffer has its token
    // looked up before its body is read, as an upload's is), a length within
    // the path's bound (above).
    static constexpr uint64_t kSpoolShare = kSpoolBudget / 8;
    // For tests: another budget, or share (the files held already stay).
    void setSpoolBudget(uint64_t bytes);
    void setSpoolShare(uint64_t bytes);
    static constexpr const char* kServiceBusy = "服务器忙，请稍后再试";
    // What the service holds now: its connections, the requests waiting
    // for their turn, the bytes of bodies in the spool's files, the memory
    // the turns of pictures under way reserve.
    struct Load {
        size_t connections = 0;
        size_t connectionLimit = 0;  // the connections it takes at most, as it started
        size_t waitingForTurn = 0;
        uint64_t spooledBytes = 0;
        uint64_t pictureBytes = 0;
        uint64_t answerBytes = 0;  // of the answers that wait for their readers (kAnswerMemory)
    };
    Load load() const;
    // For tests: at most `connections` connections (fewer than the open
    // files leave room for), from the next start.
    void setConnectionLimit(unsigned connections);
    // The workers that answer whole requests, made as they are needed.
    static constexpr size_t kWorkers = 32;
    // Log lines go through platform::debugLog when verbose.
    void setVerbose(bool verbose);

    // The signature the service expects for parameters in order: upper-case MD5 of the
    // values (all but "ts" and "sign"), then "ts", then the salt.
    static std::string expectedSign(const std::vector<std::pair<std::string, std::string>>& parameters);

private:
    class Page;
    struct Setup;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace standin
