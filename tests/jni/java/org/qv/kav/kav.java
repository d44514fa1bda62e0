// A stand-in for the Java host: it loads the library, answers the static methods the game calls
// (server address, channel, version, toasts, usage events, location, the key store), calls the
// three native notifications as the host would (from other threads too), and checks what the
// library did. Exits with status 1 when a check fails.
package org.qv.kav;

import java.nio.charset.StandardCharsets;
import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import javax.crypto.Cipher;
import javax.crypto.KeyGenerator;
import javax.crypto.SecretKey;
import javax.crypto.spec.GCMParameterSpec;

public class kav {
    static {
        System.loadLibrary(System.getProperty("kav.library", "kav_jni"));
    }

    // ---- What the host answers -------------------------------------------------------------------

    static final String SERVER = "https://account.example:8443/vskkavServer/servlet/KavAccountServlet";
    static volatile boolean throwFromServerIP = false;
    static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
    static final List<String> toasts = Collections.synchronizedList(new ArrayList<>());
    static final List<String> callThreads = Collections.synchronizedList(new ArrayList<>());

    public static String getServerIP() {
        calls.add("getServerIP");
        if (throwFromServerIP) throw new IllegalStateException("no network");
        return SERVER;
    }

    public static String getChannelId() {
        calls.add("getChannelId");
        return "qv-test-7";
    }

    public static String getNullString() {
        return null;
    }

    public static int getAPKVersion() {
        calls.add("getAPKVersion");
        return 12;
    }

    public static void DownloadMessage(String first, String second, int flag) {
        calls.add("DownloadMessage|" + first + "|" + second + "|" + flag);
    }

    public static void ShowToastMessage(String text) {
        calls.add("ShowToastMessage");
        toasts.add(text);
        callThreads.add(Thread.currentThread().getName());
    }

    public static void UMGameTest(String event, String label) {
        calls.add("UMGameTest|" + event + "|" + label);
    }

    public static void getGPSLocation() {
        calls.add("getGPSLocation");
    }

    // The phone's key store, here an AES-GCM key that lives only in this process.
    static SecretKey storeKey;

    public static byte[] protectSecret(byte[] plain) throws Exception {
        if (storeKey == null) {
            KeyGenerator generator = KeyGenerator.getInstance("AES");
            generator.init(256);
            storeKey = generator.generateKey();
        }
        byte[] iv = new byte[12];
        new SecureRandom().nextBytes(iv);
        Cipher cipher = Cipher.getInstance("AES/GCM/NoPadding");
        cipher.init(Cipher.ENCRYPT_MODE, storeKey, new GCMParameterSpec(128, iv));
        byte[] sealed = cipher.doFinal(plain);
        byte[] out = Arrays.copyOf(iv, iv.length + sealed.length);
        System.arraycopy(sealed, 0, out, iv.length, sealed.length);
        return out;
    }

    public static byte[] unprotectSecret(byte[] sealed) throws Exception {
        Cipher cipher = Cipher.getInstance("AES/GCM/NoPadding");
        cipher.init(Cipher.DECRYPT_MODE, storeKey, new GCMParameterSpec(128, sealed, 0, 12));
        return cipher.doFinal(sealed, 12, sealed.length - 12);
    }

    // ---- The host's notifications into the game ----------------------------------------------------

    public static native void setGameOver();
    public static native void getIsKavUpdate();
    public static native void getLocationJNI(String first, String second);

    // ---- Test-only natives of the test build ---------------------------------------------------------

    static native boolean testSurfaceCreated(int width, int height);
    static native void testFrame();
    static native String testRunningText();
    static native String testRunningClass();
    static native String testServerIp();
    static native String testChannel();
    static native int testVersion();
    static native String testStringValue(String name);
    static native void testToast(byte[] utf8);
    static native void testToastFromNativeThread(byte[] utf8);
    static native void testDownload(byte[] first, byte[] second, int flag);
    static native void testUsage(String event, String label);
    static native void testWatchLocation();
    static native void testDropLocationWatcher();
    static native String[] testLocationSeen();
    static native String[] testLocationStored();
    static native boolean testLogoUpdate();
    static native boolean testDirectorEnded();
    static native String testProtect(String plain);
    static native String testUnprotect(String sealed);
    static native String[] testTakeLog();
    static native void testShutdown();

    // ---- Checks -----------------------------------------------------------------------------------

    static int failures = 0;

    static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    static void checkEquals(Object expected, Object actual, String what) {
        boolean ok = expected == null ? actual == null : expected.equals(actual);
        check(ok, what + (ok ? "" : " (expected <" + expected + "> got <" + actual + ">)"));
    }

    static boolean logHas(List<String> log, String part) {
        for (String line : log) if (line.contains(part)) return true;
        return false;
    }

    static void onThread(String name, Runnable work) throws InterruptedException {
        Thread thread = new Thread(work, name);
        thread.start();
        thread.join();
    }

    static byte[] bytes(int... values) {
        byte[] out = new byte[values.length];
        for (int i = 0; i < values.length; i++) out[i] = (byte) values[i];
        return out;
    }

