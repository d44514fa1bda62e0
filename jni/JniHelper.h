// The host bridge's JNI support, on the engine's (stage/phone/JavaSupport.h): the host class,
// its static methods found by name and signature, and the engine's text conversion and exception
// handling under the names the bridge uses.
#pragma once
#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

#include "stage/phone/JavaSupport.h"

namespace jnihelper {

// The host class whose static methods the game calls.
inline constexpr const char* kHostClassName = "org/qv/kav/kav";

// Remembers the virtual machine (at load) and, when the class can be found from this thread, a
// global reference to the host class. Null forgets both, and every kept class (at unload).
void setJavaVM(JavaVM* vm, JNIEnv* env);
JavaVM* javaVM();
// The environment of the calling thread, attaching it to the machine when it is not; null when no
// machine is known or attaching fails. A thread attached here is detached when it ends.
JNIEnv* threadEnv();

// A local reference deleted when it goes out of scope.
template <class T>
using LocalRef = stage::java::LocalRef<T>;

// A static method of the host class, found for the calling thread.
struct StaticMethod {
    JNIEnv* env = nullptr;
    jclass cls = nullptr; // global reference; not to be deleted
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
