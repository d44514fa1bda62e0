// Assets, audio and the log through the engine's Java helpers.
#include "stage/phone/JavaServices.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/audio/AudioEngine.h"
#include "stage/base/Log.h"
#include "stage/phone/JavaSupport.h"
#include "stage/services/FileUtils.h"

namespace stage::java {
namespace {

// ---- Assets ------------------------------------------------------------------------------------

class JavaAssetSource final : public AssetSource {
public:
    // Gives nullopt when the helper, the name, the call or the returned array fails; an empty
    // asset is a present but empty vector. The method is looked up on each call, so the object
    // keeps no JNI state and isn't tied to one thread.
    std::optional<std::vector<uint8_t>> read(const std::string& name) const override {
        StaticMethod method = staticMethod(kAssetsClass, "read", "(Ljava/lang/String;)[B");
        if (!method) return std::nullopt;
        JNIEnv* env = method.env;
        LocalRef<jstring> javaName(env, newString(env, name));
        if (!javaName) return std::nullopt;
        LocalRef<jbyteArray> bytes(
            env, static_cast<jbyteArray>(env->CallStaticObjectMethod(method.cls, method.id, javaName.get())));
        // The exception check comes first so that a pending exception is cleared even when the
        // array is null; most JNI calls are not allowed while one is pending.
        if (clearPendingException(env, "StageAssets.read") || !bytes) return std::nullopt;
        std::string raw = bytesFrom(env, bytes.get());
        return std::vector<uint8_t>(raw.begin(), raw.end());
    }
    // Any failure on the way counts as "not there", so false does not prove that the asset is
    // missing.
    bool exists(const std::string& name) const override {
        StaticMethod method = staticMethod(kAssetsClass, "exists", "(Ljava/lang/String;)Z");
        if (!method) return false;
        JNIEnv* env = method.env;
        LocalRef<jstring> javaName(env, newString(env, name));
        if (!javaName) return false;
        jboolean found = env->CallStaticBooleanMethod(method.cls, method.id, javaName.get());
        // After a Java exception the returned value has no meaning, so it is looked at only once
        // this check has passed.
        if (clearPendingException(env, "StageAssets.exists")) return false;
        return found == JNI_TRUE;
    }
};

// ---- Audio -------------------------------------------------------------------------------------

// Calls StageAudio.<name>(<signature>) with the arguments; exceptions are logged and cleared.
template <class... Args>
void callAudio(const char* name, const char* signature, Args... args) {
    StaticMethod method = staticMethod(kAudioClass, name, signature);
    if (!method) return;
    // The arguments pass through C variadics, where the compiler cannot compare them with the
    // signature string. Callers must therefore give exact JNI types, such as jint for I, jfloat
    // for F and jboolean for Z.
    method.env->CallStaticVoidMethod(method.cls, method.id, args...);
    clearPendingException(method.env, std::string("StageAudio.") + name);
}

// Kept apart from callAudio() because the Java string has to be made with the environment found
// here and must live until the call has returned.
void callAudioWithAsset(const char* name, const char* signature, const std::string& asset, jboolean flag) {
    StaticMethod method = staticMethod(kAudioClass, name, signature);
    if (!method) return;
    LocalRef<jstring> javaAsset(method.env, newString(method.env, asset));
    if (!javaAsset) return;
    method.env->CallStaticVoidMethod(method.cls, method.id, javaAsset.get(), flag);
    clearPendingException(method.env, std::string("StageAudio.") + name);
}

class JavaAudio final : public AudioEngine {
public:
    void preloadMusic(const std::string& asset) override {
        StaticMethod method = staticMethod(kAudioClass, "preloadMusic", "(Ljava/lang/String;)V");
        if (!method) return;
        // The local reference is released on return, which matters on a natively attached thread:
        // it has no Java frame whose end would free it.
        LocalRef<jstring> javaAsset(method.env, newString(method.env, asset));
        if (!javaAsset) return;
        method.env->CallStaticVoidMethod(method.cls, method.id, javaAsset.get());
        clearPendingException(method.env, "StageAudio.preloadMusic");
    }
    void playMusic(const std::string& asset, bool loop) override {
        callAudioWithAsset("playMusic", "(Ljava/lang/String;Z)V", asset, loop ? JNI_TRUE : JNI_FALSE);
    }
    void stopMusic(bool release) override { callAudio("stopMusic", "(Z)V", release ? JNI_TRUE : JNI_FALSE); }
    void pauseMusic() override { callAudio("pauseMusic", "()V"); }
    void resumeMusic() override { callAudio("resumeMusic", "()V"); }
    // Asks Java each time rather than tracking play and stop here; a missing helper or an
    // exception reads as "not playing".
    bool isMusicPlaying() const override {
        StaticMethod method = staticMethod(kAudioClass, "isMusicPlaying", "()Z");
        if (!method) return false;
        jboolean playing = method.env->CallStaticBooleanMethod(method.cls, method.id);
        if (clearPendingException(method.env, "StageAudio.isMusicPlaying")) return false;
        return playing == JNI_TRUE;
    }
    void setMusicVolume(float volume) override {
        // The clamped value is kept on this side, so the getter answers without a Java call and
        // even when the helper is missing. A volume of 1.5 is stored, sent and reported as 1.
        musicVolume_ = clampVolume(volume);
        callAudio("setMusicVolume", "(F)V", static_cast<jfloat>(musicVolume_));
    }
    float musicVolume() const override { return musicVolume_; }
    // Returns the helper's id for the effect, or 0 when none was started. Java ids of zero or
    // below are folded into 0, so a caller has a single failure value to test.
    unsigned playEffect(const std::string& asset, bool loop) override {
        StaticMethod method = staticMethod(kAudioClass, "playEffect", "(Ljava/lang/String;Z)I");
        if (!method) return 0;
        LocalRef<jstring> javaAsset(method.env, newString(method.env, asset));
        if (!javaAsset) return 0;
        jint id = method.env->CallStaticIntMethod(method.cls, method.id, javaAsset.get(), loop ? JNI_TRUE : JNI_FALSE);
        if (clearPendingException(method.env, "StageAudio.playEffect") || id <= 0) return 0;
        return static_cast<unsigned>(id);
    }
    // Ids from playEffect() began as positive jints, so the cast back gives the same number. An id
    // of 0 is not filtered and reaches Java as it is.
    void stopEffect(unsigned id) override { callAudio("stopEffect", "(I)V", static_cast<jint>(id)); }
    void pauseAllEffects() override { callAudio("pauseAllEffects", "()V"); }
    void resumeAllEffects() override { callAudio("resumeAllEffects", "()V"); }
    void stopAllEffects() override { callAudio("stopAllEffects", "()V"); }
    void setEffectsVolume(float volume) override {
        effectsVolume_ = clampVolume(volume);
        callAudio("setEffectsVolume", "(F)V", static_cast<jfloat>(effectsVolume_));
    }
    float effectsVolume() const override { return effectsVolume_; }

private:
    static float clampVolume(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
    // Both start at full volume on this side; Java hears of a volume only when a setter runs.
    float musicVolume_ = 1, effectsVolume_ = 1;
};

// ---- Log ---------------------------------------------------------------------------------------

// Writes a line through StageLog.write(priority, tag, message); false when Java cannot take it.
// Runs under the log's lock: nothing here may log.
bool writeToJava(LogPriority priority, std::string_view tag, std::string_view message) {
    JNIEnv* env = threadEnv();
    // With an exception already pending the Java call cannot be made, and clearing it here would
    // hide it from the code that has to handle it. The line goes to the fallback instead.
    if (!env || env->ExceptionCheck()) return false;
    jclass cls = findClass(env, kLogClass);
    if (!cls) return false;
    jmethodID id = env->GetStaticMethodID(cls, "write", "(ILjava/lang/String;Ljava/lang/String;)V");
    // The empty place name makes clearPendingException() clear without logging; a logged message
    // would come back into the log while its lock is held.
    if (clearPendingException(env, {}) || !id) return false;
    LocalRef<jstring> javaTag(env, newString(env, tag));
    LocalRef<jstring> javaMessage(env, newString(env, message));
    if (!javaTag || !javaMessage) return false;
    // Java receives 1 for an error and 0 for every other priority.
    env->CallStaticVoidMethod(cls, id, static_cast<jint>(priority == LogPriority::Error ? 1 : 0), javaTag.get(),
                              javaMessage.get());
    // An exception from the write itself counts as not written, so the installed writer prints the
    // line to stderr.
    return !clearPendingException(env, {});
}

} // namespace

void installJavaServices(JNIEnv* env) {
    // This first pass fills the class table while the loading thread's environment is at hand; the
    // later lookups here and on other threads then hit the table. A missing class is harmless at
    // this point, as each service below tests for its own. The HTTP class is only looked up, for
    // JavaHttpClient::post() to use later.
    for (const char* name : {kAssetsClass, kHttpClass, kAudioClass, kLogClass}) findClass(env, name);
    if (findClass(env, kLogClass)) {
        setLogWriter([](LogPriority priority, std::string_view tag, std::string_view message) {
            if (!writeToJava(priority, tag, message)) {
                // The views need not end in a zero byte, so their lengths are passed through %.*s.
                std::fprintf(stderr, "%c/%.*s: %.*s\n", priority == LogPriority::Error ? 'E' : 'D',
                             static_cast<int>(tag.size()), tag.data(), static_cast<int>(message.size()),
                             message.data());
            }
        });
    }
    if (findClass(env, kAssetsClass)) {
        FileUtils::instance().setAssetRoot("");
        FileUtils::instance().setAssetSource(std::make_shared<JavaAssetSource>());
    }
    if (findClass(env, kAudioClass)) AudioEngine::setShared(std::make_shared<JavaAudio>());
}

// Undoes the installation without asking which services were really installed. The log writer goes
// last, so it is still in place while the audio engine and the asset source are let go.
void removeJavaServices() {
    AudioEngine::setShared(nullptr);
    FileUtils::instance().setAssetSource(nullptr);
    setLogWriter({});
}

} // namespace stage::java
