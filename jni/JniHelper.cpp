// JNI support for the host bridge, on the engine's JNI support.
#include "jni/JniHelper.h"

#include "stage/phone/JavaSupport.h"

namespace jnihelper {

void setJavaVM(JavaVM* vm, JNIEnv* env) {
    if (!vm) {
        stage::java::forgetClasses(env);
        stage::java::setJavaVM(nullptr);
        return;
    }
    stage::java::setJavaVM(vm);
    // The host class is kept now, while the loading thread can find it.
    if (env) stage::java::findClass(env, kHostClassName);
}

JavaVM* javaVM() { return stage::java::javaVM(); }

JNIEnv* threadEnv() { return stage::java::threadEnv(); }

std::optional<StaticMethod> findStaticMethod(const char* name, const char* signature) {
    stage::java::StaticMethod method = stage::java::staticMethod(kHostClassName, name, signature);
    if (!method) return std::nullopt;
    return StaticMethod{method.env, method.cls, method.id};
}

bool clearPendingException(JNIEnv* env, std::string_view where) {
    return stage::java::clearPendingException(env, where.empty() ? "(host)" : where);
}

jstring newJavaString(JNIEnv* env, std::string_view utf8) { return stage::java::newString(env, utf8); }

std::string utf8FromJava(JNIEnv* env, jstring text) { return stage::java::utf8From(env, text); }

std::string bytesFromJava(JNIEnv* env, jbyteArray bytes) { return stage::java::bytesFrom(env, bytes); }

jbyteArray newJavaBytes(JNIEnv* env, std::string_view bytes) { return stage::java::newBytes(env, bytes); }

} // namespace jnihelper
