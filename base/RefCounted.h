#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace vorn2 {

// Root of every object that several holders share. A new object has the count
// 0: whoever stores it first adds the first reference. The object destroys
// itself when the last reference goes, on the thread that dropped it.
class RefCounted {
public:
    RefCounted() = default;
    // A copy is a new object with no holders of its own.
    RefCounted(const RefCounted&) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    virtual ~RefCounted() = default;

    void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }

    // Returns the new count. Once destruction has begun, a reference taken and
    // dropped by the destructor (or by a member it destroys) only counts down.
    virtual int32_t Release();

    int32_t RefCount() const { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> count_{0};
    std::atomic<bool> destroying_{false};
};

inline int32_t RefCounted::Release()
{
    int32_t count = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0 && !destroying_.exchange(true, std::memory_order_acq_rel))
        delete this;
    return count;
}

// Holds one reference to a shared object, or nothing.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) { Assign(object); }
    RefPtr(const RefPtr& other) { Assign(other.object_); }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U>
    RefPtr(const RefPtr<U>& other) { Assign(other.Get()); }
    ~RefPtr() { Reset(); }

    RefPtr& operator=(const RefPtr& other)
    {
        Assign(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object)
    {
        Assign(object);
        return *this;
    }

    // The new object gains its reference before the old one loses its own, so
    // assigning the object already held keeps it alive.
    void Assign(T* object)
    {
        if (object)
            object->AddRef();
        T* old = std::exchange(object_, object);
        if (old)
            old->Release();
    }

    void Reset() { Clear(); }

    // As Reset, returning the count that the release left (0 when empty).
    int32_t Clear()
    {
        T* old = std::exchange(object_, nullptr);
        return old ? old->Release() : 0;
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.object_ == b.object_; }

private:
    T* object_ = nullptr;
};

// Holds one count of a shared counter (such as a pause or lock counter) while
// it points to it; the count is given back on release or destruction.
class CounterRef {
public:
    CounterRef() = default;
    explicit CounterRef(std::atomic<int32_t>* counter) { Attach(counter); }
    CounterRef(const CounterRef&) = delete;
    CounterRef& operator=(const CounterRef&) = delete;
    CounterRef(CounterRef&& other) noexcept : counter_(std::exchange(other.counter_, nullptr)) {}
    CounterRef& operator=(CounterRef&& other) noexcept
    {
        if (this != &other) {
            Release();
            counter_ = std::exchange(other.counter_, nullptr);
        }
        return *this;
    }
    ~CounterRef() { Release(); }

    // Gives up the counter held so far and takes one count of the new one.
    void Attach(std::atomic<int32_t>* counter)
    {
        if (counter)
            counter->fetch_add(1, std::memory_order_acq_rel);
        Release();
        counter_ = counter;
    }

    void Release()
    {
        if (std::atomic<int32_t>* counter = std::exchange(counter_, nullptr))
            counter->fetch_sub(1, std::memory_order_acq_rel);
    }

    bool IsAttached() const { return counter_ != nullptr; }

private:
    std::atomic<int32_t>* counter_ = nullptr;
};

} // namespace vorn2
