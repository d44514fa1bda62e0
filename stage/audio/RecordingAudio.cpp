// The silent, recording audio engine.
#include "stage/audio/RecordingAudio.h"

#include "stage/audio/Volume.h"

#include <cstdio>

namespace stage {
namespace {

// The value is clamped before printing, so a line shows the volume that takes effect: 1.5 is
// recorded as "1", 0.25 as "0.25". With %g the text has at most six significant digits and fits
// the buffer easily.
std::string formatVolume(float volume) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(clampVolume(volume)));
    return text;
}

} // namespace

void RecordingAudio::record(std::string line) { calls_.push_back(std::move(line)); }

// Swapping with an empty vector hands the lines over without copying and leaves calls_ empty for
// the next take.
std::vector<std::string> RecordingAudio::takeCalls() {
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
}

void RecordingAudio::preloadMusic(const std::string& asset) {
    record("preloadMusic " + asset);
    preloaded_.insert(asset);
}

void RecordingAudio::playMusic(const std::string& asset, bool loop) {
    record("playMusic " + asset + (loop ? " loop=1" : " loop=0"));
    currentMusic_ = asset;
    musicLoops_ = loop;
    musicState_ = MusicState::Playing;
}

void RecordingAudio::stopMusic(bool release) {
    record(release ? "stopMusic release=1" : "stopMusic release=0");
    // Must run before currentMusic_ is cleared, since that name selects the track to forget.
    if (release) preloaded_.erase(currentMusic_);
    currentMusic_.clear();
    musicState_ = MusicState::Stopped;
}

void RecordingAudio::pauseMusic() {
    record("pauseMusic");
    // The call is recorded even when it changes nothing; pausing stopped music leaves it stopped,
    // so a later resume cannot start it.
    if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
}

void RecordingAudio::resumeMusic() {
    record("resumeMusic");
    if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
}

bool RecordingAudio::isMusicPlaying() const { return musicState_ == MusicState::Playing; }

void RecordingAudio::setMusicVolume(float volume) {
    record("setMusicVolume " + formatVolume(volume));
    musicVolume_ = clampVolume(volume);
}

unsigned RecordingAudio::playEffect(const std::string& asset, bool loop) {
    // Ids count up from 1, which leaves 0 free as the interface's "could not play" value.
    unsigned id = nextEffectId_++;
    record("playEffect " + asset + (loop ? " loop=1" : " loop=0") + " id=" + std::to_string(id));
    effects_[id] = Effect{asset, loop, false};
    return id;
}

void RecordingAudio::stopEffect(unsigned id) {
    record("stopEffect " + std::to_string(id));
    effects_.erase(id);
}

void RecordingAudio::pauseAllEffects() {
    record("pauseAllEffects");
    // Marks just the effects held now; one started afterwards begins unpaused.
    for (auto& [id, effect] : effects_) effect.paused = true;
}

void RecordingAudio::resumeAllEffects() {
    record("resumeAllEffects");
    for (auto& [id, effect] : effects_) effect.paused = false;
}

void RecordingAudio::stopAllEffects() {
    record("stopAllEffects");
    effects_.clear();
}

void RecordingAudio::setEffectsVolume(float volume) {
    record("setEffectsVolume " + formatVolume(volume));
    effectsVolume_ = clampVolume(volume);
}

} // namespace stage
