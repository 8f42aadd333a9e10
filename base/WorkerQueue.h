#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vorn2 {

// Set wakes exactly one Wait; a Set with nobody waiting is kept until the next.
class AutoResetEvent {
public:
    void Set();
    void Wait();

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool signalled_ = false;
};

enum class WorkerPriority { BelowNormal, Normal };

// The thread of a background loader. It sleeps until woken, then drains the
// work of its owner one step at a time until nothing is left or it is stopped.
class WorkerThread {
public:
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

protected:
    explicit WorkerThread(WorkerPriority priority);
    virtual ~WorkerThread();

    void Wake() { event_.Set(); }

    // Sets the stop flag and waits for the thread to end; the step it is in
    // finishes, nothing after it starts. Every derived destructor calls this
    // before it destroys what its steps use.
    void Stop();
    bool Stopping() const { return stop_.load(std::memory_order_acquire); }

    // Runs one unit of work; false when there was nothing to do.
    virtual bool RunNext() = 0;

private:
    void Run(WorkerPriority priority);

    AutoResetEvent event_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Base of every background loader: a thread fed by a queue of requests. The
// queue lock guards only the queue and is held for one push or one pop; the
// cache lock guards the derived class's data. Never hold both.
template <typename Item>
class WorkerQueue : public WorkerThread {
public:
    ~WorkerQueue() override
    {
        Stop();
        ClearQueue();
    }

    // Queues a copy of the item for the thread. Only once the derived object
    // is complete: the thread processes nothing before the first push.
    bool Push(const Item& item)
    {
        {
            std::lock_guard guard(queueLock_);
            queue_.push_back(item);
        }
        Wake();
        return true;
    }

    // Handles one request. Runs on the queue's thread for queued items, and
    // on the caller's thread when a cache loads synchronously.
    virtual void Process(const Item& item) = 0;

protected:
    explicit WorkerQueue(WorkerPriority priority = WorkerPriority::BelowNormal) : WorkerThread(priority) {}

    std::mutex& CacheLock() { return cacheLock_; }

    // Drops every queued request unprocessed.
    void ClearQueue()
    {
        std::deque<Item> dropped;
        std::lock_guard guard(queueLock_);
        dropped.swap(queue_);
    }

private:
    bool RunNext() override
    {
        Item item;
        {
            std::lock_guard guard(queueLock_);
            if (queue_.empty())
                return false;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        Process(item);
        return true;
    }

    std::mutex queueLock_;
    std::deque<Item> queue_;
    std::mutex cacheLock_;
};

} // namespace vorn2
