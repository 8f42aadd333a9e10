#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vorn2 {

// What a list's reader thread shares with the window: the lock over the
// texts it stores, how many jobs are still to do and a counter that grows
// with every stored text, which the window compares at each frame.
class FillProgress {
public:
    std::mutex& Lock() { return lock; }
    // Under Lock(): one more job queued.
    void AddPending() { ++pending; }
    // Under Lock(): a job done, having stored a text or not.
    void FinishOne(bool stored)
    {
        if (stored)
            Changed();
        if (--pending <= 0)
            idle.notify_all();
    }
    void Changed() { changes.fetch_add(1, std::memory_order_acq_rel); }
    uint32_t ChangeCount() const { return changes.load(std::memory_order_acquire); }
    // Blocks until every job queued so far is done.
    void WaitIdle()
    {
        std::unique_lock guard(lock);
        idle.wait(guard, [this] { return pending <= 0; });
    }

private:
    std::mutex lock;
    int pending = 0;
    std::condition_variable idle;
    std::atomic<uint32_t> changes{0};
};

} // namespace vorn2
