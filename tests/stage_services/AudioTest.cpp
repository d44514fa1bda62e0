// The audio engines: the recording one's state machine and call lines, and the SDL_mixer one on
// the dummy driver with real (generated) sound files.
#include "stage/audio/RecordingAudio.h"
#include "stage/audio/SdlMixerAudio.h"

#include "stage/base/Log.h"
#include "stage/services/FileUtils.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using stage::RecordingAudio;
using State = RecordingAudio::MusicState;

// Drives two audio engines through the same kind of calls: the recording one is checked by its
// exact call lines and state, the SDL_mixer one by what it reports while it plays generated WAV
// files. Between them, a short test swaps the shared engine and puts the default back. The fixture
// tests change two process-wide settings, the asset root and SDL_AUDIODRIVER, and put both back
// afterwards. The driver variable has to be set before an engine opens its device, since SDL reads
// it at that moment.
TEST(RecordingAudio, MusicStateMachine) {
    struct Step {
        std::function<void(RecordingAudio&)> call;
        const char* line;
        State state;
        const char* current;
    } steps[] = {
        {[](auto& a) { a.pauseMusic(); }, "pauseMusic", State::Stopped, ""},   // nothing to pause
        {[](auto& a) { a.resumeMusic(); }, "resumeMusic", State::Stopped, ""}, // nor to resume
        {[](auto& a) { a.preloadMusic("Sound/BackgroundMusic.ogg"); }, "preloadMusic Sound/BackgroundMusic.ogg",
         State::Stopped, ""},
        {[](auto& a) { a.playMusic("Sound/BackgroundMusic.ogg", true); }, "playMusic Sound/BackgroundMusic.ogg loop=1",
         State::Playing, "Sound/BackgroundMusic.ogg"},
        {[](auto& a) { a.pauseMusic(); }, "pauseMusic", State::Paused, "Sound/BackgroundMusic.ogg"},
        {[](auto& a) { a.pauseMusic(); }, "pauseMusic", State::Paused, "Sound/BackgroundMusic.ogg"},
        {[](auto& a) { a.resumeMusic(); }, "resumeMusic", State::Playing, "Sound/BackgroundMusic.ogg"},
        {[](auto& a) { a.playMusic("Sound/FightBackgroundMusic.ogg", true); },
         "playMusic Sound/FightBackgroundMusic.ogg loop=1", State::Playing, "Sound/FightBackgroundMusic.ogg"},
        {[](auto& a) { a.stopMusic(false); }, "stopMusic release=0", State::Stopped, ""},
        {[](auto& a) { a.resumeMusic(); }, "resumeMusic", State::Stopped, ""}, // a stopped track stays stopped
        {[](auto& a) { a.playMusic("Sound/BackgroundMusic.ogg", false); }, "playMusic Sound/BackgroundMusic.ogg loop=0",
         State::Playing, "Sound/BackgroundMusic.ogg"},
        {[](auto& a) { a.stopMusic(true); }, "stopMusic release=1", State::Stopped, ""},
    };
    RecordingAudio audio;
    // All steps act on one engine, so a row's expected state depends on the rows above it. A row
    // added in the middle changes where the later ones start.
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].line);
        steps[i].call(audio);
        EXPECT_EQ(audio.calls().back(), steps[i].line);
        // A call adds exactly one line even when it changes nothing: after step 0, a pause while
        // stopped, the size is already 1.
        EXPECT_EQ(audio.calls().size(), i + 1);
        EXPECT_EQ(audio.musicState(), steps[i].state);
        // A paused track does not count as playing, though currentMusic() still names it.
        EXPECT_EQ(audio.isMusicPlaying(), steps[i].state == State::Playing);
        EXPECT_EQ(audio.currentMusic(), steps[i].current);
    }
    EXPECT_TRUE(audio.preloadedMusic().empty()); // released by the last stop
    // takeCalls() hands over the twelve lines and leaves the log empty, which the next check
    // relies on.
    EXPECT_EQ(audio.takeCalls().size(), std::size(steps));
    EXPECT_TRUE(audio.calls().empty());
}

