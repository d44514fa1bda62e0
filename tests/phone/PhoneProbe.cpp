// Test-only natives for the phone test (class kavtest.Probe): the embedded servers, an EGL surface
// standing in for the phone's GL view, and what the test reads back from the running game. The
// shipped library has none of them.
#include <jni.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerHost.h"
#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/node/Director.h"
#include "stage/node/Node.h"
#include "stage/node/Scene.h"
#include "stage/phone/JavaHttpClient.h"
#include "stage/phone/JavaSupport.h"
#include "stage/render/gles/EglOffscreen.h"
#include "stage/services/KeyValueStore.h"

namespace {

std::unique_ptr<kav::server::ServerHost> g_servers;
std::unique_ptr<stage::EglOffscreen> g_surface;
std::mutex g_logMutex;
std::vector<std::string> g_log;

// The topmost visible node with `tag` (the last in drawing order), or null.
const stage::Node* findTag(const stage::Node* node, int tag, const stage::Node* found = nullptr) {
    if (!node || !node->isVisible()) return found;
    if (node->tag() == tag) found = node;
    for (const stage::Node* child : node->children()) found = findTag(child, tag, found);
    return found;
}

jobjectArray javaStrings(JNIEnv* env, const std::vector<std::string>& texts) {
    stage::java::LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass.get(), nullptr);
    for (size_t i = 0; i < texts.size(); ++i) {
        stage::java::LocalRef<jstring> s(env, stage::java::newString(env, texts[i]));
        env->SetObjectArrayElement(array, static_cast<jsize>(i), s.get());
    }
    return array;
}

} // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_kavtest_Probe_startServers(JNIEnv* env, jclass, jstring dataDir) {
    kav::server::ServerConfig config;
    config.dataDir = stage::java::utf8From(env, dataDir);
    config.host = "127.0.0.1";
    g_servers = std::make_unique<kav::server::ServerHost>(std::move(config));
    std::string error;
    if (!g_servers->start(&error)) {
        g_servers.reset();
        return stage::java::newString(env, "error: " + error);
    }
    return stage::java::newString(env, g_servers->accountUrl());
}

JNIEXPORT void JNICALL Java_kavtest_Probe_stopServers(JNIEnv*, jclass) {
    if (g_servers) g_servers->stop();
    g_servers.reset();
}

JNIEXPORT jstring JNICALL Java_kavtest_Probe_makeGlSurface(JNIEnv* env, jclass, jint width, jint height) {
    g_surface = std::make_unique<stage::EglOffscreen>(width, height);
    return stage::java::newString(env, g_surface->valid() ? "" : g_surface->error());
}

JNIEXPORT void JNICALL Java_kavtest_Probe_captureLog(JNIEnv*, jclass) {
    stage::setLogSink([](stage::LogPriority, std::string_view, std::string_view message) {
        std::lock_guard lock(g_logMutex);
        g_log.emplace_back(message);
    });
}

JNIEXPORT jobjectArray JNICALL Java_kavtest_Probe_takeLog(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(g_logMutex);
        lines.swap(g_log);
    }
    return javaStrings(env, lines);
}

