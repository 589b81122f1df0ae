/*
 * Drives the shared ResumableDownloader against a local test server whose replies each test
 * scripts, then checks the files it leaves in its folder, the expected sizes it keeps in a sizes
 * file beside that folder, and the states and progress it reports. Each test makes a
 * DownloadRecord for a server URL and starts it with callbacks built by a Reports value. It waits
 * until a state other than Running arrives, then reads the file and the server's recorded
 * requests. Partial files from cut, suspended or stalled transfers are resumed with a Range header
 * that asks from their current size. Limits are process-wide, so the fixture saves them in SetUp
 * and puts them back in TearDown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/net/ResumableDownloader.h"
#include "tests/support/FileLimits.h"
#include "tests/support/ResettingServer.h"
#include "tests/support/ServerTest.h"

using platform::DownloadRecord;
using platform::DownloadRecordPtr;
using platform::DownloadState;
using platform::ResumableDownloader;
using testing_support::CannedReply;
using testing_support::RecordedRequest;

namespace fs = std::filesystem;

namespace {

// Bytes that differ at every position, so a misplaced piece shows.
std::string fileBytes(size_t size, unsigned seed = 7)
{
    std::string bytes(size, '\0');
    unsigned value = seed;
    for (auto& c : bytes) {
        // Advances a linear congruential state; unsigned arithmetic wraps modulo 2^32, and the
        // char keeps bits 16 to 23 of it, so another seed gives another sequence.
        value = value * 1103515245u + 12345u;
        c = static_cast<char>(value >> 16);
    }
    return bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // Copies the whole stream buffer in binary mode; a missing file yields an empty string, which
    // never equals the nonempty expected bytes.
    text << in.rdbuf();
    return text.str();
}

int64_t sizeOf(const std::string& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A missing file gives -1 instead of throwing, so a size check on a deleted path simply fails
    // its comparison.
    return ec ? -1 : static_cast<int64_t>(size);
}

// What a record's callbacks received.
struct Reports {
    // Every state in arrival order, including the Running that start reports at once; tests clear
    // it to watch only the next start.
    std::vector<DownloadState> states;
    // (written, expected) byte counts of each progress call; the last pair of a complete download
    // is (307200, 307200).
    std::vector<std::pair<int64_t, int64_t>> progress;
    // Holds the latest state change's path; error stays set once any failure arrives, since later
    // calls without one leave it alone.
    std::string path;
    std::optional<platform::HttpError> error;
    // Latches true if any callback, progress or state, ran away from the main run loop's thread.
    bool offMainThread = false;

    DownloadRecord::Progress progressBlock()
    {
        // Captures this, so the Reports value must stay at the same address for as long as the
        // record can call these callbacks.
        return [this](int64_t written, int64_t expected) {
            offMainThread |= !platform::RunLoop::main().isMainThread();
            progress.emplace_back(written, expected);
        };
    }
    DownloadRecord::StateChange stateBlock()
    {
        return [this](DownloadState state, const std::string& filePath, const platform::HttpError* failure) {
            offMainThread |= !platform::RunLoop::main().isMainThread();
            states.push_back(state);
            path = filePath;
            if (failure) {
                error = *failure;
            }
        };
    }
    bool ended() const
    {
        // False before any state arrives; true once the latest state is anything other than
        // Running, such as Completed, Suspended or Failed.
        return !states.empty() && states.back() != DownloadState::Running;
    }
    // Whether the download ended failed, with an error of that kind.
    testing::AssertionResult failedWith(platform::HttpError::Kind kind) const
    {
        // Returning an AssertionResult puts the reason into the gtest message when used inside
        // EXPECT_TRUE.
        if (states.empty() || states.back() != DownloadState::Failed) {
            return testing::AssertionFailure() << "the download did not end failed";
        }
        if (!error || error->kind != kind) {
            return testing::AssertionFailure() << "it failed with another error, or none";
        }
        return testing::AssertionSuccess();
    }
};

class ResumableDownloaderTest : public testing_support::ServerTest {
protected:
    // 300 KiB, 307200 bytes; the partial sizes the tests leave (102400, 65553) are all smaller.
    static constexpr size_t kSize = 300 * 1024;

    void SetUp() override
    {
        ServerTest::SetUp();
        bytes = fileBytes(kSize);
        // The limits are static, so a test's setLimits would carry into later tests unless this
        // copy is restored in TearDown.
        savedLimits = ResumableDownloader::limits();
    }
    void TearDown() override
    {
        ServerTest::TearDown();
        ResumableDownloader::setLimits(savedLimits);
    }

    // The server answers the file with byte ranges.
    void serveWithRanges(const std::string& path = "/files/talk.mp3")
    {
        server().handle("GET", path, [this](const RecordedRequest& request) {
            // Each request is answered from bytes with its Range header honoured, so a resume
            // receives only the missing tail.
            return CannedReply::byteRange(bytes, request, "audio/mpeg");
        });
    }

    bool waitUntilEnded(const Reports& reports, double timeout = testing_support::kGenerousWait)
    {
        // Polls until the latest state is not Running, or returns false after the timeout so
        // ASSERT_TRUE stops the test.
        return waitFor([&] { return reports.ended(); }, timeout, "the download to end");
    }

    DownloadRecordPtr record(const std::string& path = "/files/talk.mp3")
    {
        // A fresh record on each call; records of the same URL share one file path, which the
        // complete-file test relies on.
        return std::make_shared<DownloadRecord>(server().url(path));
    }

    ResumableDownloader& downloader() { return ResumableDownloader::shared(); }

    // A failed transfer that left the first `size` bytes of the file.
    void leavePartialFile(const DownloadRecordPtr& download, int64_t size)
    {
        // The reply ignores any Range and stops after size bytes, so the file holds exactly the
        // first size bytes and the transfer fails.
        server().reply("GET", "/files/talk.mp3", CannedReply::ignoringRange(bytes).cut(size));
        Reports cut;
        // These callbacks capture cut, which ends with this call; each caller afterwards starts
        // the record with callbacks of its own, which replace these.
        downloader().start(download, cut.progressBlock(), cut.stateBlock());
        ASSERT_TRUE(waitUntilEnded(cut));
        ASSERT_EQ(sizeOf(download->filePath()), size);
    }

    std::string bytes;
    platform::DownloadLimits savedLimits;
};

TEST_F(ResumableDownloaderTest, AFreshDownloadStreamsIntoTheFolderAndReportsOnTheMainLoop)
{
    serveWithRanges();
    auto download = record();
    Reports reports;
    downloader().start(download, reports.progressBlock(), reports.stateBlock());
    // Running is reported inside start itself, before the loop turns.
    EXPECT_EQ(reports.states, std::vector<DownloadState>{DownloadState::Running});
    EXPECT_TRUE(downloader().isRunning(download));
    ASSERT_TRUE(waitUntilEnded(reports));

    EXPECT_EQ(reports.states.back(), DownloadState::Completed);
    // No callback ran off the main thread.
    EXPECT_FALSE(reports.offMainThread);
    const std::string path = ResumableDownloader::defaultFolder() + "/" + DownloadRecord::fileNameForURL(download->url());
    EXPECT_EQ(reports.path, path);
    EXPECT_EQ(readFile(path), bytes);
    ASSERT_FALSE(reports.progress.empty());
    EXPECT_EQ(reports.progress.back(), std::make_pair(int64_t(kSize), int64_t(kSize)));
    EXPECT_TRUE(downloader().isCompletion(download));
    // A fresh file is fetched whole, so the first request carries no Range header.
    EXPECT_FALSE(server().requestsTo("/files/talk.mp3").at(0).hasHeader("Range"));
    // The folder holds the downloaded file only; the expected sizes live beside it.
    EXPECT_EQ(fs::path(ResumableDownloader::sizesFile()).parent_path(),
              fs::path(ResumableDownloader::defaultFolder()).parent_path());
    // Exactly one entry: the sizes file is kept outside the download folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(ResumableDownloader::defaultFolder()), fs::directory_iterator()), 1);
}

TEST_F(ResumableDownloaderTest, SuspendKeepsThePartialFileAndResumingAsksOnlyForTheMissingBytes)
{
    // The handler may run off the test's thread, so the request counter is atomic.
    std::atomic<int> asked{0};
    server().handle("GET", "/files/talk.mp3", [this, &asked](const RecordedRequest& request) {
        if (asked++ == 0) {
            // Only the first reply is slow and ignores Range, so suspend lands partway through;
            // later requests get proper ranges.
            return CannedReply::ignoringRange(bytes, "audio/mpeg").slow(16 * 1024, 0.05);
        }
        return CannedReply::byteRange(bytes, request, "audio/mpeg");
    });
    auto download = record();
    Reports reports;
    downloader().start(download, reports.progressBlock(), reports.stateBlock());
    // Suspends only after some bytes arrived, so the partial file is nonempty.
    ASSERT_TRUE(waitFor([&] { return !reports.progress.empty(); }));
    downloader().suspend(download);
    ASSERT_TRUE(waitUntilEnded(reports));
    EXPECT_EQ(reports.states.back(), DownloadState::Suspended);

    const std::string path = download->filePath();
    const int64_t partial = sizeOf(path);
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, int64_t(kSize));
    EXPECT_EQ(readFile(path), bytes.substr(0, size_t(partial)));
    EXPECT_FALSE(downloader().isCompletion(download));
    // The expected full size outlives the suspension and is looked up by file path.
    EXPECT_EQ(downloader().expectedSize(path), int64_t(kSize));

    // Cleared so the wait below sees the resumed transfer's states, not the earlier Suspended.
    reports.states.clear();
    downloader().start(download);  // the callbacks stay
    ASSERT_TRUE(waitUntilEnded(reports));
    EXPECT_EQ(reports.states.back(), DownloadState::Completed);
    EXPECT_EQ(readFile(path), bytes);
    const auto requests = server().requestsTo("/files/talk.mp3");
    ASSERT_EQ(requests.size(), 2u);
    // The resume asks from the partial size; had 16384 bytes arrived, the header would read
    // bytes=16384-.
    EXPECT_EQ(requests[1].header("Range"), "bytes=" + std::to_string(partial) + "-");
}

// At the program's end a running download is cancelled and its thread waited
// for, whether its reply is silent or dripping (and however long a stall
// would take to end it): nothing is reported, and none runs or is counted in
// flight.
TEST_F(ResumableDownloaderTest, AtTheProgramsEndARunningDownloadEndsAndReportsNothing)
{
    // A one-hour stall limit, so only the ending below, not the stall timeout, can stop the two
    // transfers.
    platform::DownloadLimits patient = savedLimits;
    patient.stallSeconds = 3600;
    ResumableDownloader::setLimits(patient);
    server().reply("GET", "/files/silent.mp3", CannedReply::stalled());
    server().reply("GET", "/files/dripping.mp3", CannedReply::dripping(0.05));
    std::vector<Reports> reports(2);
    std::vector<DownloadRecordPtr> downloads = {record("/files/silent.mp3"), record("/files/dripping.mp3")};
    for (size_t i = 0; i < downloads.size(); ++i) {
        downloader().start(downloads[i], reports[i].progressBlock(), reports[i].stateBlock());
        // Drops the Running that start reported synchronously; any state seen later would have
        // come after the end.
        reports[i].states.clear();
    }
    // Both requests have reached the server, so each transfer is in flight when the end comes.
    ASSERT_TRUE(server().waitForRequestTo("/files/silent.mp3"));
    ASSERT_TRUE(server().waitForRequestTo("/files/dripping.mp3"));

    platform::HttpClient::endTransfers(testing_support::kGenerousWait);
    // The count must already be zero when endTransfers returns, not merely at some later point.
    EXPECT_EQ(platform::HttpClient::transfersInFlight(), 0u) << "the threads ended before the end went on";
    loop().reset();  // what the downloads posted goes unrun, as at the end
    // Runs the loop anyway; a report a download had posted would show up here, and none may.
    settle();
    for (size_t i = 0; i < downloads.size(); ++i) {
        EXPECT_TRUE(reports[i].states.empty()) << i;
        EXPECT_FALSE(downloader().isRunning(downloads[i])) << i;
    }
}

// Without a network a download fails at once, asks nothing and keeps its
// partial file; with the network back it resumes from it.
TEST_F(ResumableDownloaderTest, WithoutANetworkItFailsUnsentAndResumesOnceTheNetworkIsBack)
{
    using Status = platform::ReachabilityMonitor::Status;
    struct Online {
        // The destructor puts the shared monitor back to WiFi even when an ASSERT leaves the test
        // early.
        ~Online() { platform::ReachabilityMonitor::shared().setStatus(Status::WiFi); }
    } online;
    auto download = record();
    leavePartialFile(download, 100 * 1024);
    serveWithRanges();
    // Forgets the cut request so the checks below see only what the offline and resumed starts
    // asked.
    server().clearRequests();

    // While unreachable, start fails with a Network error without sending any request.
    platform::ReachabilityMonitor::shared().setStatus(Status::NotReachable);
    Reports offline;
    downloader().start(download, offline.progressBlock(), offline.stateBlock());
    ASSERT_TRUE(waitUntilEnded(offline));
    EXPECT_TRUE(offline.failedWith(platform::HttpError::Kind::Network));
    EXPECT_TRUE(server().requestsTo("/files/talk.mp3").empty());
    EXPECT_EQ(sizeOf(download->filePath()), 100 * 1024);

    platform::ReachabilityMonitor::shared().setStatus(Status::WiFi);
    Reports back;
    downloader().start(download, back.progressBlock(), back.stateBlock());
    ASSERT_TRUE(waitUntilEnded(back));
    EXPECT_EQ(back.states.back(), DownloadState::Completed);
    EXPECT_EQ(readFile(download->filePath()), bytes);
    const auto requests = server().requestsTo("/files/talk.mp3");
    ASSERT_EQ(requests.size(), 1u);
    // 100 * 1024 = 102400 bytes were kept, so the single request asks bytes=102400-.
    EXPECT_EQ(requests[0].header("Range"), "bytes=" + std::to_string(100 * 1024) + "-");
}

TEST_F(ResumableDownloaderTest, ACompleteFileIsReportedInsideTheStartCallEvenForANewRecord)
{
    serveWithRanges();
    Reports first;
    auto download = record();
    downloader().start(download, first.progressBlock(), first.stateBlock());
    ASSERT_TRUE(waitUntilEnded(first));
    server().clearRequests();

    // A new record of the same URL, as after a restart: the sizes come from disk.
    auto again = record();
    Reports second;
    downloader().start(again, second.progressBlock(), second.stateBlock());
    // Exactly one state, Completed, delivered inside start: no Running and no loop turn.
    EXPECT_EQ(second.states, std::vector<DownloadState>{DownloadState::Completed});
    EXPECT_EQ(second.path, download->filePath());
    // Gives any stray request a chance to arrive before checking that there was none.
    settle();
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(ResumableDownloaderTest, StartingARunningTransferReportsRunningAndAsksNothingMore)
{
    // A slow reply keeps the first transfer running while start is called again.
    server().reply("GET", "/files/talk.mp3", CannedReply::ignoringRange(bytes).slow(8 * 1024, 0.01));
    auto download = record();
    Reports reports;
    downloader().start(download, reports.progressBlock(), reports.stateBlock());
    ASSERT_TRUE(server().waitForRequests(1));
    // The second start passes no callbacks; the kept pair reports Running again and no second
    // request is made.
    downloader().start(download);
    EXPECT_EQ(reports.states, (std::vector<DownloadState>{DownloadState::Running, DownloadState::Running}));
    downloader().suspend(download);
    ASSERT_TRUE(waitUntilEnded(reports));
    EXPECT_EQ(server().requestsTo("/files/talk.mp3").size(), 1u);
}

TEST_F(ResumableDownloaderTest, ServersThatDoNotResumeStartTheFileOver)
{
    // The partial file of an earlier transfer: 100 KiB of the expected file.
    auto download = record();
    // A reply that ignores Range and stops after 102400 bytes leaves that partial file.
    server().reply("GET", "/files/talk.mp3", CannedReply::ignoringRange(bytes).cut(100 * 1024));
    Reports cut;
    downloader().start(download, cut.progressBlock(), cut.stateBlock());
    ASSERT_TRUE(waitUntilEnded(cut));
    ASSERT_EQ(sizeOf(download->filePath()), 100 * 1024);

    struct Case {
        const char* what;
        std::function<CannedReply(const RecordedRequest&)> reply;
        std::string expected;
    };
    // 5000 bytes longer than bytes and from seed 99, so it differs in both size and content.
    const std::string other = fileBytes(kSize + 5000, 99);
    const Case cases[] = {
        {"a 200 to the Range request", [&](const RecordedRequest&) { return CannedReply::ignoringRange(bytes); }, bytes},
        {"a 206 of a file with another size, then the whole of it",
         [&](const RecordedRequest& request) { return CannedReply::byteRange(other, request); }, other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the cut file.
        server().reply("GET", "/files/talk.mp3", CannedReply::ignoringRange(bytes).cut(100 * 1024));
        // Removed first, so the cut reply writes its 102400 bytes from the start instead of
        // resuming.
        fs::remove(download->filePath());
        Reports again;
        downloader().start(download, again.progressBlock(), again.stateBlock());
        ASSERT_TRUE(waitUntilEnded(again));
        ASSERT_EQ(sizeOf(download->filePath()), 100 * 1024);

        server().clearRequests();
        // From here the case's handler answers the resume.
        server().handle("GET", "/files/talk.mp3", c.reply);
        Reports resumed;
        downloader().start(download, resumed.progressBlock(), resumed.stateBlock());
        ASSERT_TRUE(waitUntilEnded(resumed));
        EXPECT_EQ(resumed.states.back(), DownloadState::Completed);
        // Compared as bools so a mismatch does not print two files of about 300 KiB.
        EXPECT_EQ(readFile(download->filePath()) == c.expected, true);
        EXPECT_TRUE(downloader().isCompletion(download));
        // Whatever the server answered, the first request was the resume from 102400.
        EXPECT_EQ(server().requestsTo("/files/talk.mp3").at(0).header("Range"), "bytes=102400-");
    }
}

TEST_F(ResumableDownloaderTest, ACutTransferFailsKeepsItsPartialFileAndResumesFromIt)
{
    // 64 * 1024 + 17 = 65553 bytes, an offset off any 1024-byte boundary.
    server().reply("GET", "/files/talk.mp3", CannedReply::ignoringRange(bytes).cut(64 * 1024 + 17));
    auto download = record();
    Reports reports;
    downloader().start(download, reports.progressBlock(), reports.stateBlock());
    ASSERT_TRUE(waitUntilEnded(reports));
    // A body cut short counts as a Network failure.
    EXPECT_TRUE(reports.failedWith(platform::HttpError::Kind::Network));
    EXPECT_EQ(sizeOf(download->filePath()), 64 * 1024 + 17);
    EXPECT_FALSE(downloader().isCompletion(download));
    EXPECT_FALSE(downloader().isRunning(download));

    serveWithRanges();
    server().clearRequests();
    // Started without callbacks, so reports keeps receiving the states.
    downloader().start(download);
    // Waits for Completed itself, since reports still holds the earlier Failed.
    ASSERT_TRUE(waitFor([&] { return reports.states.back() == DownloadState::Completed; }));
    EXPECT_EQ(readFile(download->filePath()), bytes);
    // 65553 bytes are kept, so the range starts there.
    EXPECT_EQ(server().requestsTo("/files/talk.mp3").at(0).header("Range"), "bytes=65553-");
}

TEST_F(ResumableDownloaderTest, CallbacksAreReplacedByAStartWithCallbacksAndKeptByOneWithout)
{
    serveWithRanges();
    auto download = record();
    Reports first, second;
    // A canned 503 answers the first start.
    server().reply("GET", "/files/talk.mp3", CannedReply::failure(503));
    downloader().start(download, first.progressBlock(), first.stateBlock());
    ASSERT_TRUE(waitUntilEnded(first));
    // A non-success status fails as BadStatus and carries the code.
    EXPECT_EQ(first.error->kind, platform::HttpError::Kind::BadStatus);
    EXPECT_EQ(first.error->status, 503);

    serveWithRanges();
    downloader().start(download, second.progressBlock(), second.stateBlock());
    ASSERT_TRUE(waitUntilEnded(second));
    // The first pair heard nothing of the second start.
    EXPECT_EQ(first.states.back(), DownloadState::Failed);
    EXPECT_EQ(second.states.back(), DownloadState::Completed);

    // Without callbacks: the record keeps the second pair.
    fs::remove_all(ResumableDownloader::defaultFolder());
    second.states.clear();
    downloader().start(download);
    ASSERT_TRUE(waitUntilEnded(second));
    EXPECT_EQ(second.states.back(), DownloadState::Completed);
    // Only Running and Failed ever reached the first pair.
    EXPECT_EQ(first.states.size(), 2u);
}

TEST_F(ResumableDownloaderTest, AClearedFolderCountsAsMissingAndIsFetchedAfresh)
{
    serveWithRanges();
    auto download = record();
    Reports reports;
    downloader().start(download, reports.progressBlock(), reports.stateBlock());
    ASSERT_TRUE(waitUntilEnded(reports));
    ASSERT_TRUE(downloader().isCompletion(download));

    // What the settings' cache clearing does.
    for (const auto& entry : fs::directory_iterator(ResumableDownloader::defaultFolder())) {
        fs::remove_all(entry.path());
    }
    // The sizes file sits outside the folder and stays, yet with the file gone the download no
    // longer counts as complete.
    EXPECT_FALSE(downloader().isCompletion(download));
    server().clearRequests();
    reports.states.clear();
    downloader().start(download);
    ASSERT_TRUE(waitUntilEnded(reports));
    EXPECT_EQ(reports.states.back(), DownloadState::Completed);
    // Nothing is on disk, so the fetch starts over with no Range.
    EXPECT_FALSE(server().requestsTo("/files/talk.mp3").at(0).hasHeader("Range"));
    EXPECT_EQ(readFile(download->filePath()), bytes);
}

TEST_F(ResumableDownloaderTest, FileNamesComeFromTheWholeURLAndStayInsideTheFolder)
{
    const struct {
        const char* url;
        const char* extension;  // what follows the 32 hex digits
    } cases[] = {
        {"http://api.lunavy.app/files/broadcast/1.mp3", ".mp3"},
        {"http://api.lunavy.app/files/broadcast/1.mp3?v=2", ".mp3"},
        {"http://api.lunavy.app/files/../../../etc/passwd", ""},
        {"http://api.lunavy.app/a/..", ""},
        {"http://api.lunavy.app", ""},
        {"http://api.lunavy.app/?file=/etc/x.wav", ""},
        {"http://api.lunavy.app/talk.longext", ""},
        {"http://api.lunavy.app/talk.m-p3", ""},
        {"http://api.lunavy.app/talk.WAV#part", ".WAV"},
        {"", ""},
    };
    std::set<std::string> names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Built only to read its filePath.
        DownloadRecord download(c.url);
        const std::string name = DownloadRecord::fileNameForURL(c.url);
        // 32 characters, plus the extension only where the table gives one; the first URL gives a
        // 36-character name ending in .mp3.
        EXPECT_EQ(name.size(), 32u + std::strlen(c.extension));
        EXPECT_EQ(name.substr(32), c.extension);
        // No slash, so even the ../ URLs give names that sit directly in the folder.
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(fs::path(download.filePath()).parent_path(), fs::path(ResumableDownloader::defaultFolder()));
        names.insert(name);
    }
    // URLs that end alike keep files of their own.
    EXPECT_EQ(names.size(), std::size(cases));
    // The folder sits under the sandbox's caches directory.
    EXPECT_EQ(ResumableDownloader::defaultFolder(), platform::Sandbox::caches() + "/QSDownloadCache");
}

// Downloads go on over the connection the last one left open, until the
// client closes its idle connections (a server going away, the process
// ending): the next download opens a new one.
TEST_F(ResumableDownloaderTest, KeptConnectionsServeTheNextDownloadUntilIdleOnesAreClosed)
{
    const std::vector<std::string> paths = {"/files/a.mp3", "/files/b.mp3", "/files/c.mp3"};
    for (const auto& path : paths) {
        serveWithRanges(path);
    }
    std::vector<int> ports;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i == 2) {
            // Called before the third download only, while the second download's connection is
            // idle.
            EXPECT_TRUE(platform::HttpClient::closeIdleConnections());
        }
        Reports reports;
        auto download = record(paths[i]);
        downloader().start(download, reports.progressBlock(), reports.stateBlock());
        ASSERT_TRUE(waitUntilEnded(reports)) << paths[i];
        ASSERT_EQ(reports.states.back(), DownloadState::Completed) << paths[i];
        // The client port of each download's first request tells which connection carried it.
        ports.push_back(server().requestsTo(paths[i]).at(0).remotePort);
    }
    // Same port for the second download, a new one for the third after the close.
    EXPECT_EQ(ports[1], ports[0]);
    EXPECT_NE(ports[2], ports[1]);
}

// A resumed download whose kept connection is reset before any reply asks
// once more, on a new connection, for the same bytes, and appends them: the
// file is never started over. (libcurl alone tried each kept connection first.)
TEST_F(ResumableDownloaderTest, ARangeResetOnAKeptConnectionIsAskedOnceMoreAndAppended)
{
    // Leaves a 65553-byte partial file to resume.
    server().reply("GET", "/files/talk.mp3", CannedReply::ignoringRange(bytes).cut(64 * 1024 + 17));
    auto download = record();
    Reports reports;
    downloader().start(download, reports.progressBlock(), reports.stateBlock());
    ASSERT_TRUE(waitUntilEnded(reports));
    ASSERT_EQ(sizeOf(download->filePath()), 64 * 1024 + 17);

    // From here the same host answers a connection's first request and resets the ones after.
    testing_support::ResettingServer peer;
    // Requests for the test server's host and port go to the peer from here on.
    peer.redirectServiceHost(server().hostPort());
    // onConnection counts the requests seen on that connection; the first on each gets a byte
    // range, any later one is reset.
    peer.handle([&](const RecordedRequest& request, int onConnection) {
        if (request.path != "/files/talk.mp3") {
            peer.waitForRequests(2);  // both warm-ups get a connection of their own
        }
        return onConnection > 1 ? testing_support::RawAnswer::reset()
                                : testing_support::RawAnswer::answer(CannedReply::byteRange(bytes, request));
    });
    std::vector<Reports> warm(2);
    std::vector<DownloadRecordPtr> warmRecords;
    // Two warm-up downloads started together leave two connections open once they complete.
    for (size_t i = 0; i < warm.size(); ++i) {
        warmRecords.push_back(record("/files/warm-" + std::to_string(i) + ".mp3"));
        downloader().start(warmRecords.back(), warm[i].progressBlock(), warm[i].stateBlock());
    }
    for (const auto& each : warm) {
        ASSERT_TRUE(waitUntilEnded(each));
        ASSERT_EQ(each.states.back(), DownloadState::Completed);
    }
    // Ports of the warm-up connections, the ones the client may reuse.
    std::set<int> kept;
    for (const auto& request : peer.requests()) {
        kept.insert(request.remotePort);
    }

    // The resume goes first onto a kept connection, where it is the second request and gets reset.
    downloader().start(download);
    ASSERT_TRUE(waitFor([&] { return reports.states.back() != DownloadState::Running; }));
    ASSERT_EQ(reports.states.back(), DownloadState::Completed);
    EXPECT_EQ(readFile(download->filePath()), bytes);
    const auto asked = peer.requestsTo("/files/talk.mp3");
    ASSERT_EQ(asked.size(), 2u);
    // First try on a kept connection, retry on a new one, both asking bytes=65553-, so the file
    // was appended to, never restarted.
    EXPECT_EQ(kept.count(asked[0].remotePort), 1u);
    EXPECT_EQ(kept.count(asked[1].remotePort), 0u);
    for (const auto& request : asked) {
        EXPECT_EQ(request.header("Range"), "bytes=65553-");
    }
}

// A server that trickles (far below the slowest rate taken) fails the
// download once the stall lasts; the partial file stays and a later start
// asks only for the rest.
TEST_F(ResumableDownloaderTest, ATricklingTransferFailsAfterTheStallAndResumesLater)
{
    // Keeps the stored largest-file cap and sets the other two limits to 4096 and 1, so the
    // trickle below counts as a stall quickly.
    ResumableDownloader::setLimits({4 * 1024, 1, savedLimits.largestFileBytes});
    // A reply that ignores Range and sends its body in small pieces with pauses between them.
    server().reply("GET", "/files/talk.mp3", CannedReply::ignoringRange(bytes).slow(256, 0.1));
    auto download = record();
    Reports reports;
    downloader().start(download, reports.progressBlock(), reports.stateBlock());
    ASSERT_TRUE(waitUntilEnded(reports));
    // A stall fails as TimedOut rather than Network.
    EXPECT_TRUE(reports.failedWith(platform::HttpError::Kind::TimedOut));
    EXPECT_FALSE(downloader().isRunning(download));

    const std::string path = download->filePath();
    const int64_t partial = sizeOf(path);
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, int64_t(kSize));
    EXPECT_EQ(readFile(path), bytes.substr(0, size_t(partial)));
    // The full size is still known for the partial file.
    EXPECT_EQ(downloader().expectedSize(path), int64_t(kSize));

    serveWithRanges();
    server().clearRequests();
    downloader().start(download);
    ASSERT_TRUE(waitFor([&] { return reports.states.back() == DownloadState::Completed; }));
    EXPECT_EQ(readFile(path), bytes);
    // The resume asks from exactly what the trickle delivered.
    EXPECT_EQ(server().requestsTo("/files/talk.mp3").at(0).header("Range"), "bytes=" + std::to_string(partial) + "-");
}

// A reply that says its file is beyond the size cap fails before a byte is
// written: the partial file of an earlier try and its expected size stay,
// and a later honest reply completes it.
TEST_F(ResumableDownloaderTest, ARepliedSizeBeyondTheCapFailsBeforeWriting)
{
    // 10 << 30 is 10737418240 bytes.
    constexpr int64_t kTenGigabytes = int64_t(10) << 30;
    auto download = record();
    // Leaves 102400 bytes and an expected size of 307200, both checked for change below.
    leavePartialFile(download, 100 * 1024);
    const std::string path = download->filePath();

    struct Case {
        const char* what;
        CannedReply reply;
    };
    // A 206 built by hand: its body is 1000 bytes from offset 102400, but Content-Range claims a
    // 10737418240-byte total.
    CannedReply ranged = CannedReply::text(bytes.substr(100 * 1024, 1000), "audio/mpeg");
    ranged.status = 206;
    ranged.ownRanges = true;
    ranged.headers = {{"Content-Range", "bytes 102400-" + std::to_string(kTenGigabytes - 1) + "/" +
                                            std::to_string(kTenGigabytes)}};
    const Case cases[] = {
        {"a 200 whose Content-Length is 10 GB", CannedReply::text(bytes, "audio/mpeg").announcing(kTenGigabytes)},
        {"a 206 of a 10 GB file", ranged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server().reply("GET", "/files/talk.mp3", c.reply);
        Reports reports;
        downloader().start(download, reports.progressBlock(), reports.stateBlock());
        ASSERT_TRUE(waitUntilEnded(reports));
        // Both fail as TooLarge before any progress call.
        EXPECT_TRUE(reports.failedWith(platform::HttpError::Kind::TooLarge));
        EXPECT_TRUE(reports.progress.empty());
        EXPECT_EQ(readFile(path), bytes.substr(0, 100 * 1024));
        // The failed reply's size did not replace the recorded 307200.
        EXPECT_EQ(downloader().expectedSize(path), int64_t(kSize));
    }

    serveWithRanges();
    server().clearRequests();
    Reports resumed;
    downloader().start(download, resumed.progressBlock(), resumed.stateBlock());
    ASSERT_TRUE(waitUntilEnded(resumed));
    EXPECT_EQ(resumed.states.back(), DownloadState::Completed);
    EXPECT_EQ(readFile(path), bytes);
    // The honest resume still asks from 102400.
    EXPECT_EQ(server().requestsTo("/files/talk.mp3").at(0).header("Range"), "bytes=102400-");
}

// Without a length the cap is met while the body arrives: the download stops there.
TEST_F(ResumableDownloaderTest, ABodyWithoutALengthStopsAtTheCap)
{
    // The cap is 102400 bytes; the other two limits, 1 and 30, are loose.
    ResumableDownloader::setLimits({1, 30, 100 * 1024});
    CannedReply chunked = CannedReply::text(bytes, "audio/mpeg");
    // Chunked encoding sends no Content-Length, so the size is only known as bytes arrive.
    chunked.chunked = true;
    server().reply("GET", "/files/talk.mp3", chunked);
    auto download = record();
    Reports reports;
    downloader().start(download, reports.progressBlock(), reports.stateBlock());
    ASSERT_TRUE(waitUntilEnded(reports));
    EXPECT_TRUE(reports.failedWith(platform::HttpError::Kind::TooLarge));
    // At most the cap reaches disk, and the download does not count as complete.
    EXPECT_LE(sizeOf(download->filePath()), 100 * 1024);
    EXPECT_FALSE(downloader().isCompletion(download));
}

// The expected sizes are replaced whole: when they cannot be written (a full
// disk here) the old bookkeeping stays as it was and the download fails
// rather than completing a file that would never count as complete.
TEST_F(ResumableDownloaderTest, BookkeepingThatCannotBeWrittenFailsTheDownloadAndStaysWhole)
{
    platform::Json kept = platform::Json::object();
    // 1500 entries make the JSON longer than 32 KiB; the ASSERT_GT below checks it.
    for (int i = 0; i < 1500; ++i) {
        kept["/kept/file-" + std::to_string(i) + ".mp3"] = 1000 + i;
    }
    const std::string before = kept.dump();
    fs::create_directories(fs::path(ResumableDownloader::sizesFile()).parent_path());
    // Written before the download so its content can be compared byte for byte afterward.
    std::ofstream(ResumableDownloader::sizesFile(), std::ios::binary) << before;
    ASSERT_GT(before.size(), 32u * 1024);

    // The body shrinks to 10 KiB so the download itself fits under the 32 KiB limit; only
    // rewriting the sizes file goes past it.
    bytes = fileBytes(10 * 1024);
    serveWithRanges();
    auto download = record();
    Reports reports;
    {
        // The limit holds only inside these braces and lifts before the retry.
        testing_support::FileSizeLimit fullDisk(32 * 1024);
        downloader().start(download, reports.progressBlock(), reports.stateBlock());
        ASSERT_TRUE(waitUntilEnded(reports));
    }
    // The bookkeeping write failed, so the download fails as a File error rather than completing.
    EXPECT_TRUE(reports.failedWith(platform::HttpError::Kind::File));
    EXPECT_EQ(readFile(ResumableDownloader::sizesFile()), before);
    EXPECT_FALSE(downloader().isCompletion(download));
    // No entry beside the sizes file may start with its name followed by a dot.
    for (const auto& entry : fs::directory_iterator(fs::path(ResumableDownloader::sizesFile()).parent_path())) {
        EXPECT_EQ(entry.path().string().find(ResumableDownloader::sizesFile() + "."), std::string::npos)
            << "a temporary file was left: " << entry.path();
    }

    downloader().start(download);
    ASSERT_TRUE(waitUntilEnded(reports));
    EXPECT_EQ(reports.states.back(), DownloadState::Completed);
    EXPECT_TRUE(downloader().isCompletion(download));
    // 1000 + 1499 = 2499: the old entries survive the later successful rewrite.
    EXPECT_EQ(downloader().expectedSize("/kept/file-1499.mp3"), 2499);
}

}  // namespace