TEST(RecordingAudio, EffectsAndVolumes) {
    RecordingAudio audio;
    unsigned hit = audio.playEffect("Sound/hit.ogg", false);
    unsigned wind = audio.playEffect("Sound/wind.ogg", true);
    // Zero is kept free to mean that no effect started, as the SDL_mixer test expects for a
    // missing file.
    EXPECT_NE(hit, 0u);
    EXPECT_NE(hit, wind);
    audio.pauseAllEffects();
    EXPECT_TRUE(audio.effects().at(hit).paused);
    audio.resumeAllEffects();
    EXPECT_FALSE(audio.effects().at(wind).paused);
    EXPECT_TRUE(audio.effects().at(wind).loop);
    audio.stopEffect(hit);
    audio.stopEffect(12345); // never played: nothing happens
    // Only the looping wind is left. The unknown id changed no effect, yet its call is still in
    // the log compared below.
    EXPECT_EQ(audio.effects().size(), 1u);
    audio.stopAllEffects();
    EXPECT_TRUE(audio.effects().empty());

    audio.setMusicVolume(0.5f);
    audio.setEffectsVolume(3.0f); // clamped
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
    // Ids are taken from the returned values, so the test does not depend on how they are
    // numbered. The volume is logged after clamping: 3.0 was asked for and the line says 1.
    EXPECT_EQ(audio.calls(), (std::vector<std::string>{"playEffect Sound/hit.ogg loop=0 id=" + std::to_string(hit),
                                                       "playEffect Sound/wind.ogg loop=1 id=" + std::to_string(wind),
                                                       "pauseAllEffects", "resumeAllEffects",
                                                       "stopEffect " + std::to_string(hit), "stopEffect 12345",
                                                       "stopAllEffects", "setMusicVolume 0.5", "setEffectsVolume 1"}));
}

TEST(AudioEngine, SharedIsARecordingEngineUntilReplaced) {
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so the
    // assertion below can report it.
    auto* recording = dynamic_cast<RecordingAudio*>(&stage::AudioEngine::shared());
    ASSERT_NE(recording, nullptr);
    auto mine = std::make_shared<RecordingAudio>();
    stage::AudioEngine::setShared(mine);
    EXPECT_EQ(&stage::AudioEngine::shared(), mine.get());
    stage::AudioEngine::setShared(nullptr);
    // Null brings back the very same default object, not a fresh one, hence the comparison of
    // addresses.
    EXPECT_EQ(&stage::AudioEngine::shared(), recording);
}

