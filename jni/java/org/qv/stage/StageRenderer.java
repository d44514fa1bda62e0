// The game's renderer: the phone's GL view hands it the surface, the frames and the input, and
// it passes them to the native library. Surface and frame calls come on the GL thread, which is
// the game's main thread; the input and the life-cycle calls may come from any thread (the library
// queues them to the GL thread).
package org.qv.stage;

public final class StageRenderer {
    /** Touch phases, as the library numbers them. */
    public static final int TOUCH_BEGAN = 0, TOUCH_MOVED = 1, TOUCH_ENDED = 2, TOUCH_CANCELLED = 3;

    private final String dataFolder;

    /** A renderer whose key/value store lives in {@code dataFolder} (the application's own folder). */
    public StageRenderer(String dataFolder) {
        this.dataFolder = dataFolder;
    }

    /** The GL surface exists (again) with a fresh context; the first call creates and starts the game. */
    public void onSurfaceCreated(int width, int height) {
        nativeSurfaceCreated(width, height, dataFolder);
    }

    /** The surface has a new size in pixels. */
    public void onSurfaceChanged(int width, int height) {
        nativeSurfaceChanged(width, height);
    }

    /** Draws one frame at the host's clock. */
    public void onDrawFrame() {
        onDrawFrame(System.nanoTime());
    }

    /** Draws one frame at {@code nanoTime} (any origin; only differences count). */
    public void onDrawFrame(long nanoTime) {
        nativeDrawFrame(nanoTime);
    }

    /** Fingers by id, at pixel positions from the top left of the surface. */
    public void touches(int phase, int[] ids, float[] xs, float[] ys) {
        nativeTouches(phase, ids, xs, ys);
    }

    public void touch(int phase, int id, float x, float y) {
        nativeTouches(phase, new int[] {id}, new float[] {x}, new float[] {y});
    }

    /** The Back key. */
    public void backPressed() {
        nativeBack();
    }

    /** Text from the phone's keyboard for the focused edit box. */
    public void insertText(String text) {
        nativeInsertText(text);
    }

    public void deleteBackward() {
        nativeDeleteBackward();
    }

    /** The keyboard's Return (done) key. */
    public void submitText() {
        nativeSubmitText();
    }

    /** The application goes to the background: the frame loop and the sound stop. */
    public void pause() {
        nativePause();
    }

    /** The application is back: the frame loop and the sound start again. */
    public void resume() {
        nativeResume();
    }

    private static native void nativeSurfaceCreated(int width, int height, String dataFolder);
    private static native void nativeSurfaceChanged(int width, int height);
    private static native void nativeDrawFrame(long nanoTime);
    private static native void nativeTouches(int phase, int[] ids, float[] xs, float[] ys);
    private static native void nativeBack();
    private static native void nativeInsertText(String text);
    private static native void nativeDeleteBackward();
    private static native void nativeSubmitText();
    private static native void nativePause();
    private static native void nativeResume();
}
