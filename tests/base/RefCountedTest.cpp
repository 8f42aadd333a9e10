/*
 * Checks that RefPtr holds one count of a RefCounted object and destroys it exactly once. That
 * holds through copies, moves, self-assignment, a reference taken during destruction, and copies
 * shared across threads. CounterRef is checked the same way on a bare atomic counter, which it
 * raises on attach and lowers on release.
 */
#include "base/RefCounted.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vorn2 {
namespace {

class Tracked : public RefCounted {
public:
    // Increments the caller's counter when destroyed, so tests can see how many times destruction
    // ran. The counter must outlive the object.
    explicit Tracked(int& destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++destroyed_; }

private:
    int& destroyed_;
};

// Takes and drops a reference to itself while being destroyed, as an object
// does when its destructor hands itself to a helper.
class SelfReferencing : public RefCounted {
public:
    explicit SelfReferencing(int& destroyed) : destroyed_(destroyed) {}
    ~SelfReferencing() override
    {
        // Raises the count and drops it again inside the destructor. The test expects this not to
        // start a second destruction.
        RefPtr<SelfReferencing> self(this);
        ++destroyed_;
    }

private:
    int& destroyed_;
};

TEST(RefPtr, OwnsOneReferenceAndDestroysOnce)
{
    int destroyed = 0;
    RefPtr<Tracked> first(new Tracked(destroyed));
    EXPECT_EQ(first->RefCount(), 1);
    {
        RefPtr<Tracked> copy = first;
        RefPtr<Tracked> moved = std::move(copy);
        EXPECT_FALSE(copy);
        // The moved-from copy is empty, so only first and moved hold counts.
        EXPECT_EQ(first->RefCount(), 2);
    }
    EXPECT_EQ(first->RefCount(), 1);
    first.Reset();
    EXPECT_FALSE(first);
    EXPECT_EQ(destroyed, 1);
    // Resetting an empty pointer does nothing.
    first.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, ClearReturnsTheCountLeft)
{
    int destroyed = 0;
    RefPtr<Tracked> empty;
    // Clear releases the reference and returns the count left afterwards. An empty pointer gives
    // 0.
    EXPECT_EQ(empty.Clear(), 0);

    RefPtr<Tracked> a(new Tracked(destroyed));
    RefPtr<Tracked> b = a;
    EXPECT_EQ(a.Clear(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(b.Clear(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, AssigningTheHeldObjectKeepsItAlive)
{
    int destroyed = 0;
    int otherDestroyed = 0; // outlives the holder, whose destructor counts here
    RefPtr<Tracked> holder(new Tracked(destroyed));
    // Assigning the held object, by raw pointer or by self-assignment, must not let the count
    // reach zero in between.
    holder.Assign(holder.Get());
    const RefPtr<Tracked>& same = holder;
    holder = same;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(holder->RefCount(), 1);

    // Assigning a new raw pointer drops the only count of the old object.
    holder = new Tracked(otherDestroyed);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(otherDestroyed, 0);
}

TEST(RefCounted, ReferenceTakenDuringDestructionDoesNotDestroyAgain)
{
    int destroyed = 0;
    RefPtr<SelfReferencing> holder(new SelfReferencing(destroyed));
    holder.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounted, SharedAcrossThreadsIsDestroyedOnceByTheLastHolder)
{
    int destroyed = 0;
    RefPtr<Tracked> shared(new Tracked(destroyed));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread captures its own copy, so the object cannot die while the threads copy and
        // reset it 2000 times.
        threads.emplace_back([copy = shared]() mutable {
            for (int i = 0; i < 2000; ++i) {
                RefPtr<Tracked> local = copy;
                local.Reset();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(destroyed, 0);
    // After the joins, the threads' copies have all been destroyed and only shared remains.
    EXPECT_EQ(shared->RefCount(), 1);
    shared.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(CounterRef, HoldsExactlyOneCountOfTheCounterItPointsTo)
{
    std::atomic<int32_t> pause{0};
    std::atomic<int32_t> lock{0};
    {
        CounterRef ref;
        // Attaching raises the counter. Attaching the same counter again changes nothing, and
        // attaching another releases the first.
        ref.Attach(&pause);
        EXPECT_EQ(pause, 1);
        ref.Attach(&pause);
        EXPECT_EQ(pause, 1);
        ref.Attach(&lock);
        EXPECT_EQ(pause, 0);
        EXPECT_EQ(lock, 1);

        // A move hands the count over without changing it. Release on the empty source then does
        // nothing.
        CounterRef moved = std::move(ref);
        EXPECT_FALSE(ref.IsAttached());
        EXPECT_EQ(lock, 1);
        ref.Release();
        EXPECT_EQ(lock, 1);

        CounterRef second(&lock);
        EXPECT_EQ(lock, 2);
        second.Release();
        // A second Release lowers the counter only once.
        second.Release();
        EXPECT_EQ(lock, 1);
    }
    // Leaving the block destroys both refs, releasing their counts.
    EXPECT_EQ(lock, 0);
    EXPECT_EQ(pause, 0);
}

} // namespace
} // namespace vorn2
