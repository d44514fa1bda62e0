// The native library's log lines. The phone's activity sets a sink over the platform's log;
// without one they go to standard error.
package org.qv.stage;

public final class StageLog {
    public static final int DEBUG = 0, ERROR = 1;

    /** Takes one line; the message is text, never a format. */
    public interface Sink {
        void write(int priority, String tag, String message);
    }

    private static volatile Sink sink = (priority, tag, message) ->
        System.err.println((priority == ERROR ? "E/" : "D/") + tag + ": " + message);

    private StageLog() {}

    public static void setSink(Sink lines) {
        if (lines != null) sink = lines;
    }

    /** Called by the library, on any thread. */
    static void write(int priority, String tag, String message) {
        sink.write(priority, tag, message);
    }
}
