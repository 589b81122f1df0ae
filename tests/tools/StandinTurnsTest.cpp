// The turns of the stand-in's work that runs a few at once: they go round
// their shares (a member's pictures, a path's preparations), no share holds
// them all, a large job is not passed over for ever, small jobs start in a
// room of their own past large ones that wait, and a job that throws
// is answered as failed while the next one runs. And the service answers a
// request whose work threw with its failure, and goes on.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "tests/tools/StandinPost.h"
#include "tools/standin/StandinService.h"
#include "tools/standin/server/Workers.h"

using platform::Json;
using standin::StandinService;
using standin::server::Workers;

namespace {

constexpr auto kLongestTurnWait = std::chrono::seconds(120);

// Jobs that note when they start and run until the test lets them go.
class HeldJobs {
public:
    // A job of `share` named `name`, holding `bytes`, held until let go.
    Workers::Job job(const std::string& share, const std::string& name, uint64_t bytes = 0,
                     const std::string& account = {})
    {
        Workers::Job job;
        job.share = share;
        job.account = account;
        job.bytes = bytes;
        job.run = [this, name] {
            std::unique_lock lock(mutex_);
            started_.push_back(name);
            changed_.notify_all();
            changed_.wait_for(lock, kLongestTurnWait, [&] { return letGo_ || goes_.count(name) > 0; });
        };
        return job;
    }
    // Whether the jobs named have started, awaited.
    bool started(const std::vector<std::string>& names)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kLongestTurnWait, [&] {
            for (const auto& name : names) {
                if (std::find(started_.begin(), started_.end(), name) == started_.end()) {
                    return false;
                }
            }
            return true;
        });
    }
    // Whether `count` jobs have started, awaited.
    bool startedAtLeast(size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kLongestTurnWait, [&] { return started_.size() >= count; });
    }
    std::vector<std::string> startedNow()
    {
        std::lock_guard lock(mutex_);
        return started_;
    }
    bool hasStarted(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        return std::find(started_.begin(), started_.end(), name) != started_.end();
    }
    void letGo(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        goes_.insert(name);
        changed_.notify_all();
    }
    void letAllGo()
    {
        std::lock_guard lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> started_;
    std::set<std::string> goes_;
    bool letGo_ = false;
};

// One thread: its first job held, then three of one share and one each of
// two others posted. Once let go, the turns go round the shares in the
// order they came to wait, each share's jobs in the order posted.
TEST(StandinTurnsTest, TurnsGoRoundTheSharesThatWait)
{
    HeldJobs held;
    Workers turns(1, 0, true);
    turns.post(held.job("first", "first"));
    ASSERT_TRUE(held.started({"first"}));
    for (const auto& [share, name] : std::vector<std::pair<std::string, std::string>>{
             {"a", "a1"}, {"a", "a2"}, {"a", "a3"}, {"b", "b1"}, {"c", "c1"}}) {
        turns.post(held.job(share, name));
    }
    EXPECT_EQ(turns.waiting(), 5u);
    held.letAllGo();
    turns.stop();
    EXPECT_EQ(held.startedNow(), (std::vector<std::string>{"first", "a1", "b1", "c1", "a2", "a3"}));

    // Without shares, the order posted.
    HeldJobs inOrder;
    Workers queue(1);
    queue.post(inOrder.job("first", "first"));
    ASSERT_TRUE(inOrder.started({"first"}));
    for (const auto& [share, name] :
         std::vector<std::pair<std::string, std::string>>{{"a", "a1"}, {"a", "a2"}, {"b", "b1"}}) {
        queue.post(inOrder.job(share, name));
    }
    inOrder.letAllGo();
    queue.stop();
    EXPECT_EQ(inOrder.startedNow(), (std::vector<std::string>{"first", "a1", "a2", "b1"}));
}

// Three threads: one share's five jobs, held, take two of them and no more;
// another share's job takes the third at once and ends while they are held.
TEST(StandinTurnsTest, NoShareTakesEveryThread)
{
    HeldJobs held;
    Workers turns(3, 0, true);
    for (int i = 1; i <= 5; ++i) {
        turns.post(held.job("crowd", "crowd" + std::to_string(i)));
    }
    ASSERT_TRUE(held.started({"crowd1", "crowd2"}));
    EXPECT_EQ(turns.waiting(), 3u) << "the crowd took a third thread";
    turns.post(held.job("other", "other"));
    ASSERT_TRUE(held.started({"other"})) << "the other share's job waited behind the crowd";
    held.letGo("other");
    EXPECT_EQ(turns.waiting(), 3u);
    held.letAllGo();
    turns.stop();
    EXPECT_EQ(held.startedNow().size(), 6u);
}

