/*
 * Runs the loader threads: AutoResetEvent keeps a flag under a mutex, so a Set made before Wait is
 * not lost, and Wait lowers it again. The thread starts in the constructor, sleeps on the event,
 * then calls RunNext until it reports no work or the stop flag is up. Stop raises that flag, wakes
 * the thread and joins it.
 */
#include "base/WorkerQueue.h"

#include <sys/resource.h>
#include <unistd.h>

namespace vorn2 {

void AutoResetEvent::Set()
{
    {
        std::lock_guard guard(lock_);
        signalled_ = true;
    }
    wake_.notify_one();
}

void AutoResetEvent::Wait()
{
    std::unique_lock guard(lock_);
    wake_.wait(guard, [this] { return signalled_; });
    signalled_ = false;
}

WorkerThread::WorkerThread(WorkerPriority priority)
    : thread_([this, priority] { Run(priority); })
{
}

WorkerThread::~WorkerThread()
{
    Stop();
}

void WorkerThread::Stop()
{
    if (!thread_.joinable())
        return;
    stop_.store(true, std::memory_order_release);
    event_.Set();
    thread_.join();
}

void WorkerThread::Run(WorkerPriority priority)
{
    // Loaders yield to the frame loop; on Linux each thread has its own nice value.
    if (priority == WorkerPriority::BelowNormal)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 2);
    for (;;) {
        event_.Wait();
        while (!Stopping()) {
            if (!RunNext())
                break;
        }
        // Stopping is checked again after the drain so that the wake from Stop ends the thread
        // instead of sending it back to sleep.
        if (Stopping())
            return;
    }
}

} // namespace vorn2
