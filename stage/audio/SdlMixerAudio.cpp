// SDL_mixer backend of the audio engine. Main thread only; no mixer callbacks are used, so no
// state is touched from the audio thread. The mixer library is opened with the device.
#include "stage/audio/SdlMixerAudio.h"

#include "stage/audio/MixerLibrary.h"
#include "stage/audio/Volume.h"
#include "stage/base/Log.h"
#include "stage/services/FileUtils.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace stage {

namespace {
constexpr int kEffectChannels = 16;

// Converts the engine's 0..1 fraction to the mixer's integer scale, rounding to nearest.
// MIX_MAX_VOLUME is 128, so 0.5 gives 64 and 0.3 (38.4) gives 38; values out of range are clamped
// first.
int mixerVolume(float volume) { return static_cast<int>(std::lround(clampVolume(volume) * MIX_MAX_VOLUME)); }
} // namespace

struct SdlMixerAudio::Impl {
    enum class MusicState { Stopped, Playing, Paused };

    bool startedSdlAudio = false;
    bool tried = false; // the device was asked for (open or not)
    // Set once the device has opened; it guards the playback calls, so a silent engine just
    // updates the fields below.
    bool open = false;
    const MixerLibrary* mix = nullptr;   // set while open
    std::vector<std::string> laterMusic; // asked to be preloaded before the device was tried
    std::map<std::string, Mix_Music*> music;
    std::map<std::string, Mix_Chunk*> chunks;
    std::string currentMusic;
    MusicState musicState = MusicState::Stopped;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    std::map<unsigned, int> effectChannel; // live effect id -> channel
    // Reverse of effectChannel, indexed by channel; 0 means no owner, which works because ids
    // start at 1.
    std::vector<unsigned> channelOwner = std::vector<unsigned>(kEffectChannels, 0);
    unsigned nextEffectId = 1;

    // Returns the cached track or loads and caches it. The cache owns the track until stopMusic
    // releases it or the engine is destroyed. A failure is logged but not cached, so the next
    // request tries again.
    Mix_Music* loadMusic(const std::string& asset) {
        if (!open) return nullptr;
        auto it = music.find(asset);
        if (it != music.end()) return it->second;
        std::string path = FileUtils::instance().fullPath(asset);
        Mix_Music* loaded = path.empty() ? nullptr : mix->Mix_LoadMUS(path.c_str());
        if (!loaded) {
            logError("audio: cannot load music " + asset + ": " + (path.empty() ? "bad name" : SDL_GetError()));
            return nullptr;
        }
        music.emplace(asset, loaded);
        return loaded;
    }

    // Unlike loadMusic this does not check `open`; playEffect does so before calling, as `mix` may
    // still be null otherwise.
    Mix_Chunk* loadChunk(const std::string& asset) {
        auto it = chunks.find(asset);
        if (it != chunks.end()) return it->second;
        std::string path = FileUtils::instance().fullPath(asset);
        // The final 1 makes the mixer close the file stream itself, whether or not loading
        // succeeds.
        Mix_Chunk* loaded = path.empty() ? nullptr : mix->Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (!loaded) {
            logError("audio: cannot load effect " + asset + ": " + (path.empty() ? "bad name" : SDL_GetError()));
            return nullptr;
        }
        chunks.emplace(asset, loaded);
        return loaded;
    }
};

SdlMixerAudio::SdlMixerAudio(Opening opening) : impl_(std::make_unique<Impl>()) {
    if (opening == Opening::Now) openDevice();
}

