// The application's assets for the native library: it reads every picture, sheet, sound, font
// and data file through here. The phone's activity sets a source over its packaged assets.
package org.qv.stage;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;

public final class StageAssets {
    /** Opens an asset by its name ("main/mainLayer.png"); throws when there is none. */
    public interface Source {
        InputStream open(String name) throws IOException;
    }

    private static volatile Source source;

    private StageAssets() {}

    public static void setSource(Source assets) {
        source = assets;
    }

    /** Assets as files under {@code root}. */
    public static Source folder(final File root) {
        return name -> new FileInputStream(new File(root, name));
    }

    /** The whole asset, or null when it is missing or unreadable. Called by the library. */
    static byte[] read(String name) {
        Source assets = source;
        if (assets == null || name == null) return null;
        try (InputStream in = assets.open(name)) {
            if (in == null) return null;
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] chunk = new byte[16384];
            for (int n; (n = in.read(chunk)) > 0; ) out.write(chunk, 0, n);
            return out.toByteArray();
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    /** True when the asset can be opened. Called by the library. */
    static boolean exists(String name) {
        Source assets = source;
        if (assets == null || name == null) return false;
        try (InputStream in = assets.open(name)) {
            return in != null;
        } catch (IOException | RuntimeException e) {
            return false;
        }
    }
}
