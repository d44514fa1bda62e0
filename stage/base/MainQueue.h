// Work posted from any thread, run on the main thread at the start of the next frame.
// The HTTP worker and the host's native notifications reach the game through it.
#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace stage {

class MainQueue {
public:
    static MainQueue& instance();
    // Queues a task; safe from any thread.
    void post(std::function<void()> task);
    // Runs every task queued so far, in order; main thread only. Tasks posted meanwhile wait a frame.
    void drain();
    // Number of tasks waiting.
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

} // namespace stage
