// The picture loader: two worker threads, started on first use, that read and decode files in
// the order asked; results come back through the main queue. Assets that are not plain files
// (the phone's packaged ones) are read on the main thread and only decoded on the workers.
#include "stage/render/PictureLoader.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "stage/base/MainQueue.h"
#include "stage/render/PictureDecoder.h"
#include "stage/render/Texture.h"
#include "stage/services/FileUtils.h"
#include "stage/services/ReadFile.h"

namespace stage {

struct PictureLoader::Shared {
    struct Job {
        unsigned long ticket;
        std::string path; // the file to read, or empty when `bytes` are given
        std::vector<uint8_t> bytes;
        size_t pixelBytes = 0; // of the decoded picture
    };
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    struct Done {
        unsigned long ticket;
        std::optional<Image> image;
        std::unique_ptr<UploadMemory> uploadMemory;
        std::shared_ptr<const OpaqueRuns> opaque;
    };
    std::vector<Done> done; // decoded, not yet handed over
    PictureLoader::UploadPreparer prepare = nullptr;
    int busy = 0;           // jobs being decoded
    bool busyLarge = false; // one of them is a large picture
    bool running = false;   // the worker thread exists
};

namespace {

// Decoding ahead is background work: on a machine with few cores the decoders would otherwise
// take their share of the processor from the main thread in the middle of its frames (on two
// cores, two decoders and the main thread get two thirds of a core each). At the lowest
// priority they run in the time the main thread leaves between frames.
void lowerPriority() {
#ifdef __linux__
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

// Decoding holds a picture's pixels about twice over (the decoder's own copy beside the result,
// then the result beside the memory made ready for its upload). For a large picture that is
// the process's peak of memory: it is decoded alone, never beside another.
constexpr size_t kLargePictureBytes = 4u << 20;

bool mayStart(const PictureLoader::Shared& shared) {
    if (shared.jobs.empty() || shared.busyLarge) return false;
    return shared.busy == 0 || shared.jobs.front().pixelBytes < kLargePictureBytes;
}

void work(std::shared_ptr<PictureLoader::Shared> shared) {
    lowerPriority();
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return mayStart(*shared); });
        PictureLoader::Shared::Job job = std::move(shared->jobs.front());
        shared->jobs.pop_front();
        ++shared->busy;
        const bool large = job.pixelBytes >= kLargePictureBytes;
        if (large) shared->busyLarge = true;
        lock.unlock();
        if (!job.path.empty()) {
            if (std::optional<std::string> bytes = readWholeFile(job.path))
                job.bytes.assign(bytes->begin(), bytes->end());
        }
        std::optional<Image> decoded;
        if (!job.bytes.empty()) decoded = decodePicture(job.bytes, nullptr);
        lock.lock();
        const PictureLoader::UploadPreparer prepare = shared->prepare;
        lock.unlock();
        std::unique_ptr<UploadMemory> ready;
        if (decoded && prepare) ready = prepare(*decoded);
        // Where the picture is opaque is found here too, off the main thread.
        std::shared_ptr<const OpaqueRuns> opaque;
        if (decoded) opaque = OpaqueRuns::find(*decoded);
        lock.lock();
        shared->done.push_back({job.ticket, std::move(decoded), std::move(ready), std::move(opaque)});
        MainQueue::instance().post([] { PictureLoader::instance().collect(); });
        --shared->busy;
        if (large) shared->busyLarge = false;
        shared->idle.notify_all();
        shared->wake.notify_all();
    }
}

} // namespace

PictureLoader& PictureLoader::instance() {
    static auto* loader = new PictureLoader();
    return *loader;
}

PictureLoader::PictureLoader() : shared_(std::make_shared<Shared>()) {}

void PictureLoader::load(Texture* texture) {
    if (!texture || !texture->fromAsset() || texture->isResident()) return;
    for (const Waiting& w : waiting_) {
        if (w.texture.get() == texture) return;
    }
    const FileUtils& files = FileUtils::instance();
    Shared::Job job{0,
                    files.fullPath(texture->name()),
                    {},
                    static_cast<size_t>(texture->width()) * static_cast<size_t>(texture->height()) * 4};
    if (job.path.empty()) return;
    if (files.hasAssetSource()) {
        std::optional<std::vector<uint8_t>> bytes = files.readAsset(texture->name());
        if (!bytes) return; // drawing decodes it on the spot and says what is wrong
        job.path.clear();
        job.bytes = std::move(*bytes);
    }
    job.ticket = nextTicket_++;
    waiting_.push_back({job.ticket, RefPtr<Texture>(texture)});
    Texture::preparePictureMemory();
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->jobs.push_back(std::move(job));
    if (!shared_->running) {
        shared_->running = true;
        // They live as long as the process and sleep while there is nothing to decode. Two, so
        // that one large picture does not hold up the small ones behind it.
        for (int i = 0; i < 2; ++i) std::thread(work, shared_).detach();
    }
    shared_->wake.notify_all();
}

void PictureLoader::cancel(const Texture* texture) {
    auto it =
        std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.texture.get() == texture; });
    if (it == waiting_.end()) return;
    const unsigned long ticket = it->ticket;
    waiting_.erase(it);
    std::lock_guard<std::mutex> lock(shared_->mutex);
    auto job = std::find_if(shared_->jobs.begin(), shared_->jobs.end(),
                            [&](const Shared::Job& j) { return j.ticket == ticket; });
    if (job != shared_->jobs.end()) shared_->jobs.erase(job);
}

void PictureLoader::setUploadPreparer(UploadPreparer preparer) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->prepare = preparer;
}

void PictureLoader::collect() {
    std::vector<Shared::Done> done;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        done.swap(shared_->done);
    }
    for (Shared::Done& d : done) {
        const unsigned long t = d.ticket;
        auto it = std::find_if(waiting_.begin(), waiting_.end(), [t](const Waiting& w) { return w.ticket == t; });
        if (it == waiting_.end()) continue;
        RefPtr<Texture> texture = std::move(it->texture);
        waiting_.erase(it);
        // A picture the file could not give is decoded (and its failure logged) when drawn.
        if (d.image) texture->adoptPixels(std::move(*d.image), std::move(d.uploadMemory), std::move(d.opaque));
    }
}

void PictureLoader::finish() {
    if (waiting_.empty()) return;
    {
        // What the worker has not started is decoded here instead.
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->jobs.clear();
        shared_->idle.wait(lock, [&] { return shared_->busy == 0; });
    }
    collect();
    std::vector<Waiting> waiting;
    waiting.swap(waiting_);
    for (Waiting& w : waiting) w.texture->image();
}

} // namespace stage
