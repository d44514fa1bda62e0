// The audio engine that plays through SDL_mixer: music streamed from the asset folder, effects
// loaded once and cached. When no audio device can be opened it stays silent but keeps its state.
#pragma once
#include "stage/audio/AudioEngine.h"

#include <memory>
#include <string>

namespace stage {

class SdlMixerAudio final : public AudioEngine {
public:
    enum class Opening { Now, Later };
    // Opens the audio device now (SDL_AUDIODRIVER picks the driver; "dummy" works headless), or
    // Later: the device and the mixer library wait until openDevice() or the first sound played;
    // volumes and the music asked to be preloaded until then are applied when it opens.
    explicit SdlMixerAudio(Opening opening = Opening::Now);
    // Stops everything, frees loaded sounds and closes the device.
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    // Opens the device once; later calls do nothing (a device that failed to open stays silent).
    void openDevice();
    // Whether a device is open (false: silent, state only).
    bool deviceOpen() const;

    // Assets are names under the asset folder (FileUtils); music may be Ogg Vorbis or WAV.
    void preloadMusic(const std::string& asset) override;
    void playMusic(const std::string& asset, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override;
    // 0 when the device is open but the effect cannot be loaded or no channel is free.
    unsigned playEffect(const std::string& asset, bool loop) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace stage
