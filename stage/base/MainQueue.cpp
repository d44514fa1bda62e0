#include "stage/base/MainQueue.h"

namespace stage {

MainQueue& MainQueue::instance() {
    // Never destroyed: worker threads (the picture decoders, the HTTP worker) may still post while
    // the process exits, after static objects are gone.
    static auto* queue = new MainQueue();
    return *queue;
}

void MainQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

void MainQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch) task();
}

size_t MainQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

} // namespace stage
