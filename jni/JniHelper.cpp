// JNI support for the host bridge.
#include "jni/JniHelper.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "jni/Utf16.h"
#include "stage/base/Log.h"

namespace jnihelper {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_classMutex;
jclass g_hostClass = nullptr;   // global reference

// Detaches, when the thread ends, a thread that threadEnv() attached.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

// Finds the host class with `env` and keeps a global reference (the class cannot be found from a
// natively attached thread on every platform, so the first thread that can find it keeps it).
jclass hostClass(JNIEnv* env) {
    std::lock_guard lock(g_classMutex);
    if (g_hostClass) return g_hostClass;
    LocalRef<jclass> local(env, env->FindClass(kHostClassName));
    if (clearPendingException(env, "FindClass org/qv/kav/kav") || !local) return nullptr;
    g_hostClass = static_cast<jclass>(env->NewGlobalRef(local.get()));
    return g_hostClass;
}

} // namespace

void setJavaVM(JavaVM* vm, JNIEnv* env) {
    if (!vm) {
        std::lock_guard lock(g_classMutex);
        if (g_hostClass && env) env->DeleteGlobalRef(g_hostClass);
        g_hostClass = nullptr;
        g_vm.store(nullptr);
        return;
    }
    g_vm.store(vm);
    if (env) hostClass(env);
}

JavaVM* javaVM() { return g_vm.load(); }

JNIEnv* threadEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    t_attached.vm = vm;
    return env;
}

std::optional<StaticMethod> findStaticMethod(const char* name, const char* signature) {
    JNIEnv* env = threadEnv();
    if (!env) return std::nullopt;
    jclass cls = hostClass(env);
    if (!cls) return std::nullopt;
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    // A missing method raises NoSuchMethodError; for the game that only means "no such method".
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return std::nullopt;
    }
    if (!id) return std::nullopt;
    return StaticMethod{env, cls, id};
}

bool clearPendingException(JNIEnv* env, std::string_view where) {
    if (!env->ExceptionCheck()) return false;
    LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    std::string what = "(unknown)";
    LocalRef<jclass> objectClass(env, env->FindClass("java/lang/Object"));
    if (!env->ExceptionCheck() && objectClass && thrown) {
        jmethodID toString = env->GetMethodID(objectClass.get(), "toString", "()Ljava/lang/String;");
        if (!env->ExceptionCheck() && toString) {
            LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(thrown.get(), toString)));
            if (!env->ExceptionCheck()) what = utf8FromJava(env, text.get());
        }
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    stage::logError("host call " + std::string(where) + " threw " + what);
    return true;
}

jstring newJavaString(JNIEnv* env, std::string_view utf8) {
    std::u16string utf16 = utf8ToUtf16(utf8);
    jstring text = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (clearPendingException(env, "NewString")) return nullptr;
    return text;
}

std::string utf8FromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    if (clearPendingException(env, "GetStringRegion")) return {};
    return utf16ToUtf8(utf16);
}

std::string bytesFromJava(JNIEnv* env, jbyteArray bytes) {
    if (!bytes) return {};
    jsize length = env->GetArrayLength(bytes);
    std::string out(static_cast<size_t>(length), '\0');
    if (length > 0) env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(out.data()));
    if (clearPendingException(env, "GetByteArrayRegion")) return {};
    return out;
}

jbyteArray newJavaBytes(JNIEnv* env, std::string_view bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    if (clearPendingException(env, "NewByteArray") || !array) return nullptr;
    if (!bytes.empty())
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    if (clearPendingException(env, "SetByteArrayRegion")) {
        env->DeleteLocalRef(array);
        return nullptr;
    }
    return array;
}

} // namespace jnihelper
