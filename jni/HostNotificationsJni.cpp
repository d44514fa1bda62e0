// The three native notifications of the Java host. They may come on any thread, so each only
// copies its arguments and queues the work for the game's main thread.
#include <jni.h>

#include "jni/JniHelper.h"
#include "shell/bridge/HostNotifications.h"

extern "C" {

JNIEXPORT void JNICALL Java_org_qv_kav_kav_setGameOver(JNIEnv*, jobject) { HostNotifications::postGameOver(); }

JNIEXPORT void JNICALL Java_org_qv_kav_kav_getIsKavUpdate(JNIEnv*, jobject) { HostNotifications::postKavUpdate(); }

JNIEXPORT void JNICALL Java_org_qv_kav_kav_getLocationJNI(JNIEnv* env, jobject, jstring first, jstring second) {
    HostNotifications::postLocation(jnihelper::utf8FromJava(env, first), jnihelper::utf8FromJava(env, second));
}

} // extern "C"
