// The phone's side of the game in a real virtual machine: the library is driven only through the
// engine's renderer class and Java helpers, as the phone's activity drives it, with an EGL surface
// standing in for the GL view, the assets read through the asset helper, HTTP through the HTTP
// helper to the embedded servers on loopback, and a recording sound player.
//
// Run 1 (fresh folders): the renderer's calls create the game once and show the logo; frames
// advance it; a touch sequence taps quick registration, which reaches the servers and logs in; the
// Back key reaches the screen; pause stops the frame loop and the music, resume restarts them.
// Then a second virtual machine (run 2) starts on the same folders: the store kept the account,
// and logging in with it works. Exits with status 1 when a check fails.
package kavtest;

import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import javax.imageio.ImageIO;
import org.qv.stage.StageAssets;
import org.qv.stage.StageAudio;
import org.qv.stage.StageLog;
import org.qv.stage.StageRenderer;

public final class PhoneHost {
    static final int WIDTH = 480, HEIGHT = 800;
    static final long FRAME_NANOS = 16_666_667L;
    // Buttons of the login screen.
    static final int LOGIN_BUTTON = 45, REGISTER_BUTTON = 55, NAME_BOX = 50;

    // ---- A sound player that records --------------------------------------------------------------

    static final List<String> sounds = Collections.synchronizedList(new ArrayList<>());

    static final class RecordingPlayer extends StageAudio.SilentPlayer {
        @Override public synchronized void playMusic(String asset, boolean loop) { sounds.add("play " + asset); super.playMusic(asset, loop); }
        @Override public synchronized void pauseMusic() { sounds.add("pause"); super.pauseMusic(); }
        @Override public synchronized void resumeMusic() { sounds.add("resume"); super.resumeMusic(); }
    }

    // ---- Checks ---------------------------------------------------------------------------------

    static int failures = 0;

    static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    static void checkEquals(Object expected, Object actual, String what) {
        boolean ok = expected == null ? actual == null : expected.equals(actual);
        check(ok, what + (ok ? "" : " (expected <" + expected + "> got <" + actual + ">)"));
    }

    static void onThread(String name, Runnable work) throws InterruptedException {
        Thread thread = new Thread(work, name);
        thread.start();
        thread.join();
    }

    // ---- Driving ----------------------------------------------------------------------------------

    final StageRenderer renderer;
    long clock = 1_000_000_000L;
    final List<String> log = new ArrayList<>();

    PhoneHost(String dataFolder) {
        renderer = new StageRenderer(dataFolder);
    }

    void frame() {
        clock += FRAME_NANOS;
        renderer.onDrawFrame(clock);
        log.addAll(Arrays.asList(Probe.takeLog()));
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // Frames until `screen` runs, letting every HTTP exchange finish in between; false after `seconds`
    // of game time.
    boolean runUntil(String screen, double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (screen.equals(Probe.runningScreen())) return true;
            if (!Probe.waitNet(10)) return false;
            frame();
        }
        return screen.equals(Probe.runningScreen());
    }

    // A finger goes down on the button with `tag` and comes up there, the events coming from the
    // phone's UI thread.
    boolean tap(int tag) throws InterruptedException {
        float[] at = Probe.centreOfTag(tag);
        if (at == null) return false;
        onThread("ui", () -> renderer.touch(StageRenderer.TOUCH_BEGAN, 3, at[0], at[1]));
        frame();
        onThread("ui", () -> renderer.touch(StageRenderer.TOUCH_ENDED, 3, at[0], at[1]));
        frame();
        return true;
    }

    // With -Dkav.shots=DIR, what the GL surface shows now goes to DIR/phone-<name>.png.
    static void shot(String name) throws Exception {
        String folder = System.getProperty("kav.shots");
        if (folder == null) return;
        BufferedImage picture = new BufferedImage(WIDTH, HEIGHT, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < HEIGHT; y++) for (int x = 0; x < WIDTH; x++) picture.setRGB(x, y, Probe.pixel(x, y));
        ImageIO.write(picture, "png", new File(folder, "phone-" + name + ".png"));
    }

    boolean logged(String part) {
        for (String line : log) if (line.contains(part)) return true;
        return false;
    }

    int countLogged(String part) {
        int n = 0;
        for (String line : log) if (line.contains(part)) n++;
        return n;
    }

    // ---- The runs ---------------------------------------------------------------------------------