// The pixel (0xAARRGGBB) at (x, y) from the top left of the surface.
JNIEXPORT jint JNICALL Java_kavtest_Probe_pixel(JNIEnv*, jclass, jint x, jint y) {
    if (!g_surface) return 0;
    stage::Color4B c = g_surface->pixel(x, y);
    return static_cast<jint>((uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b);
}

JNIEXPORT jstring JNICALL Java_kavtest_Probe_runningScreen(JNIEnv* env, jclass) {
    stage::Scene* scene = stage::Director::instance().runningScene();
    if (!scene || scene->children().empty()) return stage::java::newString(env, "");
    return stage::java::newString(env, scene->children()[0]->className());
}

JNIEXPORT jlong JNICALL Java_kavtest_Probe_frames(JNIEnv*, jclass) {
    return static_cast<jlong>(stage::Director::instance().frameCount());
}

// The centre of the topmost visible node with `tag`, in surface pixels from the top left; null
// when there is none.
JNIEXPORT jfloatArray JNICALL Java_kavtest_Probe_centreOfTag(JNIEnv* env, jclass, jint tag) {
    stage::Director& director = stage::Director::instance();
    const stage::Node* node = findTag(director.runningScene(), tag);
    if (!node) return nullptr;
    const stage::Size size = node->contentSize();
    const stage::Vec2 centre = node->convertToWorldSpace({size.width / 2, size.height / 2});
    const stage::Size design = director.designSize(), frame = director.frameSize();
    const jfloat xy[2] = {centre.x * frame.width / design.width,
                          (design.height - centre.y) * frame.height / design.height};
    jfloatArray out = env->NewFloatArray(2);
    env->SetFloatArrayRegion(out, 0, 2, xy);
    return out;
}

// Blocks, in real time up to `seconds`, until every exchange handed to the HTTP helper has reported
// back (its completion then runs on the next frame). False on timeout.
JNIEXPORT jboolean JNICALL Java_kavtest_Probe_waitNet(JNIEnv*, jclass, jdouble seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (stage::java::exchangesInFlight() > 0) {
        if (std::chrono::steady_clock::now() > until) return JNI_FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return JNI_TRUE;
}

JNIEXPORT jstring JNICALL Java_kavtest_Probe_storeString(JNIEnv* env, jclass, jstring key) {
    return stage::java::newString(env, stage::KeyValueStore::instance().getString(stage::java::utf8From(env, key)));
}

JNIEXPORT jstring JNICALL Java_kavtest_Probe_storePath(JNIEnv* env, jclass) {
    return stage::java::newString(env, stage::KeyValueStore::instance().path());
}

} // extern "C"

// ---- HTTP through the helper, seen from the game's side -------------------------------------

#include "stage/net/HttpClient.h"
#include "stage/text/Label.h"

namespace {

std::thread::id g_frameThread;
std::vector<std::string> g_httpResults;

} // namespace

extern "C" {

// Posts `body` to `url` with the game's HTTP client; the completion records
// "<succeeded>|<status>|<body bytes>|<on the frame thread>|<error>".
JNIEXPORT void JNICALL Java_kavtest_Probe_httpPost(JNIEnv* env, jclass, jstring url, jbyteArray body) {
    g_frameThread = std::this_thread::get_id();
    stage::HttpRequest request;
    request.url = stage::java::utf8From(env, url);
    std::string bytes = stage::java::bytesFrom(env, body);
    request.body.assign(bytes.begin(), bytes.end());
    request.timeoutSeconds = 10;
    stage::HttpClient::shared().post(std::move(request), [](const stage::HttpResponse& r) {
        g_httpResults.push_back(std::string(r.succeeded ? "ok" : "failed") + "|" + std::to_string(r.httpStatus) + "|" +
                                std::to_string(r.body.size()) + "|" +
                                (std::this_thread::get_id() == g_frameThread ? "main" : "other") + "|" + r.errorText);
    });
}

JNIEXPORT jobjectArray JNICALL Java_kavtest_Probe_httpResults(JNIEnv* env, jclass) {
    std::vector<std::string> results;
    results.swap(g_httpResults);
    return javaStrings(env, results);
}

JNIEXPORT jint JNICALL Java_kavtest_Probe_httpPending(JNIEnv*, jclass) { return stage::HttpClient::shared().pending(); }

// The text of the first label under the topmost visible node with `tag`.
JNIEXPORT jstring JNICALL Java_kavtest_Probe_textOfTag(JNIEnv* env, jclass, jint tag) {
    const stage::Node* node = findTag(stage::Director::instance().runningScene(), tag);
    std::vector<const stage::Node*> open{node};
    while (!open.empty()) {
        const stage::Node* n = open.back();
        open.pop_back();
        if (!n) continue;
        if (std::string text = n->inspectText(); !text.empty()) return stage::java::newString(env, text);
        for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) open.push_back(*it);
    }
    return stage::java::newString(env, "");
}

} // extern "C"
