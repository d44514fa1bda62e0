// The process-wide audio engine: a recording (silent) one until the host installs a real one.
#include "stage/audio/AudioEngine.h"

#include "stage/audio/RecordingAudio.h"

namespace stage {
namespace {

struct SharedAudio {
    std::shared_ptr<AudioEngine> installed;
    std::shared_ptr<AudioEngine> fallback = std::make_shared<RecordingAudio>();
};

// Never destroyed: whatever is torn down at exit (the game, its sound cache) may still stop the
// music through it.
SharedAudio& sharedAudio() {
    static auto* audio = new SharedAudio();
    return *audio;
}

} // namespace

AudioEngine& AudioEngine::shared() {
    SharedAudio& a = sharedAudio();
    return a.installed ? *a.installed : *a.fallback;
}

void AudioEngine::setShared(std::shared_ptr<AudioEngine> engine) { sharedAudio().installed = std::move(engine); }

} // namespace stage