// A one-second 16-bit mono WAV of a quiet square wave.
std::string makeWav() {
    // As many samples as the rate makes one second: 22050 samples of 2 bytes, 44100 bytes of
    // sound.
    const uint32_t rate = 22050, samples = rate;
    std::string data;
    for (uint32_t i = 0; i < samples; ++i) {
        // The integer division flips the sign every 50 samples: samples 0 to 49 give -2000, 50 to
        // 99 give 2000. A full wave is 100 samples, about 220 Hz.
        int16_t v = (i / 50) % 2 ? 2000 : -2000;
        data.append(reinterpret_cast<const char*>(&v), 2);
    }
    // These copy the number's bytes in host order, which is the order WAV wants on a little-endian
    // machine.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own 8 bytes, so the 44-byte header counts as 36: 36 + 44100 =
    // 44136. The format fields are PCM, one channel, the rate, 44100 bytes per second, 2 bytes per
    // frame and 16 bits per sample.
    return "RIFF" + u32(36 + uint32_t(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
           u32(rate * 2) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

// Gives each test its own asset folder with two playable sounds, and keeps the log off stderr
// while the test runs.
class SdlMixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::setLogToStderr(false);
        // FileUtils is one shared instance, so the old root is read before it is replaced and
        // TearDown can restore it.
        savedRoot_ = stage::FileUtils::instance().assetRoot();
        std::filesystem::create_directories(folder_.file("Sound"));
        TempFolder::write(folder_.file("Sound/tune.wav"), makeWav());
        TempFolder::write(folder_.file("Sound/hit.wav"), makeWav());
        stage::FileUtils::instance().setAssetRoot(folder_.path());
    }
    void TearDown() override {
        stage::FileUtils::instance().setAssetRoot(savedRoot_);
        stage::setLogToStderr(true);
    }
    TempFolder folder_{"stage-services"};
    std::string savedRoot_;
};

// The same calls with a working (dummy) device and with none: without a device the engine is
// silent but answers as if it played.
TEST_F(SdlMixerAudioTest, PlaysPausesAndStopsWithAndWithoutADevice) {
    const char* runnerDriver = std::getenv("SDL_AUDIODRIVER");
    // The text is copied because setenv may invalidate the pointer from getenv. After this the
    // pointer only tells whether the variable was set at all.
    const std::string saved = runnerDriver ? runnerDriver : "";
    struct Case {
        const char* driver;
        bool open;
    } cases[] = {{"dummy", true}, {"no-such-driver", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        // Built inside the loop, after the variable is set, so each case opens its own driver and
        // is closed before the next one starts.
        stage::SdlMixerAudio audio;
        ASSERT_EQ(audio.deviceOpen(), c.open);

        audio.preloadMusic("Sound/tune.wav");
        audio.playMusic("Sound/tune.wav", true);
        EXPECT_TRUE(audio.isMusicPlaying());
        audio.pauseMusic();
        EXPECT_FALSE(audio.isMusicPlaying());
        audio.resumeMusic();
        EXPECT_TRUE(audio.isMusicPlaying());
        audio.stopMusic(true);
        EXPECT_FALSE(audio.isMusicPlaying());
        audio.resumeMusic(); // a stopped track stays stopped
        EXPECT_FALSE(audio.isMusicPlaying());
        audio.playMusic("Sound/tune.wav", true); // released above: loads again
        EXPECT_TRUE(audio.isMusicPlaying());

        // Missing or escaping names play nothing on a device, and break nothing.
        audio.playMusic("Sound/missing.ogg", true);
        // On a device the failed load also ends the tune that was playing, so the answer turns
        // false. Without one the engine still says it plays.
        EXPECT_EQ(audio.isMusicPlaying(), !c.open);
        audio.playMusic("../outside.wav", true);
        EXPECT_EQ(audio.isMusicPlaying(), !c.open);

        unsigned a = audio.playEffect("Sound/hit.wav", true);
        unsigned b = audio.playEffect("Sound/hit.wav", false);
        EXPECT_NE(a, 0u);
        EXPECT_NE(b, 0u);
        EXPECT_NE(a, b);
        // Compares two truths: with the dummy device the missing file must give 0, without a
        // device it must give a nonzero id.
        EXPECT_EQ(audio.playEffect("Sound/missing.wav", false) == 0u, c.open);
        audio.pauseAllEffects();
        audio.resumeAllEffects();
        audio.stopEffect(a);
        // Stopping an id twice, or one never given out, has to be harmless, as callers may hold
        // ids of effects that have ended.
        audio.stopEffect(a);
        audio.stopEffect(12345);
        audio.stopAllEffects();

        // Clamped at the low end: -1 becomes 0, while 0.25 below is in range and kept.
        audio.setMusicVolume(-1.0f);
        audio.setEffectsVolume(0.25f);
        EXPECT_FLOAT_EQ(audio.musicVolume(), 0.0f);
        EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.25f);
    }
    // Unset and empty are different states of the variable, so one that was absent is removed
    // rather than set to an empty text.
    if (runnerDriver)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}

// Opened later, the engine keeps what it is told until its device opens (volumes, music to
// preload), then applies it; a sound played before that opens the device on the spot.
TEST_F(SdlMixerAudioTest, OpenedLaterAppliesWhatWasAskedBefore) {
    const char* runnerDriver = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = runnerDriver ? runnerDriver : "";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        stage::SdlMixerAudio audio(stage::SdlMixerAudio::Opening::Later);
        EXPECT_FALSE(audio.deviceOpen());
        audio.setMusicVolume(0.5f);
        audio.preloadMusic("Sound/tune.wav");
        // Preloading alone neither starts the music nor opens the device.
        EXPECT_FALSE(audio.isMusicPlaying());
        EXPECT_FALSE(audio.deviceOpen());
        audio.openDevice();
        ASSERT_TRUE(audio.deviceOpen());
        audio.openDevice(); // once
        EXPECT_FLOAT_EQ(audio.musicVolume(), 0.5f);
        audio.playMusic("Sound/tune.wav", true);
        EXPECT_TRUE(audio.isMusicPlaying());
    }
    {
        // A second engine, made after the first is gone. Nobody calls openDevice() here, so the
        // effect itself must have opened the device.
        stage::SdlMixerAudio audio(stage::SdlMixerAudio::Opening::Later);
        EXPECT_NE(audio.playEffect("Sound/hit.wav", false), 0u);
        EXPECT_TRUE(audio.deviceOpen());
    }
    if (runnerDriver)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}

} // namespace
