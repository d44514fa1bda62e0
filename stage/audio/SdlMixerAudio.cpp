// SDL_mixer backend of the audio engine. Main thread only; no mixer callbacks are used, so no
// state is touched from the audio thread.
#include "stage/audio/SdlMixerAudio.h"

#include "stage/audio/Volume.h"
#include "stage/base/Log.h"
#include "stage/services/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace stage {

namespace {
constexpr int kEffectChannels = 16;

int mixerVolume(float volume) { return static_cast<int>(std::lround(clampVolume(volume) * MIX_MAX_VOLUME)); }
} // namespace

struct SdlMixerAudio::Impl {
    enum class MusicState { Stopped, Playing, Paused };

    bool startedSdlAudio = false;
    bool open = false;
    std::map<std::string, Mix_Music*> music;
    std::map<std::string, Mix_Chunk*> chunks;
    std::string currentMusic;
    MusicState musicState = MusicState::Stopped;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    std::map<unsigned, int> effectChannel;           // live effect id -> channel
    std::vector<unsigned> channelOwner = std::vector<unsigned>(kEffectChannels, 0);
    unsigned nextEffectId = 1;

    Mix_Music* loadMusic(const std::string& asset) {
        if (!open) return nullptr;
        auto it = music.find(asset);
        if (it != music.end()) return it->second;
        std::string path = FileUtils::instance().fullPath(asset);
        Mix_Music* loaded = path.empty() ? nullptr : Mix_LoadMUS(path.c_str());
        if (!loaded) {
            logError("audio: cannot load music " + asset + ": " + (path.empty() ? "bad name" : Mix_GetError()));
            return nullptr;
        }
        music.emplace(asset, loaded);
        return loaded;
    }

    Mix_Chunk* loadChunk(const std::string& asset) {
        auto it = chunks.find(asset);
        if (it != chunks.end()) return it->second;
        std::string path = FileUtils::instance().fullPath(asset);
        Mix_Chunk* loaded = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
        if (!loaded) {
            logError("audio: cannot load effect " + asset + ": " + (path.empty() ? "bad name" : Mix_GetError()));
            return nullptr;
        }
        chunks.emplace(asset, loaded);
        return loaded;
    }
};

SdlMixerAudio::SdlMixerAudio() : impl_(std::make_unique<Impl>()) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logDebug(std::string("audio: no audio system, staying silent: ") + SDL_GetError());
            return;
        }
        impl_->startedSdlAudio = true;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logDebug(std::string("audio: no audio device, staying silent: ") + Mix_GetError());
        return;
    }
    impl_->open = true;
    Mix_AllocateChannels(kEffectChannels);
    Mix_VolumeMusic(mixerVolume(impl_->musicVolume));
    Mix_Volume(-1, mixerVolume(impl_->effectsVolume));
}

SdlMixerAudio::~SdlMixerAudio() {
    if (impl_->open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [name, chunk] : impl_->chunks) Mix_FreeChunk(chunk);
        for (auto& [name, track] : impl_->music) Mix_FreeMusic(track);
        Mix_CloseAudio();
    }
    Mix_Quit();
    if (impl_->startedSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudio::deviceOpen() const { return impl_->open; }

void SdlMixerAudio::preloadMusic(const std::string& asset) { impl_->loadMusic(asset); }

void SdlMixerAudio::playMusic(const std::string& asset, bool loop) {
    impl_->currentMusic = asset;
    impl_->musicState = Impl::MusicState::Playing;
    if (!impl_->open) return;
    Mix_HaltMusic();
    if (Mix_Music* track = impl_->loadMusic(asset)) {
        if (Mix_PlayMusic(track, loop ? -1 : 1) != 0) logError("audio: cannot play music " + asset + ": " + Mix_GetError());
    }
}

void SdlMixerAudio::stopMusic(bool release) {
    if (impl_->open) {
        Mix_HaltMusic();
        if (release) {
            auto it = impl_->music.find(impl_->currentMusic);
            if (it != impl_->music.end()) {
                Mix_FreeMusic(it->second);
                impl_->music.erase(it);
            }
        }
    }
    impl_->currentMusic.clear();
    impl_->musicState = Impl::MusicState::Stopped;
}

void SdlMixerAudio::pauseMusic() {
    if (impl_->musicState != Impl::MusicState::Playing) return;
    impl_->musicState = Impl::MusicState::Paused;
    if (impl_->open) Mix_PauseMusic();
}

void SdlMixerAudio::resumeMusic() {
    if (impl_->musicState != Impl::MusicState::Paused) return;
    impl_->musicState = Impl::MusicState::Playing;
    if (impl_->open) Mix_ResumeMusic();
}

bool SdlMixerAudio::isMusicPlaying() const {
    if (impl_->musicState != Impl::MusicState::Playing) return false;
    // A track that could not load, or that played once to its end, is not playing.
    return !impl_->open || (Mix_PlayingMusic() && !Mix_PausedMusic());
}

void SdlMixerAudio::setMusicVolume(float volume) {
    impl_->musicVolume = clampVolume(volume);
    if (impl_->open) Mix_VolumeMusic(mixerVolume(volume));
}

float SdlMixerAudio::musicVolume() const { return impl_->musicVolume; }

unsigned SdlMixerAudio::playEffect(const std::string& asset, bool loop) {
    if (!impl_->open) return impl_->nextEffectId++;  // silent, but the caller still gets an id to stop
    Mix_Chunk* chunk = impl_->loadChunk(asset);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kEffectChannels) {
        if (channel >= 0) Mix_HaltChannel(channel);
        return 0;
    }
    // The channel's previous effect has ended (or was cut off); its id no longer means anything.
    if (unsigned previous = impl_->channelOwner[channel]) impl_->effectChannel.erase(previous);
    unsigned id = impl_->nextEffectId++;
    impl_->channelOwner[channel] = id;
    impl_->effectChannel[id] = channel;
    return id;
}

void SdlMixerAudio::stopEffect(unsigned id) {
    auto it = impl_->effectChannel.find(id);
    if (it == impl_->effectChannel.end()) return;
    int channel = it->second;
    impl_->effectChannel.erase(it);
    if (impl_->open && impl_->channelOwner[channel] == id) {
        Mix_HaltChannel(channel);
        impl_->channelOwner[channel] = 0;
    }
}

void SdlMixerAudio::pauseAllEffects() {
    if (impl_->open) Mix_Pause(-1);
}

void SdlMixerAudio::resumeAllEffects() {
    if (impl_->open) Mix_Resume(-1);
}

void SdlMixerAudio::stopAllEffects() {
    if (impl_->open) Mix_HaltChannel(-1);
    impl_->effectChannel.clear();
    std::fill(impl_->channelOwner.begin(), impl_->channelOwner.end(), 0u);
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    impl_->effectsVolume = clampVolume(volume);
    if (impl_->open) Mix_Volume(-1, mixerVolume(volume));
}

float SdlMixerAudio::effectsVolume() const { return impl_->effectsVolume; }

} // namespace stage