// One share's jobs, each of one account or another (a path's: each a phone
// number's). Three threads: one account's crowd takes the share's two; a
// job of another account of the share, posted behind it, starts as soon as
// one of them ends, before the crowd's next.
TEST(StandinTurnsTest, OneAccountsCrowdHoldsNoOtherAccountOfItsShare)
{
    HeldJobs held;
    Workers turns(3, 0, true);
    for (int i = 1; i <= 5; ++i) {
        turns.post(held.job("login", "crowd" + std::to_string(i), 0, "13900000001"));
    }
    ASSERT_TRUE(held.started({"crowd1", "crowd2"}));
    turns.post(held.job("login", "other", 0, "13900000002"));
    EXPECT_EQ(turns.waiting(), 4u);
    held.letGo("crowd1");
    ASSERT_TRUE(held.startedAtLeast(3));
    EXPECT_EQ(held.startedNow().at(2), "other") << "the crowd's next job went before the other account's";
    held.letAllGo();
    turns.stop();
    EXPECT_EQ(held.startedNow().size(), 6u);
}

// A memory bound of 100: a share's jobs beside one of its own hold at most
// half of it; another share's job takes the room left. A job that waits for
// room is passed by another share's smaller one that fits, which starts at
// once; the larger starts once the room is there.
TEST(StandinTurnsTest, AShareHoldsHalfTheMemoryBesideItsOwnJobAndAJobThatFitsPassesOneThatWaitsForRoom)
{
    HeldJobs held;
    Workers turns(3, 100, true);
    turns.post(held.job("a", "a1", 40));
    turns.post(held.job("a", "a2", 40));  // 80 would pass half the bound
    ASSERT_TRUE(held.started({"a1"}));
    turns.post(held.job("b", "b1", 50));
    ASSERT_TRUE(held.started({"b1"}));
    EXPECT_EQ(turns.reserved(), 90u);
    turns.post(held.job("c", "c1", 30));  // waits for room
    turns.post(held.job("d", "d1", 5));   // fits beside the jobs running
    ASSERT_TRUE(held.started({"d1"})) << "d1 waited behind c1, which waits for room";
    EXPECT_FALSE(held.hasStarted("c1"));
    EXPECT_EQ(turns.reserved(), 95u);
    held.letGo("b1");
    ASSERT_TRUE(held.started({"c1"}));
    EXPECT_EQ(turns.reserved(), 75u);
    held.letAllGo();
    turns.stop();
    EXPECT_EQ(held.startedNow(), (std::vector<std::string>{"a1", "b1", "d1", "c1", "a2"}))
        << "a2 passed its share's half of the bound";
    EXPECT_EQ(turns.reserved(), 0u);
}

// A memory bound of 100 and three threads, each taken by a small job of 30
// of a share of its own; a job of 60 waits for room. Each time a small job
// ends, another share's small job waiting starts in its place, passing the
// large one, so the large would never find room; the small ones pass it
// Workers::kMostPassedOver times, then the next waits behind it: the large
// one starts once two small ones running have ended, before that next.
TEST(StandinTurnsTest, ALargeJobWaitingForRoomIsPassedOverAFewTimesAtMost)
{
    HeldJobs held;
    Workers turns(3, 100, true);
    auto small = [](size_t i) { return "small" + std::to_string(i); };
    for (size_t i = 0; i < 3; ++i) {
        turns.post(held.job(small(i), small(i), 30));
    }
    ASSERT_TRUE(held.started({small(0), small(1), small(2)}));
    turns.post(held.job("large", "large", 60));
    size_t next = 3;
    for (; next < 3 + Workers::kMostPassedOver; ++next) {
        // No thread free and no room: it starts when the oldest running ends.
        turns.post(held.job(small(next), small(next), 30));
        held.letGo(small(next - 3));
        ASSERT_TRUE(held.started({small(next)}));
        ASSERT_FALSE(held.hasStarted("large"));
    }
    turns.post(held.job(small(next), small(next), 30));
    held.letGo(small(next - 3));
    // The ending job's room given back and nothing started in its place
    // (one lock for both), or the small one started past the large.
    ASSERT_TRUE(standinEventually([&] { return turns.reserved() == 60 || held.hasStarted(small(next)); }));
    ASSERT_FALSE(held.hasStarted(small(next))) << "passed the large job " << next - 2 << " times";
    held.letGo(small(next - 2));
    ASSERT_TRUE(held.started({"large"}));
    EXPECT_FALSE(held.hasStarted(small(next)));
    EXPECT_EQ(turns.reserved(), 90u);
    held.letAllGo();
    turns.stop();
    const auto started = held.startedNow();
    EXPECT_LT(std::find(started.begin(), started.end(), "large"),
              std::find(started.begin(), started.end(), small(next)));
    EXPECT_EQ(turns.reserved(), 0u);
}