void SdlMixerAudio::openDevice() {
    if (impl_->tried) return;
    // Set before anything can fail, so a missing library or device is looked for once and not
    // again on each sound played.
    impl_->tried = true;
    std::vector<std::string> preload = std::move(impl_->laterMusic);
    std::string why;
    const MixerLibrary* mix = mixerLibrary(&why);
    if (!mix) {
        logDebug("audio: no mixer, staying silent: " + why);
        return;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logDebug(std::string("audio: no audio system, staying silent: ") + SDL_GetError());
            return;
        }
        // Remembered so that the destructor shuts the audio subsystem down only if this engine
        // started it, not when the host did.
        impl_->startedSdlAudio = true;
    }
    mix->Mix_Init(MIX_INIT_OGG);
    // Stored before the device is opened, so Mix_Quit still balances Mix_Init in the destructor
    // when opening fails.
    impl_->mix = mix;
    if (mix->Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logDebug(std::string("audio: no audio device, staying silent: ") + SDL_GetError());
        return;
    }
    impl_->open = true;
    // Channels come before the volume call: Mix_Volume(-1) reaches just the channels that exist,
    // and newly allocated ones start at full volume. Volumes set while the device was closed take
    // effect here.
    mix->Mix_AllocateChannels(kEffectChannels);
    mix->Mix_VolumeMusic(mixerVolume(impl_->musicVolume));
    mix->Mix_Volume(-1, mixerVolume(impl_->effectsVolume));
    // Needs `open` to be true already, because loadMusic returns null without it.
    for (const std::string& asset : preload) impl_->loadMusic(asset);
}

