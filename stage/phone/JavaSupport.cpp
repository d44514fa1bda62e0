// JNI support for the engine's Java helpers and the game's host bridge.
#include "stage/phone/JavaSupport.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "stage/base/Log.h"
#include "stage/phone/Utf16.h"

namespace stage::java {
namespace {

// Gives native code on any thread a way to call static Java methods and exchange text and bytes
// with them. The machine pointer is set first; from it a call obtains the thread's environment,
// then a class from a shared table of global references, then the method. Callers must check for
// an exception after each Java call, because a pending one blocks most further JNI use. The class
// table is guarded by a mutex, while environments and local references belong to one thread.
std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_classMutex;
std::map<std::string, jclass>* g_classes = new std::map<std::string, jclass>(); // global references

// Detaches, when the thread ends, a thread that threadEnv() attached.
struct AttachedThread {
    // Stays null on threads that were attached by others, such as Java's own, so the destructor
    // leaves those alone.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

} // namespace

void setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* javaVM() { return g_vm.load(); }

JNIEnv* threadEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (state == JNI_OK) return env;
    // Anything but "detached", such as an unsupported JNI version, cannot be cured by attaching.
    if (state != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    // Using the thread-local object here also makes sure its destructor runs at thread end.
    t_attached.vm = vm;
    return env;
}

jclass findClass(JNIEnv* env, const char* name) {
    if (!env) return nullptr;
    // Held across the lookup so that two threads cannot both create a global reference for one
    // name. Failures are not stored, so a missing class is searched for again next time.
    std::lock_guard lock(g_classMutex);
    if (auto it = g_classes->find(name); it != g_classes->end()) return it->second;
    LocalRef<jclass> local(env, env->FindClass(name));
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (!local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local.get()));
    if (global) g_classes->emplace(name, global);
    return global;
}

// Class handles given out earlier are invalid afterwards. Without an environment the references
// cannot be deleted and only the table is emptied.
void forgetClasses(JNIEnv* env) {
    std::lock_guard lock(g_classMutex);
    if (env) {
        for (auto& [name, cls] : *g_classes) env->DeleteGlobalRef(cls);
    }
    g_classes->clear();
}

StaticMethod staticMethod(const char* className, const char* name, const char* signature) {
    JNIEnv* env = threadEnv();
    if (!env) return {};
    jclass cls = findClass(env, className);
    if (!cls) return {};
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    // A missing method raises NoSuchMethodError; for the caller that only means "no such method".
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    if (!id) return {};
    // The class may be used on any thread, but env is valid only on the calling one, so the result
    // must not be passed to another thread.
    return {env, cls, id};
}

bool clearPendingException(JNIEnv* env, std::string_view where) {
    if (!env->ExceptionCheck()) return false;
    // The throwable is fetched before clearing, which would lose it, and cleared before
    // toString(), which may not be called while it is pending.
    LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    if (where.empty()) return true;
    std::string what = "(unknown)";
    LocalRef<jclass> objectClass(env, env->FindClass("java/lang/Object"));
    if (!env->ExceptionCheck() && objectClass && thrown) {
        jmethodID toString = env->GetMethodID(objectClass.get(), "toString", "()Ljava/lang/String;");
        if (!env->ExceptionCheck() && toString) {
            LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(thrown.get(), toString)));
            if (!env->ExceptionCheck()) what = utf8From(env, text.get());
        }
    }
    // Drops an exception raised while describing the first one; the message then keeps
    // "(unknown)".
    if (env->ExceptionCheck()) env->ExceptionClear();
    logError("host call " + std::string(where) + " threw " + what);
    return true;
}

jstring newString(JNIEnv* env, std::string_view utf8) {
    std::u16string utf16 = utf8ToUtf16(utf8);
    // NewString takes UTF-16 with a length, so embedded zeros and characters past U+FFFF survive;
    // NewStringUTF would expect Java's modified UTF-8.
    jstring text = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (clearPendingException(env, "NewString")) return nullptr;
    return text;
}

std::string utf8From(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    if (clearPendingException(env, "GetStringRegion")) return {};
    return utf16ToUtf8(utf16);
}

std::string bytesFrom(JNIEnv* env, jbyteArray bytes) {
    if (!bytes) return {};
    jsize length = env->GetArrayLength(bytes);
    std::string out(static_cast<size_t>(length), '\0');
    if (length > 0) env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(out.data()));
    if (clearPendingException(env, "GetByteArrayRegion")) return {};
    return out;
}

jbyteArray newBytes(JNIEnv* env, std::string_view bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    if (clearPendingException(env, "NewByteArray") || !array) return nullptr;
    // An empty input still yields a real array of length zero, so null from here means failure
    // only.
    if (!bytes.empty())
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                                reinterpret_cast<const jbyte*>(bytes.data()));
    if (clearPendingException(env, "SetByteArrayRegion")) {
        env->DeleteLocalRef(array);
        return nullptr;
    }
    return array;
}

} // namespace stage::java