// A memory bound of 100 with a small room of 25 (the rest 75) and three
// threads. A large job of 70 runs in the rest, and three other shares'
// large jobs wait for room there. Small jobs of 5, each of a share of its
// own, start past them one after another, twice Workers::kMostPassedOver
// and one of them: each in the small room, which takes nothing the large
// ones wait for, so none counts as passing them and the last starts as the
// first did. (When each counted, the ninth waited behind all the large
// ones.) The large ones still get their turn: the next starts as the one
// running ends, in the order they came.
TEST(StandinTurnsTest, SmallJobsStartInARoomOfTheirOwnWhoeverPassedTheLargeOnesBefore)
{
    HeldJobs held;
    Workers turns(3, 100, true, 25);
    turns.post(held.job("large0", "large0", 70));
    ASSERT_TRUE(held.started({"large0"}));
    for (const char* large : {"large1", "large2", "large3"}) {
        turns.post(held.job(large, large, 70));
    }
    for (size_t i = 0; i <= 2 * Workers::kMostPassedOver; ++i) {
        const std::string small = "small" + std::to_string(i);
        turns.post(held.job(small, small, 5));
        ASSERT_TRUE(held.started({small})) << "after " << i << " small jobs passed the large ones";
        EXPECT_EQ(turns.reservedInSmallRoom(), 5u);
        EXPECT_EQ(turns.waiting(), 3u);
        held.letGo(small);
        ASSERT_TRUE(standinEventually([&] { return turns.reservedInSmallRoom() == 0; }));
    }
    EXPECT_EQ(turns.reserved(), 70u);
    for (const char* large : {"large0", "large1", "large2"}) {
        const size_t started = held.startedNow().size();
        held.letGo(large);
        ASSERT_TRUE(held.startedAtLeast(started + 1));
    }
    const auto started = held.startedNow();
    EXPECT_EQ(std::vector<std::string>(started.end() - 3, started.end()),
              (std::vector<std::string>{"large1", "large2", "large3"}));
    held.letAllGo();
    turns.stop();
    EXPECT_EQ(turns.reserved(), 0u);
}

// A small room of 10 in a bound of 100 (the rest 90) and three threads:
// the jobs in the rest take two of them at most, though a third of 20
// would fit there, and a small job of another share takes the third at
// once. A small job that finds its room taken starts in the rest as any
// other job.
TEST(StandinTurnsTest, TheRestLeavesAThreadToTheSmallRoom)
{
    HeldJobs held;
    Workers turns(3, 100, true, 10);
    for (const char* medium : {"medium1", "medium2", "medium3"}) {
        turns.post(held.job(medium, medium, 20));
    }
    ASSERT_TRUE(held.started({"medium1", "medium2"}));
    turns.post(held.job("small1", "small1", 8));
    ASSERT_TRUE(held.started({"small1"})) << "the small job waited behind the rest's jobs";
    EXPECT_FALSE(held.hasStarted("medium3"));
    EXPECT_EQ(turns.reservedInSmallRoom(), 8u);
    held.letGo("medium1");
    ASSERT_TRUE(held.started({"medium3"}));
    turns.post(held.job("small2", "small2", 8));  // its room taken: one of the rest's two threads
    held.letGo("medium2");
    ASSERT_TRUE(held.started({"small2"}));
    EXPECT_EQ(turns.reservedInSmallRoom(), 8u);
    EXPECT_EQ(turns.reserved(), 36u);
    held.letAllGo();
    turns.stop();
    EXPECT_EQ(turns.reserved(), 0u);
    EXPECT_EQ(turns.reservedInSmallRoom(), 0u);
}