SdlMixerAudio::~SdlMixerAudio() {
    const MixerLibrary* mix = impl_->mix;
    // Playback stops before the sounds are freed, and they are freed while the device is still
    // open. The library and the subsystem are shut down last, in reverse order of their start.
    if (impl_->open) {
        mix->Mix_HaltChannel(-1);
        mix->Mix_HaltMusic();
        for (auto& [name, chunk] : impl_->chunks) mix->Mix_FreeChunk(chunk);
        for (auto& [name, track] : impl_->music) mix->Mix_FreeMusic(track);
        mix->Mix_CloseAudio();
    }
    if (mix) mix->Mix_Quit();
    if (impl_->startedSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudio::deviceOpen() const { return impl_->open; }

void SdlMixerAudio::preloadMusic(const std::string& asset) {
    if (!impl_->tried) {
        impl_->laterMusic.push_back(asset);
        return;
    }
    impl_->loadMusic(asset);
}

void SdlMixerAudio::playMusic(const std::string& asset, bool loop) {
    openDevice();
    // The state is recorded even when silent or when loading fails below; isMusicPlaying asks the
    // mixer as well when the device is open.
    impl_->currentMusic = asset;
    impl_->musicState = Impl::MusicState::Playing;
    if (!impl_->open) return;
    impl_->mix->Mix_HaltMusic();
    if (Mix_Music* track = impl_->loadMusic(asset)) {
        // For music -1 repeats without end and 1 plays the track once.
        if (impl_->mix->Mix_PlayMusic(track, loop ? -1 : 1) != 0) {
            logError("audio: cannot play music " + asset + ": " + SDL_GetError());
        }
    }
}

void SdlMixerAudio::stopMusic(bool release) {
    if (impl_->open) {
        impl_->mix->Mix_HaltMusic();
        if (release) {
            // Just the current track is freed; others played or preloaded earlier stay cached. The
            // lookup needs currentMusic, so the name is cleared afterwards.
            auto it = impl_->music.find(impl_->currentMusic);
            if (it != impl_->music.end()) {
                impl_->mix->Mix_FreeMusic(it->second);
                impl_->music.erase(it);
            }
        }
    }
    impl_->currentMusic.clear();
    impl_->musicState = Impl::MusicState::Stopped;
}

void SdlMixerAudio::pauseMusic() {
    // Acts only on a Playing to Paused change, so repeated calls, or calls with no music, never
    // reach the mixer.
    if (impl_->musicState != Impl::MusicState::Playing) return;
    impl_->musicState = Impl::MusicState::Paused;
    if (impl_->open) impl_->mix->Mix_PauseMusic();
}

void SdlMixerAudio::resumeMusic() {
    if (impl_->musicState != Impl::MusicState::Paused) return;
    impl_->musicState = Impl::MusicState::Playing;
    if (impl_->open) impl_->mix->Mix_ResumeMusic();
}

// With no device the recorded state alone answers, so a track played without looping counts as
// playing until it is paused or stopped.
bool SdlMixerAudio::isMusicPlaying() const {
    if (impl_->musicState != Impl::MusicState::Playing) return false;
    // A track that could not load, or that played once to its end, is not playing.
    return !impl_->open || (impl_->mix->Mix_PlayingMusic() && !impl_->mix->Mix_PausedMusic());
}

void SdlMixerAudio::setMusicVolume(float volume) {
    // Kept even when no device is open, so that openDevice can apply it later.
    impl_->musicVolume = clampVolume(volume);
    if (impl_->open) impl_->mix->Mix_VolumeMusic(mixerVolume(volume));
}

float SdlMixerAudio::musicVolume() const { return impl_->musicVolume; }

unsigned SdlMixerAudio::playEffect(const std::string& asset, bool loop) {
    openDevice();
    if (!impl_->open) return impl_->nextEffectId++; // silent, but the caller still gets an id to stop
    Mix_Chunk* chunk = impl_->loadChunk(asset);
    if (!chunk) return 0;
    // The first -1 picks any free channel, the last sets no time limit. For effects the loop count
    // is the number of extra repeats, so 0 plays once, unlike the 1 used for music. The result is
    // -1 when all channels are busy.
    int channel = impl_->mix->Mix_PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    if (channel < 0 || channel >= kEffectChannels) {
        // A channel beyond the owner table could not be tracked or stopped by id, so its sound is
        // halted at once.
        if (channel >= 0) impl_->mix->Mix_HaltChannel(channel);
        return 0;
    }
    // The channel's previous effect has ended (or was cut off); its id no longer means anything.
    if (unsigned previous = impl_->channelOwner[channel]) impl_->effectChannel.erase(previous);
    // Both tables are updated together: if effect 3 ended on channel 2 and effect 7 now gets that
    // channel, id 3 has just been erased, channelOwner[2] becomes 7 and effectChannel[7] becomes
    // 2.
    unsigned id = impl_->nextEffectId++;
    impl_->channelOwner[channel] = id;
    impl_->effectChannel[id] = channel;
    return id;
}

// Ids that are unknown, 0, already stopped or replaced on their channel are ignored. An effect
// that merely ran to its end keeps its entry until its channel is reused, so stopping it is
// harmless.
void SdlMixerAudio::stopEffect(unsigned id) {
    auto it = impl_->effectChannel.find(id);
    if (it == impl_->effectChannel.end()) return;
    int channel = it->second;
    impl_->effectChannel.erase(it);
    if (impl_->open && impl_->channelOwner[channel] == id) {
        impl_->mix->Mix_HaltChannel(channel);
        impl_->channelOwner[channel] = 0;
    }
}

void SdlMixerAudio::pauseAllEffects() {
    if (impl_->open) impl_->mix->Mix_Pause(-1);
}

void SdlMixerAudio::resumeAllEffects() {
    if (impl_->open) impl_->mix->Mix_Resume(-1);
}

void SdlMixerAudio::stopAllEffects() {
    if (impl_->open) impl_->mix->Mix_HaltChannel(-1);
    // Both tables are emptied together, so ids handed out earlier no longer match a channel; the
    // id counter is not reset.
    impl_->effectChannel.clear();
    std::fill(impl_->channelOwner.begin(), impl_->channelOwner.end(), 0u);
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    impl_->effectsVolume = clampVolume(volume);
    if (impl_->open) impl_->mix->Mix_Volume(-1, mixerVolume(volume));
}

float SdlMixerAudio::effectsVolume() const { return impl_->effectsVolume; }

} // namespace stage
