// The sound front on the recording audio engine.
#include "ShellFixture.h"
#include "shell/sound/SoundCache.h"

using MusicState = stage::RecordingAudio::MusicState;

// Drives SoundCache with the recording engine behind it and compares the calls that arrive there.
// takeCalls hands over the recorded calls and empties the list, so many tests call it once just
// before the step they examine, to discard what the preparation recorded. Each test starts without
// an instance, because the base fixture purges the old one; the first sound() creates it.
class SoundCacheTest : public ShellTest {
protected:
    SoundCache* sound() { return SoundCache::sharedSoundCache(); }
    static constexpr const char* kMenu = "Sound/BackgroundMusic.ogg";
    static constexpr const char* kFight = "Sound/FightBackgroundMusic.ogg";
};

TEST_F(SoundCacheTest, CreationSetsBothVolumesAndBothSwitchesOn) {
    // Both volumes are moved away from 1 first, so the 1.0 found later can only come from the
    // creation of the SoundCache in the first sound() call.
    audio_->setMusicVolume(0.2f);
    audio_->setEffectsVolume(0.3f);
    EXPECT_TRUE(sound()->isOpenMusic());
    EXPECT_TRUE(sound()->isOpenEffect());
    EXPECT_FLOAT_EQ(audio_->musicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio_->effectsVolume(), 1.0f);
    EXPECT_EQ(sound()->currentMusic(), "");
}

TEST_F(SoundCacheTest, PlayingTheSameTrackAgainRestartsItFromTheBeginning) {
    sound()->playMusic(kMenu);
    audio_->takeCalls();
    sound()->playMusic(kMenu);
    EXPECT_EQ(audio_->takeCalls(),
              (std::vector<std::string>{"stopMusic release=0", std::string("playMusic ") + kMenu + " loop=1"}));
    EXPECT_EQ(audio_->musicState(), MusicState::Playing);
}

TEST_F(SoundCacheTest, WithMusicOffPlayMusicNeitherStopsTheTrackNorChangesTheName) {
    sound()->playMusic(kMenu);
    sound()->setOpenMusic(false);
    EXPECT_EQ(audio_->musicState(), MusicState::Paused);
    audio_->takeCalls();
    sound()->playMusic(kFight);
    EXPECT_TRUE(audio_->takeCalls().empty());
    EXPECT_EQ(sound()->currentMusic(), kMenu);
    // Turning it on again starts nothing by itself.
    sound()->setOpenMusic(true);
    EXPECT_TRUE(audio_->takeCalls().empty());
    EXPECT_EQ(audio_->musicState(), MusicState::Paused);
}

TEST_F(SoundCacheTest, ForegroundRestartsTheRememberedTrackButNothingAfterStopMusic) {
    sound()->playMusic(kFight);
    sound()->soundDidEnterBackground();
    EXPECT_EQ(audio_->musicState(), MusicState::Paused);
    audio_->takeCalls();
    sound()->soundWillEnterForeground();
    // The return does not just continue the paused track: the resume is followed by a stop and a
    // new play of the remembered name.
    EXPECT_EQ(audio_->takeCalls(), (std::vector<std::string>{"resumeMusic", "stopMusic release=0",
                                                             std::string("playMusic ") + kFight + " loop=1"}));

    // Stopping also forgets the name, which leaves the foreground call below no track to start.
    sound()->stopMusic();
    EXPECT_EQ(sound()->currentMusic(), "");
    sound()->soundDidEnterBackground();
    sound()->soundWillEnterForeground();
    EXPECT_EQ(audio_->musicState(), MusicState::Stopped) << "after stopMusic nothing resumes or restarts";
    for (const std::string& call : audio_->takeCalls()) EXPECT_EQ(call.find("playMusic"), std::string::npos) << call;
}

TEST_F(SoundCacheTest, WithMusicOffBackgroundAndForegroundLeaveTheMusicAlone) {
    sound()->playMusic(kMenu);
    sound()->setOpenMusic(false);
    audio_->takeCalls();
    sound()->soundDidEnterBackground();
    sound()->soundWillEnterForeground();
    EXPECT_TRUE(audio_->takeCalls().empty());
}

TEST_F(SoundCacheTest, EffectsKeepTheirFirstIdAndStopOnlyWhenRemembered) {
    // Creates the instance now, so that the calls its creation makes are discarded with the next
    // line and not counted below.
    sound();
    audio_->takeCalls();
    sound()->stopEffect("never.ogg");
    EXPECT_TRUE(audio_->takeCalls().empty()) << "an effect never played stops nothing";

    sound()->setOpenEffect(false);
    EXPECT_EQ(audio_->takeCalls(), std::vector<std::string>{"pauseAllEffects"});
    sound()->playEffect("hit.ogg"); // plays whatever the switch says
    sound()->playEffect("hit.ogg");
    EXPECT_EQ(audio_->takeCalls(),
              (std::vector<std::string>{"playEffect hit.ogg loop=0 id=1", "playEffect hit.ogg loop=0 id=2"}));
    // The plays got the ids 1 and 2, but the name keeps the first, so the stop goes to 1. Stopping
    // forgets that id, and the second stop therefore sends nothing.
    sound()->stopEffect("hit.ogg");
    EXPECT_EQ(audio_->takeCalls(), std::vector<std::string>{"stopEffect 1"});
    sound()->stopEffect("hit.ogg");
    EXPECT_TRUE(audio_->takeCalls().empty());
}

TEST_F(SoundCacheTest, AfterThePurgeCallsDoNothingAndCreateNoInstance) {
    sound()->playMusic(kMenu);
    sound()->playEffect("hit.ogg");
    audio_->takeCalls();
    SoundCache::purgedShardSoundCache();
    EXPECT_EQ(audio_->takeCalls(), (std::vector<std::string>{"stopAllEffects", "stopMusic release=1"}));
    // Read straight from the static member, since asking through sound() is the very step that
    // could create an instance.
    EXPECT_EQ(SoundCache::_shardSoundCache, nullptr);

    sound()->playMusic(kFight);
    sound()->playEffect("hit.ogg");
    sound()->setOpenMusic(false);
    sound()->soundWillEnterForeground();
    EXPECT_TRUE(audio_->takeCalls().empty());
    EXPECT_EQ(SoundCache::_shardSoundCache, nullptr);
}
