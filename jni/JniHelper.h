// Our small JNI support: the virtual machine the library was loaded into, an environment for the
// calling thread (attached when needed, detached when the thread ends), the host class, static
// methods found by name and signature, local references that release themselves, pending Java
// exceptions checked, logged and cleared, and string conversion that any bytes survive.
#pragma once
#include <jni.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace jnihelper {

// The host class whose static methods the game calls.
inline constexpr const char* kHostClassName = "org/qv/kav/kav";

// Remembers the virtual machine (at load) and, when the class can be found from this thread, a
// global reference to the host class. Null forgets both (at unload).
void setJavaVM(JavaVM* vm, JNIEnv* env);
JavaVM* javaVM();
// The environment of the calling thread, attaching it to the machine when it is not; null when no
// machine is known or attaching fails. A thread attached here is detached when it ends.
JNIEnv* threadEnv();

// A local reference deleted when it goes out of scope.
template <class T>
class LocalRef {
public:
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    LocalRef(LocalRef&& o) noexcept : env_(o.env_), ref_(std::exchange(o.ref_, nullptr)) {}
    ~LocalRef() { if (ref_) env_->DeleteLocalRef(ref_); }
    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    JNIEnv* env_;
    T ref_;
};

// A static method of the host class, found for the calling thread.
struct StaticMethod {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;      // global reference; not to be deleted
    jmethodID id = nullptr;
};

// The host's static method `name` with `signature`; nothing (and no pending exception) when the
// machine, the class or the method is missing.
std::optional<StaticMethod> findStaticMethod(const char* name, const char* signature);

// True when a Java exception was pending: it is logged (with `where`) and cleared.
bool clearPendingException(JNIEnv* env, std::string_view where);

// A Java string of UTF-8 text (bad bytes become U+FFFD); null (nothing pending) when it cannot be made.
jstring newJavaString(JNIEnv* env, std::string_view utf8);
// The UTF-8 text of a Java string; "" for null.
std::string utf8FromJava(JNIEnv* env, jstring text);
// The bytes of a Java byte array; "" for null.
std::string bytesFromJava(JNIEnv* env, jbyteArray bytes);
// A Java byte array of `bytes`; null (nothing pending) when it cannot be made.
jbyteArray newJavaBytes(JNIEnv* env, std::string_view bytes);

} // namespace jnihelper