    static byte[] concat(byte[] a, byte[] b) {
        byte[] out = Arrays.copyOf(a, a.length + b.length);
        System.arraycopy(b, 0, out, a.length, b.length);
        return out;
    }

    public static void main(String[] args) throws Exception {
        // Start-up: the first surface launches the game; a renderer restart launches nothing.
        check(testSurfaceCreated(480, 800), "the first surface launches the game");
        check(!testSurfaceCreated(480, 800), "a renderer restart creates no second application");
        testFrame();
        checkEquals("KavLogoLayer", testRunningClass(), "the first screen runs");
        testTakeLog();

        // Values from the host.
        checkEquals(SERVER, testServerIp(), "server address");
        check(logHas(Arrays.asList(testTakeLog()), "method getServerIP returns " + SERVER), "the address is logged");
        checkEquals("qv-test-7", testChannel(), "channel");
        checkEquals(12, testVersion(), "version");
        checkEquals("", testStringValue("noSuchMethod"), "a missing method gives an empty string");
        checkEquals("", testStringValue("getNullString"), "a null answer gives an empty string");

        // A host method that throws: empty answer, exception logged and cleared, later calls work.
        throwFromServerIP = true;
        checkEquals("", testServerIp(), "a throwing host method gives an empty string");
        List<String> log = Arrays.asList(testTakeLog());
        check(logHas(log, "IllegalStateException: no network"), "the exception is logged");
        checkEquals("qv-test-7", testChannel(), "the next call still works");
        throwFromServerIP = false;
        checkEquals(SERVER, testServerIp(), "the method works again");

        // Texts to the host: valid text unchanged, bad bytes replaced, never aborting.
        String valid = "金币 +5 🎉 ok";
        toasts.clear();
        testToast(valid.getBytes(StandardCharsets.UTF_8));
        testToast(concat(bytes('a', 0xFF, 0xFE, 'b'), "🎉".getBytes(StandardCharsets.UTF_8)));
        testToast(bytes(0xC0, 0x80, 0xED, 0xA0, 0x80, 'z'));
        testToastFromNativeThread("from a native thread".getBytes(StandardCharsets.UTF_8));
        checkEquals(Arrays.asList(valid, "a\uFFFD\uFFFDb🎉", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz", "from a native thread"),
                    new ArrayList<>(toasts), "toasts arrive as UTF-8 with bad bytes replaced");
        check(!callThreads.get(callThreads.size() - 1).equals(Thread.currentThread().getName()),
              "a native thread is attached to make its call");

        calls.clear();
        testDownload("新版本".getBytes(StandardCharsets.UTF_8), "http://dl.example/kav.apk".getBytes(StandardCharsets.UTF_8), 1);
        testUsage("DENGLU00", "login");
        checkEquals(Arrays.asList("DownloadMessage|新版本|http://dl.example/kav.apk|1", "UMGameTest|DENGLU00|login"),
                    new ArrayList<>(calls), "update dialog and usage event");

        // Notifications from the host's threads take effect on the next frame only.
        onThread("host-update", kav::getIsKavUpdate);
        check(!testLogoUpdate(), "getIsKavUpdate waits for the main thread");
        testFrame();
        check(testLogoUpdate(), "getIsKavUpdate sets the logo flag on the next frame");

        calls.clear();
        testWatchLocation();
        checkEquals(Arrays.asList("getGPSLocation"), new ArrayList<>(calls), "the game asks for the location");
        onThread("host-gps", () -> getLocationJNI("31.2304", "📍 121.4737"));
        checkEquals(0, testLocationSeen().length, "the location waits for the main thread");
        testFrame();
        checkEquals(Arrays.asList("31.2304|📍 121.4737"), Arrays.asList(testLocationSeen()),
                    "the waiting screen is called with both texts");
        onThread("host-gps", () -> getLocationJNI(null, "second"));
        testFrame();
        checkEquals(Arrays.asList("", "second"), Arrays.asList(testLocationStored()), "a null text is stored empty");

        testDropLocationWatcher();
        int seen = testLocationSeen().length;
        getLocationJNI("late", "answer");
        testFrame();
        checkEquals(Arrays.asList("late", "answer"), Arrays.asList(testLocationStored()),
                    "a late location is stored");
        checkEquals(seen, testLocationSeen().length, "and calls no screen that has gone");

        // The key store behind the remembered password.
        testTakeLog();
        String sealed = testProtect("hunter2");
        check(sealed != null && !sealed.contains("hunter2"), "the password is sealed by the host key store");
        checkEquals("hunter2", testUnprotect(sealed), "and opens back");
        checkEquals(null, testUnprotect("ks1:AAAA"), "a damaged sealed form opens to nothing");
        for (String line : testTakeLog()) {
            check(!line.contains("hunter2") && (sealed == null || !line.contains(sealed)), "no secret in the log: " + line);
        }

        // The host ends the game.
        onThread("host-end", kav::setGameOver);
        check(!testDirectorEnded(), "setGameOver waits for the main thread");
        testFrame();
        testFrame();
        check(testDirectorEnded(), "setGameOver ends the director");
        testShutdown();

        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