// A job that needs more than the rest of the bound (95 of 100, with a
// small room of 40) waits for the whole bound: the small jobs in their room
// pass it, each counted, Workers::kMostPassedOver of them; then the next
// small job waits behind it, and it starts once the small ones running
// have ended, before that next one.
TEST(StandinTurnsTest, AJobPastTheRestIsPassedOverByTheSmallRoomAFewTimesAtMost)
{
    HeldJobs held;
    Workers turns(3, 100, true, 40);
    auto small = [](size_t i) { return "small" + std::to_string(i); };
    for (size_t i = 0; i < 3; ++i) {
        turns.post(held.job(small(i), small(i), 12));
    }
    ASSERT_TRUE(held.started({small(0), small(1), small(2)}));
    turns.post(held.job("past", "past", 95));
    size_t next = 3;
    for (; next < 3 + Workers::kMostPassedOver; ++next) {
        turns.post(held.job(small(next), small(next), 12));
        held.letGo(small(next - 3));
        ASSERT_TRUE(held.started({small(next)}));
        ASSERT_FALSE(held.hasStarted("past"));
    }
    turns.post(held.job(small(next), small(next), 12));
    held.letGo(small(next - 3));
    ASSERT_TRUE(standinEventually([&] { return turns.reserved() == 24 || held.hasStarted(small(next)); }));
    ASSERT_FALSE(held.hasStarted(small(next))) << "passed the job past the rest " << next - 2 << " times";
    held.letGo(small(next - 2));
    held.letGo(small(next - 1));
    ASSERT_TRUE(held.started({"past"}));
    EXPECT_FALSE(held.hasStarted(small(next)));
    EXPECT_EQ(turns.reserved(), 95u);
    held.letAllGo();
    turns.stop();
    const auto started = held.startedNow();
    EXPECT_LT(std::find(started.begin(), started.end(), "past"),
              std::find(started.begin(), started.end(), small(next)));
    EXPECT_EQ(turns.reserved(), 0u);
}

// One thread held; jobs of two accounts of a share and of two other shares
// wait. Withdrawn: an account's first job, another account's only one, a
// share's only one: none of them runs; the rest start in their turns as though those had never come. A job that runs,
// one withdrawn already, or a ticket named with another account is not withdrawn.
TEST(StandinTurnsTest, AJobWithdrawnWhileItWaitsNeverRunsAndTheRestKeepTheirTurns)
{
    HeldJobs held;
    Workers turns(1, 0, true);
    const uint64_t first = turns.post(held.job("first", "first"));
    ASSERT_TRUE(held.started({"first"}));
    std::map<std::string, uint64_t> tickets;
    struct Posted {
        const char* share;
        const char* account;
        const char* name;
    };
    for (const Posted& posted : {Posted{"a", "x", "a1"}, Posted{"a", "x", "a2"}, Posted{"a", "y", "a3"},
                                 Posted{"a", "x", "a4"}, Posted{"b", "", "b1"}, Posted{"c", "", "c1"}}) {
        tickets[posted.name] = turns.post(held.job(posted.share, posted.name, 0, posted.account));
    }
    EXPECT_FALSE(turns.withdraw("first", "", first)) << "a job that runs";
    EXPECT_FALSE(turns.withdraw("a", "y", tickets["a1"])) << "named with another account";
    EXPECT_TRUE(turns.withdraw("a", "x", tickets["a1"]));
    EXPECT_TRUE(turns.withdraw("a", "y", tickets["a3"]));
    EXPECT_TRUE(turns.withdraw("b", "", tickets["b1"]));
    EXPECT_FALSE(turns.withdraw("b", "", tickets["b1"])) << "withdrawn already";
    EXPECT_EQ(turns.waiting(), 3u);
    held.letAllGo();
    turns.stop();
    EXPECT_EQ(held.startedNow(), (std::vector<std::string>{"first", "a2", "c1", "a4"}));

    // Without shares, whatever share a job named: the order posted, less the one withdrawn.
    HeldJobs inOrder;
    Workers queue(1);
    queue.post(inOrder.job("first", "first"));
    ASSERT_TRUE(inOrder.started({"first"}));
    const uint64_t q1 = queue.post(inOrder.job("a", "q1", 0, "x"));
    queue.post(inOrder.job("b", "q2"));
    EXPECT_TRUE(queue.withdraw("a", "x", q1));
    inOrder.letAllGo();
    queue.stop();
    EXPECT_EQ(inOrder.startedNow(), (std::vector<std::string>{"first", "q2"}));
}

