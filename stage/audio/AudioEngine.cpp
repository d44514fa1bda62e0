// The process-wide audio engine: a recording (silent) one until the host installs a real one.
#include "stage/audio/AudioEngine.h"

#include "stage/audio/RecordingAudio.h"

namespace stage {
namespace {

struct SharedAudio {
    std::shared_ptr<AudioEngine> installed;
    std::shared_ptr<AudioEngine> fallback = std::make_shared<RecordingAudio>();
};

// Never destroyed: an application torn down while the process exits (the phone library's is held
// by a static) still stops its music through it after function statics are gone.
SharedAudio& sharedAudio() {
    static SharedAudio* audio = new SharedAudio;
    return *audio;
}

} // namespace

AudioEngine& AudioEngine::shared() {
    SharedAudio& a = sharedAudio();
    return a.installed ? *a.installed : *a.fallback;
}

void AudioEngine::setShared(std::shared_ptr<AudioEngine> engine) { sharedAudio().installed = std::move(engine); }

} // namespace stage
