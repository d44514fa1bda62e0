// The host key store behind the stored password.
#include "jni/JniSecretStore.h"

#include "jni/JniHelper.h"

namespace {

// Seals and opens secrets by passing bytes through the Java host, with prefixed base64 as the text
// form. Sealing calls the host, then encodes; opening checks the prefix, decodes, then calls the
// host. A failed step gives an empty optional in both directions.
constexpr std::string_view kSealedPrefix = "ks1:";

// Calls the host's byte-array method `name`; nothing when it is missing, throws or returns null.
std::optional<std::string> callBytesMethod(const char* name, std::string_view input) {
    auto method = jnihelper::findStaticMethod(name, "([B)[B");
    if (!method) return std::nullopt;
    JNIEnv* env = method->env;
    jnihelper::LocalRef<jbyteArray> in(env, jnihelper::newJavaBytes(env, input));
    if (!in) return std::nullopt;
    jnihelper::LocalRef<jbyteArray> out(
        env, static_cast<jbyteArray>(env->CallStaticObjectMethod(method->cls, method->id, in.get())));
    if (jnihelper::clearPendingException(env, name) || !out) return std::nullopt;
    return jnihelper::bytesFromJava(env, out.get());
}

} // namespace

std::optional<std::string> JniSecretStore::seal(std::string_view plain) {
    std::optional<std::string> sealed = callBytesMethod("protectSecret", plain);
    // Empty host bytes count as failure; otherwise the result would be a bare "ks1:".
    if (!sealed || sealed->empty()) return std::nullopt;
    return std::string(kSealedPrefix) + stage::bytesToBase64(*sealed);
}

std::optional<std::string> JniSecretStore::open(std::string_view sealed) {
    // substr shortens its length to fit, so text shorter than the prefix just compares unequal.
    if (sealed.substr(0, kSealedPrefix.size()) != kSealedPrefix) return std::nullopt;
    std::optional<std::string> bytes = stage::base64ToBytes(sealed.substr(kSealedPrefix.size()));
    if (!bytes) return std::nullopt;
    return callBytesMethod("unprotectSecret", *bytes);
}