// A job that throws: its failure runs with what it threw, and the thread
// takes the next job; a job dropped at stop() runs its `dropped`.
TEST(StandinTurnsTest, AJobThatThrowsIsAnsweredAsFailedAndTheNextRuns)
{
    std::mutex mutex;
    std::vector<std::string> seen;
    auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        seen.push_back(what);
    };
    Workers workers(1);
    Workers::Job throwing;
    throwing.run = [] { throw std::runtime_error("the lookup failed"); };
    throwing.failed = [&](const char* why) { note(std::string("failed: ") + why); };
    workers.post(std::move(throwing));
    workers.post([] { throw 7; });  // no failure of its own: noted in the log
    workers.post([&] { note("next"); });
    workers.stop();
    EXPECT_EQ(seen, (std::vector<std::string>{"failed: the lookup failed", "next"}));

    // A job that holds the whole memory bound throws, and its failure
    // throws too: the bound is given back whole, and the next job of the
    // whole bound runs.
    Workers bounded(1, 100, true);
    Workers::Job holding;
    holding.bytes = 100;
    holding.run = [] { throw std::runtime_error("the decoder failed"); };
    holding.failed = [](const char*) { throw std::runtime_error("the answer failed"); };
    bounded.post(std::move(holding));
    std::promise<uint64_t> reservedBeside;
    Workers::Job next;
    next.bytes = 100;
    next.share = "another";
    next.run = [&] { reservedBeside.set_value(bounded.reserved()); };
    bounded.post(std::move(next));
    auto reserved = reservedBeside.get_future();
    ASSERT_EQ(reserved.wait_for(kLongestTurnWait), std::future_status::ready) << "the next job never found room";
    EXPECT_EQ(reserved.get(), 100u);
    bounded.stop();
    EXPECT_EQ(bounded.reserved(), 0u);
}

// A service whose member lookup throws for one token: an upload with it is
// answered with the service's failure at its gate (the lookup runs on a
// worker before the upload's files are read), and the next requests are
// answered as usual.
TEST(StandinFailedWorkTest, AnUploadWhoseMemberLookupThrowsIsAnsweredWithAFailureAndTheServiceGoesOn)
{
    StandinService service(LUNAVY_SOURCE_DIR "/resources/demo");
    service.setMemberLookup([](const std::string& token) -> std::string {
        if (token == "breaks") {
            throw std::runtime_error("the members cannot be read");
        }
        return token == "t-1" ? "1001" : "";
    });
    service.setMemberUploadHandler("upload", [](const standin::ServiceRequest& request, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", std::to_string(request.files.size())}, {"data", nullptr}};
    });
    ASSERT_TRUE(service.start());
    const std::string picture = platform::Image::solid(platform::Color::rgb(40, 90, 160), {8, 8}, 1)->pngData();
    auto upload = [&](const std::string& token) {
        httplib::MultipartFormDataItems items;
        for (const auto& [name, value] : signedStandinFields({})) {
            items.push_back({name, value, "", ""});
        }
        items.push_back({"imgs", picture, "a.png", "image/png"});
        httplib::Client client("127.0.0.1", service.port());
        waitGenerously(client);
        return client.Post("/a2a/upload", {{"token", token}}, items);
    };
    for (int i = 0; i < 2; ++i) {
        const auto failed = upload("breaks");
        ASSERT_TRUE(answered(failed, "the upload whose lookup throws"));
        EXPECT_EQ(failed->status, 500);
    }
    const auto taken = upload("t-1");
    ASSERT_TRUE(answered(taken, "the upload after them"));
    EXPECT_EQ(Json::parse(taken->body, nullptr, false).value("message", ""), "1") << taken->body;
    service.stop();
}

}  // namespace
