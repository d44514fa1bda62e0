// The game's single front to the audio engine: one looping background track that is remembered so
// it can start again after the application returns to the foreground, the effects started and not
// yet stopped, and the player's two switches for music and effects (kept for the session only).
#pragma once
#include <cstdint>
#include <map>
#include <string>

class SoundCache {
public:
    // The instance, created on the first call (both engine volumes set to 1, both switches on).
    // After purgedShardSoundCache() it is an inert instance whose calls do nothing, so screens
    // destroyed during shutdown cannot bring the audio engine back.
    static SoundCache* sharedSoundCache();
    // Destroys the instance (effects forgotten, the audio engine's music and effects stopped).
    static void purgedShardSoundCache();
    // A new run of the application (a fresh application delegate) may use sound again.
    static void reopenAfterPurge();

    virtual ~SoundCache();

    // Plays `name` looping from its start, stopping the track that plays; nothing when music is off.
    void playMusic(std::string name);
    // Forgets the current track and stops the background music if it plays.
    void stopMusic();
    bool isOpenMusic() const { return m_openMusic; }
    bool isOpenEffect() const { return m_openEffect; }
    // Music allowed or not; turning it off pauses the music, turning it on starts nothing.
    void setOpenMusic(bool on);
    // Effects allowed or not; turning them off pauses every effect.
    void setOpenEffect(bool on);
    // Plays the effect once (whatever the effect switch says) and remembers its first sound id.
    void playEffect(std::string name);
    // Stops the remembered effect `name` and forgets it; nothing for a name not remembered.
    void stopEffect(std::string name);
    // The file name of the track last started ("" when none).
    const std::string& currentMusic() const { return m_currentMusic; }

    // The application went to the background: the music pauses (when music is on).
    virtual void soundDidEnterBackground();
    // The application came back: the music resumes and the remembered track starts from its
    // beginning again (when music is on).
    virtual void soundWillEnterForeground();

    // The instance pointer (null until first use and after the purge).
    static SoundCache* _shardSoundCache;

private:
    explicit SoundCache(bool live);

    bool m_live;
    std::map<std::string, uint32_t> m_effects;
    std::string m_currentMusic;
    bool m_openMusic = true;
    bool m_openEffect = true;
};
