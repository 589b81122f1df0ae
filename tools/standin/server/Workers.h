#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace standin::server {

// Threads that take jobs in the order posted, made as the jobs come: a new
// one only when every thread made so far is busy, up to `limit`; the rest of
// the jobs wait their turn, holding no thread. A job may reserve bytes of a
// memory bound while it runs (`memory`, 0 for none): it starts only once the
// jobs running leave room for it (one that needs more than the whole bound
// runs alone), and the jobs after it wait behind it, so turns stay in order.
// The service has three: the workers that answer whole requests while their
// connections wait aside (suspended), and the turns of the work that must
// not run more than a few at once: a password's hash, and the decoding of
// pictures (bounded by the memory the decodes hold too).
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
    explicit Workers(size_t limit, uint64_t memory = 0) : limit_(limit), memory_(memory) {}
    ~Workers() { stop(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Runs `job` on a thread, holding `bytes` of the memory bound while it
    // runs; when the job is dropped at stop() before it began, `dropped` runs
    // instead (on the thread that stops).
    void post(std::function<void()> job, std::function<void()> dropped = {}, uint64_t bytes = 0);
    // Ends every thread once the jobs that run are done; the jobs still
    // waiting run first, or with `dropWaiting` are dropped.
    void stop(bool dropWaiting = false);
    // The jobs posted that no thread took yet.
    size_t waiting() const;
    // The bytes of the memory bound the jobs running hold.
    uint64_t reserved() const;

private:
    struct Job {
        std::function<void()> run;
        std::function<void()> dropped;
        uint64_t bytes = 0;
    };
    void run();
    // Whether the first job waiting may start now (under mutex_).
    bool firstFits() const;

    const size_t limit_;
    const uint64_t memory_;
    mutable std::mutex mutex_;
    std::condition_variable available_;
    std::deque<Job> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    uint64_t reserved_ = 0;
    bool stopping_ = false;
};

}  // namespace standin::server
