// HTTP POST for the native library, through the platform's own HTTP client. Each exchange runs on
// a worker thread and ends with one call of nativeComplete; the library brings it to the game's
// main thread. No redirect is followed and no header is added beyond the body's type.
package org.qv.stage;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.URL;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.atomic.AtomicInteger;

public final class StageHttp {
    private static final AtomicInteger threads = new AtomicInteger();
    private static final ExecutorService workers = Executors.newCachedThreadPool(work -> {
        Thread thread = new Thread(work, "stage-http-" + threads.incrementAndGet());
        thread.setDaemon(true);
        return thread;
    });

    private StageHttp() {}

    /** Starts one exchange; called by the library. */
    static void post(final long id, final String url, final byte[] body, final int timeoutMillis, final int maxBytes) {
        workers.execute(() -> exchange(id, url, body, timeoutMillis, maxBytes));
    }

    private static void exchange(long id, String url, byte[] body, int timeoutMillis, int maxBytes) {
        int status = -1;
        byte[] answer = null;
        String error = null;
        HttpURLConnection connection = null;
        try {
            connection = (HttpURLConnection) new URL(url).openConnection();
            connection.setInstanceFollowRedirects(false);
            connection.setUseCaches(false);
            connection.setConnectTimeout(timeoutMillis);
            connection.setReadTimeout(timeoutMillis);
            connection.setRequestMethod("POST");
            connection.setDoOutput(true);
            connection.setRequestProperty("Content-Type", "application/octet-stream");
            connection.setFixedLengthStreamingMode(body.length);
            try (OutputStream out = connection.getOutputStream()) {
                out.write(body);
            }
            status = connection.getResponseCode();
            InputStream in = status >= 400 ? connection.getErrorStream() : connection.getInputStream();
            answer = in == null ? new byte[0] : readAtMost(in, maxBytes);
        } catch (IOException | RuntimeException e) {
            error = e.toString();
        } finally {
            if (connection != null) connection.disconnect();
        }
        nativeComplete(id, status, answer, error);
    }

    private static byte[] readAtMost(InputStream in, int maxBytes) throws IOException {
        try (InputStream stream = in) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] chunk = new byte[8192];
            for (int n; (n = stream.read(chunk)) > 0; ) {
                if (out.size() + n > maxBytes) throw new IOException("answer longer than " + maxBytes + " bytes");
                out.write(chunk, 0, n);
            }
            return out.toByteArray();
        }
    }

    /** The end of exchange {@code id}: the HTTP status (-1: none), the answer, or what failed. */
    private static native void nativeComplete(long id, int status, byte[] body, String error);
}
