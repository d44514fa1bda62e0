// An audio engine that plays nothing: it keeps the state a real one would have (music playing or
// paused, volumes, live effects) and a readable line for every call, for tests and the driver.
#pragma once
#include "stage/audio/AudioEngine.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace stage {

class RecordingAudio final : public AudioEngine {
public:
    enum class MusicState { Stopped, Playing, Paused };
    struct Effect {
        std::string asset;
        bool loop = false;
        bool paused = false;
    };

    void preloadMusic(const std::string& asset) override;
    void playMusic(const std::string& asset, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }
    unsigned playEffect(const std::string& asset, bool loop) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectsVolume_; }

    // Every call so far, one line each, e.g. "playMusic Sound/BackgroundMusic.ogg loop=1",
    // "playEffect hit.ogg loop=0 id=1", "setMusicVolume 0.5". Queries are not recorded.
    const std::vector<std::string>& calls() const { return calls_; }
    // The calls since the last take, and forgets them.
    std::vector<std::string> takeCalls();

    MusicState musicState() const { return musicState_; }
    // The track last given to playMusic ("" when none, or after stopMusic).
    const std::string& currentMusic() const { return currentMusic_; }
    // Whether the track last played loops.
    bool musicLoops() const { return musicLoops_; }
    // Tracks preloaded and not released.
    const std::set<std::string>& preloadedMusic() const { return preloaded_; }
    // Effects started and not stopped, by id.
    const std::map<unsigned, Effect>& effects() const { return effects_; }

private:
    void record(std::string line);

    std::vector<std::string> calls_;
    MusicState musicState_ = MusicState::Stopped;
    std::string currentMusic_;
    bool musicLoops_ = false;
    std::set<std::string> preloaded_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::map<unsigned, Effect> effects_;
    unsigned nextEffectId_ = 1;
};

} // namespace stage
