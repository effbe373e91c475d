/*
 * Runs jobs on lazily grown thread pools, on serial lanes and on the GTK main loop. Each pool has
 * one locked queue that its threads drain, and a lane is simply a pool of one thread, which is
 * what keeps its jobs in order. Main-loop and delayed jobs travel through GLib as heap-allocated
 * copies that are freed after use. Shutdown lets each pool empty its queue before joining its
 * threads.
 */
#include "framework/executors.hpp"

#include <glib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kova::framework {
namespace {

// Up to `threads` threads draining one queue. A thread starts only when a job finds every
// running thread busy: a pool that never sees more than two jobs at once keeps two threads, not
// its whole size, each with its stack and its own malloc arena.
class Pool {
public:
    explicit Pool(unsigned threads) : size_(threads) {}

    void post(Job job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            queue_.push_back(std::move(job));
            // Compares waiting threads with queued jobs, not with zero: if one idle thread has not
            // yet woken for a first job, a second job makes it 1 < 2 and starts another thread. At
            // full size the job just waits in the queue.
            if (idle_ < queue_.size() && threads_.size() < size_) threads_.emplace_back([this] { drain(); });
        }
        wake_.notify_one();
    }

    // Joins without holding the mutex, since the threads need it to take the remaining jobs.
    // Meanwhile stopping_ makes post() drop new jobs, so threads_ does not grow during the loop.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_)
            if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
        std::lock_guard lock(mutex_);
        threads_.clear();
        // Lets the pool be used again: the next post() starts fresh threads.
        stopping_ = false;
    }

private:
    void drain() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                --idle_;
                // An empty queue here means stopping, so jobs already queued are run before a
                // thread ends.
                if (queue_.empty()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // Run without the lock, so a job may itself post to this pool. It must not throw: an
            // exception leaving the thread ends the program.
            job();
        }
    }

    unsigned size_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    // stop() must join and clear these before the pool is destroyed, because destroying a joinable
    // std::thread ends the program.
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;  // threads waiting for a job
    bool stopping_ = false;
};

// hardware_concurrency() may answer 0 when the count is unknown; that gives 2 threads, while 8
// gives 8.
unsigned worker_count() { return std::max(2u, std::thread::hardware_concurrency()); }

Pool& task_pool() {
    static Pool pool(worker_count());
    return pool;
}

Pool& blocking_pool() {
    static Pool pool(32);
    return pool;
}

Pool& network_pool() {
    static Pool pool(16);
    return pool;
}

Pool& short_pool() {
    static Pool pool(8);
    return pool;
}

// Named lanes live for the rest of the run; the map only grows.
struct Lanes {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Pool>, std::less<>> named;
};

Lanes& lanes() {
    static Lanes value;
    return value;
}

// The reference stays valid after the lock is released, because each pool sits on the heap and no
// lane is ever removed.
Pool& serial_lane(const std::string& name) {
    auto& all = lanes();
    std::lock_guard lock(all.mutex);
    auto& pool = all.named[name];
    if (!pool) pool = std::make_unique<Pool>(1);
    return *pool;
}

gboolean run_job_once(gpointer data) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    (*job)();
    return G_SOURCE_REMOVE;
}

}  // namespace

void spawn_task(Job job) { task_pool().post(std::move(job)); }
void spawn_blocking(Job job) { blocking_pool().post(std::move(job)); }
void spawn_network(Job job) { network_pool().post(std::move(job)); }
void spawn_short(Job job) { short_pool().post(std::move(job)); }
void run_serial(Job job) { serial_lane({}).post(std::move(job)); }
void run_serial(const std::string& lane, Job job) { serial_lane(lane).post(std::move(job)); }

// The timer only hands the job to the lane, which may still have earlier jobs to finish. The delay
// must not be negative, as it is cast to unsigned milliseconds.
void run_serial_after(std::chrono::milliseconds delay, Job job) {
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
            run_serial(std::move(*static_cast<Job*>(data)));
            return G_SOURCE_REMOVE;
        },
        new Job(std::move(job)), [](gpointer data) { delete static_cast<Job*>(data); });
}

void on_main_loop(Job job) {
    // No destroy callback is passed because run_job_once frees the job itself.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_job_once, new Job(std::move(job)),
                               nullptr);
}

void shutdown_executors() {
    // Pointers are collected first so that no pool is stopped under the lanes' mutex: a job being
    // waited for may call run_serial, which needs it.
    std::vector<Pool*> serial;
    {
        auto& all = lanes();
        std::lock_guard lock(all.mutex);
        for (auto& [name, pool] : all.named) serial.push_back(pool.get());
    }
    for (Pool* pool : serial) pool->stop();
    short_pool().stop();
    task_pool().stop();
    blocking_pool().stop();
    network_pool().stop();
}

}  // namespace kova::framework
