// The sound front on the engine's audio engine.
#include "shell/sound/SoundCache.h"

#include <utility>

#include "stage/audio/AudioEngine.h"

// Routes music and effects to the audio engine through one instance. A purge deletes it and sets
// g_purged; sharedSoundCache then hands out an instance with m_live false, whose calls return
// early, until reopenAfterPurge clears the flag.
SoundCache* SoundCache::_shardSoundCache = nullptr;

namespace {
bool g_purged = false;

stage::AudioEngine& audio() { return stage::AudioEngine::shared(); }
} // namespace

SoundCache* SoundCache::sharedSoundCache() {
    if (g_purged) {
        static SoundCache inert(false);
        return &inert;
    }
    if (!_shardSoundCache) _shardSoundCache = new SoundCache(true);
    return _shardSoundCache;
}

void SoundCache::purgedShardSoundCache() {
    delete _shardSoundCache;
    _shardSoundCache = nullptr;
    g_purged = true;
}

void SoundCache::reopenAfterPurge() { g_purged = false; }

SoundCache::SoundCache(bool live) : m_live(live) {
    if (!m_live) return;
    audio().setMusicVolume(1.0f);
    audio().setEffectsVolume(1.0f);
}

SoundCache::~SoundCache() {
    // The inert static is destroyed at program exit and must not reach the audio engine then.
    if (!m_live) return;
    m_effects.clear();
    audio().stopAllEffects();
    audio().stopMusic(true);
}

void SoundCache::playMusic(std::string name) {
    // With music off the name is not remembered either, so the request is not made up for later.
    if (!m_live || !m_openMusic) return;
    if (audio().isMusicPlaying()) audio().stopMusic(false);
    m_currentMusic = std::move(name);
    audio().playMusic(m_currentMusic, true);
}

void SoundCache::stopMusic() {
    if (!m_live) return;
    m_currentMusic.clear();
    if (audio().isMusicPlaying()) audio().stopMusic(false);
}

void SoundCache::setOpenMusic(bool on) {
    if (!m_live) return;
    m_openMusic = on;
    if (!on) audio().pauseMusic();
}

void SoundCache::setOpenEffect(bool on) {
    if (!m_live) return;
    m_openEffect = on;
    if (!on) audio().pauseAllEffects();
}

void SoundCache::playEffect(std::string name) {
    if (!m_live) return;
    uint32_t id = audio().playEffect(name, false);
    // emplace keeps an existing entry: if a name starts as id 5 and again as id 8, the map still
    // holds 5.
    m_effects.emplace(std::move(name), id);
}

void SoundCache::stopEffect(std::string name) {
    if (!m_live) return;
    auto it = m_effects.find(name);
    if (it == m_effects.end()) return;
    audio().stopEffect(it->second);
    m_effects.erase(it);
}

void SoundCache::soundDidEnterBackground() {
    if (!m_live || !m_openMusic) return;
    audio().pauseMusic();
}

void SoundCache::soundWillEnterForeground() {
    if (!m_live || !m_openMusic) return;
    audio().resumeMusic();
    // The argument is a copy, so playMusic can move it into m_currentMusic without moving the
    // string onto itself.
    if (!m_currentMusic.empty()) playMusic(m_currentMusic);
}