    static void firstRun(PhoneHost host) throws Exception {
        StageRenderer renderer = host.renderer;
        renderer.onSurfaceCreated(WIDTH, HEIGHT);
        renderer.onSurfaceChanged(WIDTH, HEIGHT);
        host.frame();
        checkEquals("KavLogoLayer", Probe.runningScreen(), "the first surface creates the game and shows the logo");
        renderer.onSurfaceCreated(WIDTH, HEIGHT);   // the GL view recreates its surface
        host.frames(90);
        checkEquals(1, host.countLogged("App::onCreate"), "a second surface creates no second game");
        int lit = 0;
        for (int y = 100; y < HEIGHT; y += 50) for (int x = 20; x < WIDTH; x += 40) if ((Probe.pixel(x, y) & 0xFFFFFF) != 0) lit++;
        check(lit > 20, "the logo screen is drawn through GL (" + lit + " probes lit)");
        shot("logo");

        long before = Probe.frames();
        host.frames(10);
        checkEquals(before + 10, Probe.frames(), "each frame from the renderer advances the game");

        check(host.runUntil("LogingLayer", 8), "the logo hands over to the login screen after the update check");
        checkEquals("", Probe.storeString("username"), "a fresh phone remembers no account");
        shot("login");

        // Text from the phone's keyboard goes to the focused edit box.
        check(host.tap(NAME_BOX), "the name box is there");
        onThread("ui", () -> renderer.insertText("mei"));
        onThread("ui", () -> renderer.insertText("ling"));
        onThread("ui", renderer::deleteBackward);
        host.frame();
        checkEquals("meilin", Probe.textOfTag(NAME_BOX), "typed text reaches the focused edit box");
        onThread("ui", renderer::submitText);
        host.frame();

        // A touch the phone cancels (a system gesture took it) presses nothing.
        float[] register = Probe.centreOfTag(REGISTER_BUTTON);
        check(register != null, "the register button is there");
        if (register != null) {
            onThread("ui", () -> renderer.touch(StageRenderer.TOUCH_BEGAN, 9, register[0], register[1]));
            host.frame();
            onThread("ui", () -> renderer.touch(StageRenderer.TOUCH_CANCELLED, 9, register[0], register[1]));
            host.frames(5);
            checkEquals(0, Probe.httpPending(), "a cancelled touch sends nothing");
            checkEquals("LogingLayer", Probe.runningScreen(), "and leaves the screen as it was");
        }

        // Quick registration through a touch sequence: HTTP through the Java helper to the servers.
        check(host.tap(REGISTER_BUTTON), "the register button is there");
        check(host.runUntil("ServerListLayer", 5), "quick registration reaches the servers and logs in");
        host.frames(30);
        shot("servers");
        String user = Probe.storeString("username");
        check(!user.isEmpty(), "the account is remembered");
        check(Probe.storeString("userpassword").startsWith("ks1:"), "its password sealed by the phone's key store");
        String onDisk = new String(Files.readAllBytes(new File(Probe.storePath()).toPath()), StandardCharsets.UTF_8);
        check(onDisk.contains("s username=" + user), "in the store file in the application's folder");

        // The Back key, pressed on the UI thread, reaches the running screen on the next frame.
        host.log.clear();
        onThread("ui", renderer::backPressed);
        check(!host.logged("back handle"), "Back waits for the game's thread");
        host.frame();
        check(host.logged("back handle"), "Back reaches the screen");

        // Pause from the UI thread: the frame loop and the music stop; resume starts them again.
        check(Boolean.TRUE.equals(isMusicPlaying()), "the music plays before the pause " + sounds);
        sounds.clear();
        onThread("ui", renderer::pause);
        host.frame();
        long paused = Probe.frames();
        host.frames(5);
        checkEquals(paused, Probe.frames(), "no frame advances while paused");
        checkEquals(Boolean.FALSE, isMusicPlaying(), "the music is paused");
        check(sounds.contains("pause"), "the player was told to pause");
        check(host.logged("applicationDidEnterBackground"), "the pause is logged");
        onThread("ui", renderer::resume);
        host.frames(3);
        check(Probe.frames() > paused, "frames advance again after resume");
        checkEquals(Boolean.TRUE, isMusicPlaying(), "the music plays again");
        check(host.logged("applicationWillEnterForeground"), "the resume is logged");
        System.out.println("user " + user);
    }

