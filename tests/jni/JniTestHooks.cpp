// Test-only natives of the library's test build: they let the Java test run frames, make the game
// call its host, and read back what the library did. The shipped library has none of them.
#include <jni.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/GameData.h"
#include "jni/EngineEntry.h"
#include "jni/JniHelper.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/secret/StoredPassword.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/node/Node.h"
#include "stage/node/Scene.h"

namespace {

// Static natives of one Java class let a Java test drive the game, make it call its host through
// GameJavaBridge and read state back as Java values. The captured log and the location watcher
// live in globals between calls. testSurfaceCreated comes first, since it installs the log sink
// and launches the game; testFrame then moves the game on, and testShutdown takes it down.
std::mutex g_logMutex;
// Guarded by g_logMutex: the sink may run on any thread that logs, while testTakeLog empties the
// list on the Java caller's thread.
std::vector<std::string> g_log;

// Keeps every log line for testTakeLog (installed by the first test native, once the engine's
// own statics exist).
void captureLog() {
    stage::setLogSink([](stage::LogPriority, std::string_view, std::string_view message) {
        std::lock_guard lock(g_logMutex);
        // Stores a copy, because the view's text need not outlive the sink call.
        g_log.emplace_back(message);
    });
}

// A screen waiting for the location.
class LocationWatcher : public stage::Node {
public:
    static LocationWatcher* create() { return stage::createObject<LocationWatcher>(); }
    // Runs as the callback given to getGPSLocation and reads the pair from GameData at that
    // moment. Values "12" and "34" are recorded as "12|34".
    void located() {
        GameData* data = Singleton<GameData>::getInstance();
        seen.push_back(data->m_locationFirst + "|" + data->m_locationSecond);
    }
    // Static, so the record outlives the watcher that wrote it. Entries from later watchers are
    // added behind the earlier ones.
    static std::vector<std::string> seen;
};
std::vector<std::string> LocationWatcher::seen;
// This reference keeps the watcher alive between native calls; without it the pool would release
// the watcher at the next drain.
stage::RefPtr<LocationWatcher> g_watcher;

// Searches depth first, a node's own text before its children's and the children in order. A null
// node or a tree without text gives an empty string.
std::string firstText(const stage::Node* node) {
    if (!node) return {};
    if (std::string text = node->inspectText(); !text.empty()) return text;
    for (const stage::Node* child : node->children())
        if (std::string text = firstText(child); !text.empty()) return text;
    return {};
}

jstring javaString(JNIEnv* env, const std::string& text) { return jnihelper::newJavaString(env, text); }

jobjectArray javaStrings(JNIEnv* env, const std::vector<std::string>& texts) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
    for (size_t i = 0; i < texts.size(); ++i) {
        jstring s = javaString(env, texts[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
        // JNI local references otherwise last until the native returns and their number is
        // limited, so a long log could use them up.
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(stringClass);
    return array;
}

} // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_org_qv_kav_kav_testSurfaceCreated(JNIEnv*, jclass, jint w, jint h) {
    // The comma expression runs captureLog() once, on the first call, and gives the static its
    // value. It stands before the launch so that the lines logged during startup are kept too.
    static const bool logCaptured = (captureLog(), true);
    (void)logCaptured;
    return onRendererSurfaceCreated(w, h) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_qv_kav_kav_testFrame(JNIEnv*, jclass) {
    // Each call advances the game by a fixed sixtieth of a second, so game time depends on the
    // number of calls and not on the clock.
    stage::Director::instance().mainLoop(1.0 / 60.0);
}

JNIEXPORT jstring JNICALL Java_org_qv_kav_kav_testRunningText(JNIEnv* env, jclass) {
    return javaString(env, firstText(stage::Director::instance().runningScene()));
}

JNIEXPORT jstring JNICALL Java_org_qv_kav_kav_testRunningClass(JNIEnv* env, jclass) {
    stage::Scene* scene = stage::Director::instance().runningScene();
    // No scene and a scene without children both give an empty string; otherwise the first child
    // stands for the screen.
    if (!scene || scene->children().empty()) return javaString(env, "");
    return javaString(env, scene->children()[0]->className());
}

JNIEXPORT jstring JNICALL Java_org_qv_kav_kav_testServerIp(JNIEnv* env, jclass) {
    return javaString(env, GameJavaBridge::getGameServerIp());
}

JNIEXPORT jstring JNICALL Java_org_qv_kav_kav_testChannel(JNIEnv* env, jclass) {
    return javaString(env, GameJavaBridge::getChannelIdString());
}

JNIEXPORT jint JNICALL Java_org_qv_kav_kav_testVersion(JNIEnv*, jclass) { return GameJavaBridge::getAPKVersion(); }

JNIEXPORT jstring JNICALL Java_org_qv_kav_kav_testStringValue(JNIEnv* env, jclass, jstring name) {
    return javaString(env, GameJavaBridge::getJavaStringValue(jnihelper::utf8FromJava(env, name).c_str()));
}

JNIEXPORT void JNICALL Java_org_qv_kav_kav_testToast(JNIEnv* env, jclass, jbyteArray utf8) {
    // The text arrives as bytes and not as a jstring, so a test can also pass sequences that are
    // not valid UTF-8.
    GameJavaBridge::ShowToastMessage(jnihelper::bytesFromJava(env, utf8));
}

JNIEXPORT void JNICALL Java_org_qv_kav_kav_testToastFromNativeThread(JNIEnv* env, jclass, jbyteArray utf8) {
    std::string text = jnihelper::bytesFromJava(env, utf8);
    // The text is converted beforehand because env belongs to the calling thread. The new thread
    // starts unattached to the virtual machine, and join() makes the native wait until the bridge
    // call is over.
    std::thread([text] { GameJavaBridge::ShowToastMessage(text); }).join();
}

JNIEXPORT void JNICALL Java_org_qv_kav_kav_testDownload(JNIEnv* env, jclass, jbyteArray first, jbyteArray second,
                                                        jint flag) {
    GameJavaBridge::DownloadMessage(jnihelper::bytesFromJava(env, first), jnihelper::bytesFromJava(env, second), flag);
}

JNIEXPORT void JNICALL Java_org_qv_kav_kav_testUsage(JNIEnv* env, jclass, jstring event, jstring label) {
    GameJavaBridge::UMGameTest(jnihelper::utf8FromJava(env, event), jnihelper::utf8FromJava(env, label));
}

JNIEXPORT void JNICALL Java_org_qv_kav_kav_testWatchLocation(JNIEnv*, jclass) {
    // The watcher is stored before the request is made, so it is already held when the location
    // arrives.
    g_watcher = stage::RefPtr<LocationWatcher>(LocationWatcher::create());
    GameJavaBridge::getGPSLocation(g_watcher.get(), &LocationWatcher::located);
}

JNIEXPORT void JNICALL Java_org_qv_kav_kav_testDropLocationWatcher(JNIEnv*, jclass) {
    g_watcher = stage::RefPtr<LocationWatcher>();
    stage::Director::instance().mainLoop(0); // drains the pool: the watcher is gone
}

JNIEXPORT jobjectArray JNICALL Java_org_qv_kav_kav_testLocationSeen(JNIEnv* env, jclass) {
    return javaStrings(env, LocationWatcher::seen);
}

JNIEXPORT jobjectArray JNICALL Java_org_qv_kav_kav_testLocationStored(JNIEnv* env, jclass) {
    // Reads the pair straight from GameData, so the result does not depend on a watcher having
    // been called.
    GameData* data = Singleton<GameData>::getInstance();
    return javaStrings(env, {data->m_locationFirst, data->m_locationSecond});
}

JNIEXPORT jboolean JNICALL Java_org_qv_kav_kav_testLogoUpdate(JNIEnv*, jclass) {
    return Singleton<GameData>::getInstance()->getLogoUpdate() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_qv_kav_kav_testDirectorEnded(JNIEnv*, jclass) {
    return stage::Director::instance().hasEnded() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_org_qv_kav_kav_testProtect(JNIEnv* env, jclass, jstring plain) {
    auto sealed = StoredPassword::protect(jnihelper::utf8FromJava(env, plain));
    // A Java null means that protect() gave no result, which keeps failure apart from an empty
    // string.
    return sealed ? javaString(env, *sealed) : nullptr;
}

JNIEXPORT jstring JNICALL Java_org_qv_kav_kav_testUnprotect(JNIEnv* env, jclass, jstring sealed) {
    auto plain = StoredPassword::unprotect(jnihelper::utf8FromJava(env, sealed));
    return plain ? javaString(env, *plain) : nullptr;
}

JNIEXPORT jobjectArray JNICALL Java_org_qv_kav_kav_testTakeLog(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    {
        // The lines are swapped out under the lock and turned into Java strings after it is
        // released, so logging threads do not wait for the JNI work. Each line is handed out once.
        std::lock_guard lock(g_logMutex);
        lines.swap(g_log);
    }
    return javaStrings(env, lines);
}

JNIEXPORT void JNICALL Java_org_qv_kav_kav_testShutdown(JNIEnv*, jclass) {
    // The watcher goes first, then the application, then the director, so that no node is still
    // held here when the director is reset.
    g_watcher = stage::RefPtr<LocationWatcher>();
    destroyApplication();
    stage::Director::instance().reset();
}

} // extern "C"
