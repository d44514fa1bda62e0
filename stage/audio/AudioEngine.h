// The audio engine: one background music channel and sound effects. An SDL_mixer backend plays
// sound; a recording backend keeps the calls (tests and the headless driver).
#pragma once
#include <memory>
#include <string>

namespace stage {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    virtual void preloadMusic(const std::string& asset) = 0;
    virtual void playMusic(const std::string& asset, bool loop) = 0;
    virtual void stopMusic(bool release) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0; // 0..1
    virtual float musicVolume() const = 0;
    // Returns an effect id (0 when it could not play).
    virtual unsigned playEffect(const std::string& asset, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0; // 0..1
    virtual float effectsVolume() const = 0;

    // The engine every caller uses (a silent recording one until the host installs another).
    static AudioEngine& shared();
    static void setShared(std::shared_ptr<AudioEngine> engine);
};

} // namespace stage
