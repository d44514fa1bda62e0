// One slot per serving thread for what every request of that thread reads and writes (a cache's
// lock and map): a lock that threads share moves its cache line from core to core at each request
// even when the lock is never contended. Threads take the slots in turn as they first ask; beyond
// kShards threads, slots are shared, which stays correct and only costs the moves again.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>

namespace kav::server {

// The slot of the calling thread, 0 .. kShards-1, the same for every ThreadShards.
inline constexpr size_t kShards = 16;
inline size_t shardOfThisThread() {
    static std::atomic<size_t> next{0};
    thread_local const size_t mine = next.fetch_add(1) % kShards;
    return mine;
}

template <class T>
class ThreadShards {
public:
    T& mine() { return slots_[shardOfThisThread()].value; }
    // Every slot, for work that concerns all of them.
    template <class Work>
    void forEach(Work&& work) {
        for (Slot& slot : slots_) work(slot.value);
    }

private:
    struct alignas(64) Slot {
        T value;
    };
    std::array<Slot, kShards> slots_;
};

} // namespace kav::server
