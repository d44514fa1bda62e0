// Calls into the Java host through JNI.
#include "jni/JniHostBridge.h"

#include "jni/JniHelper.h"

using jnihelper::LocalRef;

// Forwards the game's requests to static methods of the Java host. A call asks for its method by
// name and signature on the calling thread, builds its string arguments as local references, makes
// the call and then clears a pending exception, because JNI allows few other calls while one is
// pending. Calls with an answer turn failure into an empty optional; the void ones just return, so
// their caller cannot tell. No state is kept between calls.
std::optional<std::string> JniHostBridge::getStringValue(const std::string& name) {
    // The name is used as the Java method's own name, so each value needs its own no-argument
    // method returning a String.
    auto method = jnihelper::findStaticMethod(name.c_str(), "()Ljava/lang/String;");
    if (!method) return std::nullopt;
    JNIEnv* env = method->env;
    LocalRef<jstring> value(env, static_cast<jstring>(env->CallStaticObjectMethod(method->cls, method->id)));
    // The exception test stands first so that it runs even when the result is null.
    if (jnihelper::clearPendingException(env, name) || !value) return std::nullopt;
    return jnihelper::utf8FromJava(env, value.get());
}

std::optional<int> JniHostBridge::getAPKVersion() {
    auto method = jnihelper::findStaticMethod("getAPKVersion", "()I");
    if (!method) return std::nullopt;
    jint version = method->env->CallStaticIntMethod(method->cls, method->id);
    // After a throw the returned number means nothing, so this test must come before it is used.
    if (jnihelper::clearPendingException(method->env, "getAPKVersion")) return std::nullopt;
    return static_cast<int>(version);
}

void JniHostBridge::DownloadMessage(const std::string& first, const std::string& second, int flag) {
    auto method = jnihelper::findStaticMethod("DownloadMessage", "(Ljava/lang/String;Ljava/lang/String;I)V");
    if (!method) return;
    JNIEnv* env = method->env;
    LocalRef<jstring> a(env, jnihelper::newJavaString(env, first));
    LocalRef<jstring> b(env, jnihelper::newJavaString(env, second));
    // A failed conversion leaves nothing pending, so returning here needs no clearing.
    if (!a || !b) return;
    env->CallStaticVoidMethod(method->cls, method->id, a.get(), b.get(), static_cast<jint>(flag));
    jnihelper::clearPendingException(env, "DownloadMessage");
}

void JniHostBridge::ShowToastMessage(const std::string& text) {
    auto method = jnihelper::findStaticMethod("ShowToastMessage", "(Ljava/lang/String;)V");
    if (!method) return;
    JNIEnv* env = method->env;
    LocalRef<jstring> a(env, jnihelper::newJavaString(env, text));
    if (!a) return;
    env->CallStaticVoidMethod(method->cls, method->id, a.get());
    jnihelper::clearPendingException(env, "ShowToastMessage");
}

void JniHostBridge::UMGameTest(const std::string& event, const std::string& label) {
    auto method = jnihelper::findStaticMethod("UMGameTest", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (!method) return;
    JNIEnv* env = method->env;
    LocalRef<jstring> a(env, jnihelper::newJavaString(env, event));
    LocalRef<jstring> b(env, jnihelper::newJavaString(env, label));
    if (!a || !b) return;
    env->CallStaticVoidMethod(method->cls, method->id, a.get(), b.get());
    jnihelper::clearPendingException(env, "UMGameTest");
}

void JniHostBridge::getGPSLocation() {
    auto method = jnihelper::findStaticMethod("getGPSLocation", "()V");
    if (!method) return;
    method->env->CallStaticVoidMethod(method->cls, method->id);
    jnihelper::clearPendingException(method->env, "getGPSLocation");
}
