#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace standin::server {

// The threads that answer whole requests while their connections wait aside
// (suspended), made as the requests come: a new one only when every worker
// made so far is busy, up to `limit`; the rest of the requests wait their turn.
//
// libmicrohttpd's own threads do not serve here: with its thread pool
// (MHD_OPTION_THREAD_POOL_SIZE) each thread polls a share of the
// connections and answers their requests itself, so a request that waits
// (for the lock the handlers answer under, or a password's hash) holds
// every connection of its thread; a thread per connection
// (MHD_USE_THREAD_PER_CONNECTION) lets every slow client hold one. One
// thread polls every connection instead and only a whole request reaches a
// worker.
class Workers {
public:
    explicit Workers(size_t limit) : limit_(limit) {}
    ~Workers() { stop(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void post(std::function<void()> job);
    // Ends every worker once the jobs posted are done.
    void stop();

private:
    void run();

    const size_t limit_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace standin::server
