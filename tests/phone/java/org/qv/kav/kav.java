// The Java host of the phone test: the static methods the game calls, answered for a run against
// the embedded servers, with every call recorded for the checks.
package org.qv.kav;

import java.io.File;
import java.nio.file.Files;
import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import javax.crypto.Cipher;
import javax.crypto.spec.GCMParameterSpec;
import javax.crypto.spec.SecretKeySpec;

public class kav {
    public static volatile String serverAddress = "";
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());

    public static String getServerIP() {
        calls.add("getServerIP");
        return serverAddress;
    }

    public static String getChannelId() {
        return "qv-phone-test";
    }

    public static int getAPKVersion() {
        return 1;
    }

    public static void DownloadMessage(String first, String second, int flag) {
        calls.add("DownloadMessage|" + flag);
    }

    public static void ShowToastMessage(String text) {
        calls.add("ShowToastMessage|" + text);
    }

    public static void UMGameTest(String event, String label) {
        calls.add("UMGameTest|" + event);
    }

    public static void getGPSLocation() {
        calls.add("getGPSLocation");
    }

    // The phone's key store: an AES-GCM key that outlives the process, as the platform's does (here
    // a file the test names).
    public static volatile File keyFile;

    static SecretKeySpec storeKey() throws Exception {
        if (!keyFile.exists()) {
            byte[] fresh = new byte[32];
            new SecureRandom().nextBytes(fresh);
            Files.write(keyFile.toPath(), fresh);
        }
        return new SecretKeySpec(Files.readAllBytes(keyFile.toPath()), "AES");
    }

    public static byte[] protectSecret(byte[] plain) throws Exception {
        byte[] iv = new byte[12];
        new SecureRandom().nextBytes(iv);
        Cipher cipher = Cipher.getInstance("AES/GCM/NoPadding");
        cipher.init(Cipher.ENCRYPT_MODE, storeKey(), new GCMParameterSpec(128, iv));
        byte[] sealed = cipher.doFinal(plain);
        byte[] out = Arrays.copyOf(iv, iv.length + sealed.length);
        System.arraycopy(sealed, 0, out, iv.length, sealed.length);
        return out;
    }

    public static byte[] unprotectSecret(byte[] sealed) throws Exception {
        Cipher cipher = Cipher.getInstance("AES/GCM/NoPadding");
        cipher.init(Cipher.DECRYPT_MODE, storeKey(), new GCMParameterSpec(128, sealed, 0, 12));
        return cipher.doFinal(sealed, 12, sealed.length - 12);
    }

    public static native void setGameOver();
    public static native void getIsKavUpdate();
    public static native void getLocationJNI(String first, String second);
}
