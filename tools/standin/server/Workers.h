#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin::server {

// Threads that take jobs as they are posted, made as the jobs come: a new
// one only when every thread made so far is busy, up to `limit`; the rest of
// the jobs wait their turn, holding no thread. A job may reserve bytes of a
// memory bound while it runs (`memory`, 0 for none): it starts only once the
// jobs running leave room for it (one that needs more than the whole bound
// runs alone). Meanwhile another account's job that fits starts past it
// (an account's jobs start in the order posted), but at most
// kMostPassedOver of them: after that nothing starts past it until it fits,
// so a large job waits for room and for a few small ones at most, never for
// ever.
//
// Part of the bound (`smallRoom`, 0 for none) is a room kept for the small
// jobs, those that fit in it: a job starts there while the room has space
// for it, otherwise in the rest of the bound, where the large ones run; and
// the jobs in the rest take at most `limit` - 1 threads, so a small job
// finds a thread as well as room. A job in the small room takes nothing
// that a large one waits for: it does not count as passing one, and it
// starts even past one passed over kMostPassedOver times. So a small job
// waits behind no large one, however many passed them before, and a large
// one waits only for the rest: for the large jobs running there and, at
// most kMostPassedOver times, for jobs that start there past it (small ones
// that found their room full among them). A job past the rest (no picture
// the service takes in its usual shape: the rest holds the largest) starts
// once nothing else runs in the rest, in what the small jobs leave of the
// bound; it waits for the whole bound, so every job that starts past it
// counts, those in the small room too.
//
// Each job is someone's (its share: a member's, a path's; and within its
// share an account's, a phone number's). Turns with `shares` go round them:
// the next job to start is the first waiting of the share that, of those
// with the fewest jobs running, came to wait or started one longest ago;
// and within that share, of the account chosen so among its own. So a
// share that comes to wait goes before those whose jobs run, one share's
// jobs wait behind each other, never behind a crowd of another's, and one
// account's behind no crowd of another account of its share. And no share
// holds them all: its jobs running take at most `limit` - 1 threads, and,
// beside a job of its own, at most half the memory bound, so another
// share's job always finds a thread, and a small one room. Without
// `shares` every job is in one share and one account, with no bound of its
// own: jobs start in the order posted.
//
// A job that throws is taken as failed (its `failed` runs, with what it
// threw); the thread goes on with the next.
//
// The service has three: the workers that answer whole requests while their
// connections wait aside (suspended), and the turns of the work that must
// not run more than a few at once: a password's hash (a share for each
// path, so a login waits behind no crowd of registrations, and in it an
// account for each phone number, so a crowd of one number's logins holds no
// other's), and the decoding of pictures (a share for each member, bounded
// by the memory the decodes hold too).
//
// libmicrohttpd's own threads do not serve here: with its thread pool
// (MHD_OPTION_THREAD_POOL_SIZE) each thread polls a share of the
// connections and answers their requests itself, so a request that waits
// (for the lock the handlers answer under, or a turn) holds every
// connection of its thread; a thread per connection
// (MHD_USE_THREAD_PER_CONNECTION) lets every slow client hold one. One
// thread polls every connection instead and only a whole request reaches a
// worker.
class Workers {
public:
    struct Job {
        std::function<void()> run;
        // Runs instead when the job is dropped at stop() before it began (on
        // the thread that stops).
        std::function<void()> dropped;
        // Runs when `run` throws, with what it threw (on the job's thread).
        std::function<void(const char* why)> failed;
        // The bytes of the memory bound it holds while it runs.
        uint64_t bytes = 0;
        // Whose it is (turns with shares only): its share, and its account
        // within the share.
        std::string share;
        std::string account;
        // Its place among the jobs posted (set by post()), for withdraw().
        uint64_t ticket = 0;
    };

    // The most jobs that start past one that waits for room.
    static constexpr size_t kMostPassedOver = 8;

