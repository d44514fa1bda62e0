// Test-only natives of the phone test's library build.
package kavtest;

final class Probe {
    private Probe() {}

    static native String startServers(String dataDir);
    static native void stopServers();
    static native String makeGlSurface(int width, int height);
    static native void captureLog();
    static native String[] takeLog();
    static native int pixel(int x, int y);
    static native String runningScreen();
    static native long frames();
    static native float[] centreOfTag(int tag);
    static native boolean waitNet(double seconds);
    static native String storeString(String key);
    static native String storePath();
    static native void httpPost(String url, byte[] body);
    static native String[] httpResults();
    static native int httpPending();
    static native String textOfTag(int tag);
}
