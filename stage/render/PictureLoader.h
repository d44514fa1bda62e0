// Decoding pictures ahead of their first use: the files are read and decoded on a worker thread,
// and the pixels are handed to their textures on the main thread (through the main queue, at the
// start of a frame), so that a screen can ask for its pictures before it needs them without a
// frame that stalls. A picture that is drawn before its pixels arrive is decoded on the spot, as
// it would have been without the loader; the late pixels are then dropped.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "stage/base/Ref.h"

namespace stage {

class Texture;
class UploadMemory;
struct Image;

class PictureLoader {
public:
    static PictureLoader& instance();

    // Queues the decoding of `texture` (an asset picture without its pixels; anything else is
    // ignored). Main thread.
    void load(Texture* texture);
    // Makes every queued picture resident now: waits for those being decoded and decodes the
    // rest on the spot. Main thread.
    void finish();
    // Takes back the decoding of `texture` (a screen that asked for it went): a file not yet
    // started is not read, pixels on their way are dropped, and the loader lets go of it. Main thread.
    void cancel(const Texture* texture);
    // Pictures queued and not yet handed over.
    size_t pending() const { return waiting_.size(); }

    // Hands the pixels decoded so far to their textures (main thread; the worker asks for it
    // through the main queue).
    void collect();

    // What a renderer's back end does on the decoding thread with each picture just decoded:
    // makes ready the memory its upload will take, so that the main thread does not pay for
    // fresh memory when it makes the texture. Null: nothing. Main thread.
    using UploadPreparer = std::unique_ptr<UploadMemory> (*)(const Image& decoded);
    void setUploadPreparer(UploadPreparer preparer);

    struct Shared;

private:
    PictureLoader();

    std::shared_ptr<Shared> shared_;
    struct Waiting {
        unsigned long ticket;
        RefPtr<Texture> texture;
    };
    std::vector<Waiting> waiting_;
    unsigned long nextTicket_ = 1;
};

} // namespace stage
