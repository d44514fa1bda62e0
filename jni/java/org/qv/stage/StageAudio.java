// Sound for the native library: one music channel and sound effects, played by a player the
// phone's activity sets (over the platform's media player). Without one, a silent player keeps
// the state, so the game's questions ("is the music playing?") still have answers.
package org.qv.stage;

public final class StageAudio {
    /** What plays sound; assets are named as the library names them ("Sound/BackgroundMusic.ogg"). */
    public interface Player {
        void preloadMusic(String asset);
        void playMusic(String asset, boolean loop);
        void stopMusic(boolean release);
        void pauseMusic();
        void resumeMusic();
        boolean isMusicPlaying();
        void setMusicVolume(float volume);
        /** An id above 0, or 0 when the effect cannot play. */
        int playEffect(String asset, boolean loop);
        void stopEffect(int id);
        void pauseAllEffects();
        void resumeAllEffects();
        void stopAllEffects();
        void setEffectsVolume(float volume);
    }

    /** Plays nothing and remembers the music's state. */
    public static class SilentPlayer implements Player {
        private boolean playing;
        private boolean paused;
        private int nextEffect = 1;

        @Override public void preloadMusic(String asset) {}
        @Override public synchronized void playMusic(String asset, boolean loop) { playing = true; paused = false; }
        @Override public synchronized void stopMusic(boolean release) { playing = false; paused = false; }
        @Override public synchronized void pauseMusic() { if (playing) paused = true; }
        @Override public synchronized void resumeMusic() { paused = false; }
        @Override public synchronized boolean isMusicPlaying() { return playing && !paused; }
        @Override public void setMusicVolume(float volume) {}
        @Override public synchronized int playEffect(String asset, boolean loop) { return nextEffect++; }
        @Override public void stopEffect(int id) {}
        @Override public void pauseAllEffects() {}
        @Override public void resumeAllEffects() {}
        @Override public void stopAllEffects() {}
        @Override public void setEffectsVolume(float volume) {}
    }

    private static volatile Player player = new SilentPlayer();

    private StageAudio() {}

    public static void setPlayer(Player sound) {
        player = sound == null ? new SilentPlayer() : sound;
    }

    // Called by the library.
    static void preloadMusic(String asset) { player.preloadMusic(asset); }
    static void playMusic(String asset, boolean loop) { player.playMusic(asset, loop); }
    static void stopMusic(boolean release) { player.stopMusic(release); }
    static void pauseMusic() { player.pauseMusic(); }
    static void resumeMusic() { player.resumeMusic(); }
    static boolean isMusicPlaying() { return player.isMusicPlaying(); }
    static void setMusicVolume(float volume) { player.setMusicVolume(volume); }
    static int playEffect(String asset, boolean loop) { return player.playEffect(asset, loop); }
    static void stopEffect(int id) { player.stopEffect(id); }
    static void pauseAllEffects() { player.pauseAllEffects(); }
    static void resumeAllEffects() { player.resumeAllEffects(); }
    static void stopAllEffects() { player.stopAllEffects(); }
    static void setEffectsVolume(float volume) { player.setEffectsVolume(volume); }
}