    explicit Workers(size_t limit, uint64_t memory = 0, bool shares = false, uint64_t smallRoom = 0)
        : limit_(limit), memory_(memory), shares_(shares), smallRoom_(std::min(smallRoom, memory))
    {
    }
    ~Workers() { stop(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Posts the job; its ticket.
    uint64_t post(Job job);
    uint64_t post(std::function<void()> run) { return post(Job{std::move(run)}); }
    // Takes back the job of `ticket` posted as `share`'s and `account`'s
    // while it still waits: it never runs (nor its `dropped`), and the jobs
    // that waited behind it may start. False when no job of that ticket
    // waits (it started, or was dropped).
    bool withdraw(const std::string& share, const std::string& account, uint64_t ticket);
    // Ends every thread once the jobs that run are done; the jobs still
    // waiting run first, or with `dropWaiting` are dropped.
    void stop(bool dropWaiting = false);
    // The jobs posted that no thread took yet.
    size_t waiting() const;
    // The bytes of the memory bound the jobs running hold.
    uint64_t reserved() const;
    // The bytes of the small room the jobs running there hold.
    uint64_t reservedInSmallRoom() const;

private:
    // An account's jobs waiting and running, the first waiting passed over
    // so often while it waited for room.
    struct Account {
        std::deque<Job> waiting;
        size_t running = 0;
        size_t passedOver = 0;
    };
    using Accounts = std::map<std::string, Account>;
    // A share's accounts with jobs waiting or running, and what its jobs
    // running hold.
    struct Share {
        Accounts accounts;
        std::deque<std::string> round;  // its accounts with jobs waiting, the next first
        size_t running = 0;
        uint64_t reserved = 0;
    };
    using Shares = std::map<std::string, Share>;
    // The job that starts next: the first waiting of an account of a share.
    struct Next {
        std::deque<std::string>::iterator inRound;  // the share's place in round_
        Shares::iterator share;
        std::deque<std::string>::iterator inShare;  // the account's place in its share's round
        Accounts::iterator account;
        bool found = false;
        bool inSmallRoom = false;  // it starts in the small room (else in the rest of the bound)
    };
    // Where a job may start now.
    enum class Room { Small, Rest, None };
    // What a job that waits for room and was passed over enough keeps from
    // the jobs after it: the rest of the bound, or the whole bound (a job
    // past the rest).
    enum class Kept { Nothing, Rest, Whole };
    // A job that waits for room, passed over by the job that starts unless
    // that one starts in the small room and it waits for the rest only.
    struct Passed {
        Account* account;
        Kept waitsFor;
    };
    // What a job running holds of its share's part (and its account's) and
    // of the memory bound: taken as it starts, under mutex_, and given back
    // however it ends, mutex_ taken again (and kept for the thread's next
    // turn, so no other job takes what it gave back before that turn).
    class Hold {
    public:
        Hold(Workers& workers, std::unique_lock<std::mutex>& lock, Shares::iterator share, Accounts::iterator account,
             uint64_t bytes, bool inSmallRoom);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Workers& workers_;
        std::unique_lock<std::mutex>& lock_;
        Shares::iterator share_;
        Accounts::iterator account_;
        uint64_t bytes_;
        bool inSmallRoom_;
    };

    void run();
    // The job that starts next (under mutex_), not found when none may
    // start now: each share in its turn, and each account of the share in
    // its turn there, those that hold their part passed over, until one
    // whose job fits the memory bound, and that no job passed over
    // kMostPassedOver times, waiting for that room, keeps from starting
    // (past such a job only a small one in the small room starts, and past
    // one that needs more than the rest none). The accounts whose first job
    // waits for room go in `passed`.
    Next next(std::vector<Passed>& passed);
    // Whether the share may start `job` beside its own (under mutex_).
    bool withinItsPart(const Share& share, const Job& job) const;
    // Where a job of `bytes` may start beside the jobs running (under mutex_).
    Room roomFor(uint64_t bytes) const;
    // What a job of `bytes` waits for when it finds no room.
    Kept waitsFor(uint64_t bytes) const;
    static void fail(Job& job, const char* why);

    const size_t limit_;
    const uint64_t memory_;
    const bool shares_;
    const uint64_t smallRoom_;
    mutable std::mutex mutex_;
    std::condition_variable available_;
    Shares byShare_;                 // the shares with jobs waiting or running
    std::deque<std::string> round_;  // the shares with jobs waiting, the next first
    std::vector<std::thread> threads_;
    size_t waiting_ = 0;
    uint64_t tickets_ = 0;  // the last ticket given
    size_t idle_ = 0;
    uint64_t reserved_ = 0;
    uint64_t inSmallRoom_ = 0;  // what the jobs running in the small room hold of reserved_
    size_t runningInRest_ = 0;  // the jobs running outside the small room
    bool stopping_ = false;
};

}  // namespace standin::server
