/*
 * Checks WorkerQueue: Push hands items to a worker thread, which calls the subclass's Process for
 * each one in push order. Each subclass's destructor calls Stop so that the thread ends before the
 * subclass's members are destroyed. The second test holds the worker inside its first Process call
 * behind a shared future. It shows that destruction waits for the item in progress and releases
 * the still-queued RefPtr items without processing them.
 */
#include "base/RefCounted.h"
#include "base/WorkerQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorn2 {
namespace {

using namespace std::chrono_literals;

class NameLog : public WorkerQueue<std::string> {
public:
    ~NameLog() override { Stop(); }

    void Process(const std::string& name) override
    {
        // CacheLock from the base class guards names_ in both Process and WaitFor.
        // condition_variable_any is used so that it works with whatever lockable CacheLock
        // returns.
        std::lock_guard guard(CacheLock());
        names_.push_back(name);
        changed_.notify_all();
    }

    std::vector<std::string> WaitFor(size_t count)
    {
        std::unique_lock guard(CacheLock());
        // The wait gives up after five seconds, so a lost item fails the comparison instead of
        // hanging the test.
        changed_.wait_for(guard, 5s, [&] { return names_.size() >= count; });
        return names_;
    }

private:
    std::condition_variable_any changed_;
    std::vector<std::string> names_;
};

TEST(WorkerQueue, ProcessesPushesInOrderAcrossWakeUps)
{
    NameLog log;
    EXPECT_TRUE(log.Push("tree"));
    EXPECT_TRUE(log.Push("rock"));
    EXPECT_TRUE(log.Push("house"));
    EXPECT_EQ(log.WaitFor(3), (std::vector<std::string>{"tree", "rock", "house"}));

    // After draining, the thread sleeps and wakes again for the next push.
    log.Push("well");
    EXPECT_EQ(log.WaitFor(4).back(), "well");
}

class Item : public RefCounted {
public:
    Item(int id, std::atomic<int>& alive) : id_(id), alive_(alive) { ++alive_; }
    ~Item() override { --alive_; }
    int Id() const { return id_; }

private:
    int id_;
    std::atomic<int>& alive_;
};

// Blocks in its first item until the test lets it go.
class GatedQueue : public WorkerQueue<RefPtr<Item>> {
public:
    GatedQueue(std::shared_future<void> gate, std::vector<int>& processed) : gate_(gate), processed_(processed) {}
    ~GatedQueue() override { Stop(); }

    bool StopRequested() const { return Stopping(); }

    void Process(const RefPtr<Item>& item) override
    {
        // Tells the test that the first item is inside Process. A promise can be set only once, so
        // only one item is expected to get here.
        started_.set_value();
        gate_.wait();
        processed_.push_back(item->Id());
    }

    std::promise<void> started_;

private:
    std::shared_future<void> gate_;
    std::vector<int>& processed_;
};

TEST(WorkerQueue, DestroyedMidItemFinishesItAndDropsTheRest)
{
    std::atomic<int> alive{0};
    std::promise<void> release;
    std::vector<int> processed;
    auto* queue = new GatedQueue(release.get_future().share(), processed);
    std::future<void> started = queue->started_.get_future();
    for (int id = 1; id <= 3; ++id)
        queue->Push(RefPtr<Item>(new Item(id, alive)));
    started.wait();

    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        delete queue;
        destroyed = true;
    });
    // Let the item go only once the destructor has asked the thread to stop,
    // so the queued items cannot slip in before the stop.
    while (!queue->StopRequested())
        std::this_thread::sleep_for(1ms);
    // The extra pause gives a destructor that returned too early time to set destroyed before the
    // check.
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(destroyed) << "destruction must wait for the item in progress";
    release.set_value();
    destroyer.join();

    EXPECT_EQ(processed, std::vector<int>{1});
    // alive counts the live Items. It rose to 3, so 0 here means item 1 was released after Process
    // and items 2 and 3 were dropped unprocessed.
    EXPECT_EQ(alive, 0) << "queued items are released unprocessed";
}

} // namespace
} // namespace vorn2
