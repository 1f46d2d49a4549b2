// The engine's helper threads for work that splits into independent jobs (the first screen's images,
// the bands of a PNG being written).
#include "engine/core/threads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

namespace {

constexpr int kMaxThreads = 8;

/// Started by the first call that needs them and kept, waiting, for the next (starting seven threads
/// cost the caller 50 us each on a loaded machine, a fifth of a photo's encoding). Never destroyed: a
/// picture can still be written while the program exits (the save queue's last job), and the waiting
/// threads end with the process.
class Helpers {
public:
    static Helpers& instance() {
        static Helpers* helpers = new Helpers;
        return *helpers;
    }
    void run(size_t count, int threads, const std::function<void(size_t)>& work) {
        std::lock_guard<std::mutex> one_at_a_time(running_);
        std::unique_lock<std::mutex> lock(mutex_);
        const size_t takers = std::min(count, size_t(std::clamp(threads, 1, kMaxThreads)));
        while (threads_.size() + 1 < takers) threads_.emplace_back([this] { serve(); });
        work_ = &work;
        count_ = count;
        next_ = 0;
        unfinished_ = count;
        seats_ = takers - 1;
        wake_.notify_all();
        take(lock);
        done_.wait(lock, [this] { return unfinished_ == 0; });
        work_ = nullptr;
    }

private:
    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return work_ && next_ < count_ && seats_ > 0; });
            --seats_;
            take(lock);
        }
    }
    /// Runs jobs until none is left to take; `lock` is held on entry and exit, not while working.
    void take(std::unique_lock<std::mutex>& lock) {
        while (work_ && next_ < count_) {
            const size_t i = next_++;
            const std::function<void(size_t)>& work = *work_;
            lock.unlock();
            work(i);
            lock.lock();
            if (--unfinished_ == 0) done_.notify_all();
        }
    }
    std::mutex running_;  ///< one call at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(size_t)>* work_ = nullptr;
    size_t count_ = 0, next_ = 0, unfinished_ = 0, seats_ = 0;
};

}  // namespace

void parallel_for(size_t count, int threads, const std::function<void(size_t)>& work) {
    if (!kEngineThreads || threads <= 1 || count <= 1) {
        for (size_t i = 0; i < count; ++i) work(i);
        return;
    }
    Helpers::instance().run(count, threads, work);
}

}  // namespace eng
