// The engine's JNI support on the phone: the virtual machine the library was loaded into, an
// environment for the calling thread (attached when needed, detached when the thread ends), classes
// of the engine's Java package kept from load time (a thread attached later could not find them),
// local references that release themselves, pending Java exceptions checked and cleared, and text
// conversion that any bytes survive.
#pragma once
#include <jni.h>

#include <string>
#include <string_view>
#include <utility>

namespace stage::java {

// Remembers the machine (at load; null at unload).
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();
// The environment of the calling thread, attaching it when it is not; null when no machine is
// known or attaching fails. A thread attached here is detached when it ends.
JNIEnv* threadEnv();

// A global reference to the class `name` ("org/qv/stage/StageHttp"), found with `env` the first
// time (call it at load for every class used later); null (nothing pending) when it is missing.
jclass findClass(JNIEnv* env, const char* name);
// Drops every kept class (at unload).
void forgetClasses(JNIEnv* env);

// A local reference deleted when it goes out of scope.
template <class T>
class LocalRef {
public:
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    LocalRef(LocalRef&& o) noexcept : env_(o.env_), ref_(std::exchange(o.ref_, nullptr)) {}
    ~LocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    JNIEnv* env_;
    T ref_;
};

// A static method of a kept class for the calling thread; `env` null when anything is missing.
struct StaticMethod {
    JNIEnv* env = nullptr;
    jclass cls = nullptr; // global reference; not to be deleted
    jmethodID id = nullptr;
    explicit operator bool() const { return env && cls && id; }
};
StaticMethod staticMethod(const char* className, const char* name, const char* signature);

// True when a Java exception was pending: it is cleared and, when `where` is not empty, logged.
bool clearPendingException(JNIEnv* env, std::string_view where);

// A Java string of UTF-8 text (bad bytes become U+FFFD); null (nothing pending) when it cannot be made.
jstring newString(JNIEnv* env, std::string_view utf8);
// The UTF-8 text of a Java string; "" for null.
std::string utf8From(JNIEnv* env, jstring text);
// The bytes of a Java byte array; "" for null.
std::string bytesFrom(JNIEnv* env, jbyteArray bytes);
// A Java byte array of `bytes`; null (nothing pending) when it cannot be made.
jbyteArray newBytes(JNIEnv* env, std::string_view bytes);

} // namespace stage::java