    // The HTTP helper's answers as the game sees them: every completion on the game's thread, a
    // refused connection, an unknown path and a non-web address as failures with a reason.
    static void httpCases(PhoneHost host, String accountUrl) throws Exception {
        String base = accountUrl.substring(0, accountUrl.indexOf('/', "http://".length()));
        String[][] cases = {
            // url, expected start of the result ("<ok|failed>|<status>")
            {accountUrl, "ok|200"},
            {base + "/no/such/servlet", "failed|404"},
            {"http://127.0.0.1:1/", "failed|0"},
            {"ftp://127.0.0.1/", "failed|0"},
        };
        for (String[] c : cases) {
            Probe.httpPost(c[0], new byte[] {0, 8, 0, 99, 0, 0, 0, 0});
            check(Probe.waitNet(10), "the helper answers " + c[0]);
            host.frame();
            String[] results = Probe.httpResults();
            check(results.length == 1 && results[0].startsWith(c[1] + "|"),
                  c[0] + " gives " + c[1] + " (" + Arrays.toString(results) + ")");
            check(results.length == 1 && results[0].contains("|main|"), "its completion runs on the game's thread");
            check(results.length == 1 && (c[1].startsWith("ok") || !results[0].endsWith("|")), "a failure says why");
        }
        checkEquals(0, Probe.httpPending(), "nothing is left pending");
    }

    static void secondRun(PhoneHost host) throws Exception {
        StageRenderer renderer = host.renderer;
        renderer.onSurfaceCreated(WIDTH, HEIGHT);
        host.frame();
        String user = Probe.storeString("username");
        check(!user.isEmpty(), "the store kept the account over the restart (" + user + ")");
        check(host.runUntil("LogingLayer", 8), "the login screen comes again");
        check(host.tap(LOGIN_BUTTON), "the login button is there");
        check(host.runUntil("ServerListLayer", 5), "logging in with the remembered account works");
    }

    static Boolean isMusicPlaying() {
        return ((StageAudio.SilentPlayer) player).isMusicPlaying();
    }

    static StageAudio.Player player;

    public static void main(String[] args) throws Exception {
        File assets = new File(args[0]);
        File work = new File(args[1]);
        boolean again = args.length > 2 && args[2].equals("again");
        File appFolder = new File(work, "app");
        File serverData = new File(work, "servers");
        if (!again) {
            deleteTree(work);
            appFolder.mkdirs();
            serverData.mkdirs();
        }
        System.loadLibrary(System.getProperty("kav.library", "kav_phone_test"));
        StageAssets.setSource(StageAssets.folder(assets));
        player = new RecordingPlayer();
        StageAudio.setPlayer(player);
        final List<String> javaLog = Collections.synchronizedList(new ArrayList<>());
        StageLog.setSink((priority, tag, message) -> javaLog.add(message));
        Probe.captureLog();

        String url = Probe.startServers(serverData.getPath());
        check(url.startsWith("http://127.0.0.1:"), "the embedded servers listen on loopback: " + url);
        org.qv.kav.kav.serverAddress = url;
        org.qv.kav.kav.keyFile = new File(work, "keystore.key");
        String glError = Probe.makeGlSurface(WIDTH, HEIGHT);
        checkEquals("", glError, "an EGL surface stands in for the GL view");

        PhoneHost host = new PhoneHost(appFolder.getPath());
        if (!again) {
            firstRun(host);
            httpCases(host, url);
        } else {
            secondRun(host);
        }
        check(!javaLog.isEmpty(), "the library's log reaches the Java log sink");
        Probe.stopServers();

        if (!again && failures == 0) {
            // The same folders in a new virtual machine: what a restart of the phone's app sees.
            String java = System.getProperty("java.home") + File.separator + "bin" + File.separator + "java";
            List<String> command = new ArrayList<>(Arrays.asList(java, "-Xcheck:jni", "-Dfile.encoding=UTF-8",
                "-Djava.library.path=" + System.getProperty("java.library.path"),
                "-cp", System.getProperty("java.class.path"), PhoneHost.class.getName(), args[0], args[1], "again"));
            Process child = new ProcessBuilder(command).inheritIO().start();
            check(child.waitFor() == 0, "the second run passes");
        }
        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    static void deleteTree(File file) {
        File[] children = file.listFiles();
        if (children != null) for (File child : children) deleteTree(child);
        file.delete();
    }
}
