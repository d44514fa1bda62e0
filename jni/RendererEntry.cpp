// Natives of org.qv.stage.StageRenderer: the surface, the frames, the input and the life cycle.
#include "jni/RendererEntry.h"

#include <jni.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jni/EngineEntry.h"
#include "stage/app/Application.h"
#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/node/Director.h"
#include "stage/phone/JavaSupport.h"
#include "stage/render/gles/GlesRenderer.h"
#include "stage/services/KeyValueStore.h"
#include "stage/ui/TextInput.h"

namespace renderer {
namespace {

// Turns the Java renderer's calls into engine work on one game thread. The first surface call
// fixes that thread, opens the store and builds the renderer; frame calls then work out the
// elapsed time and run the director between beginFrame and endFrame. Input and life-cycle calls go
// through onMain, which runs them at once or queues them. These globals carry the state from call
// to call, and after reset the next surface picks the main thread again.
std::unique_ptr<stage::GlesRenderer> g_renderer;
// Set only after g_mainThread is written, so a thread that loads true here may read the plain id.
std::atomic<bool> g_haveMainThread{false};
std::thread::id g_mainThread;
// Keeps the store from being opened again when the surface is recreated.
bool g_storeOpened = false;
// Time of the last frame in seconds; negative means there is none to measure from.
double g_lastFrame = -1;
int g_width = 0, g_height = 0;

// False on every thread until the first surface arrives, so work that comes earlier is queued.
bool onMainThread() { return g_haveMainThread.load() && std::this_thread::get_id() == g_mainThread; }

// Does `work` now on the main thread; from any other thread it waits for the next frame.
void onMain(std::function<void()> work) {
    if (onMainThread())
        work();
    else
        stage::MainQueue::instance().post(std::move(work));
}

// These numbers arrive from Java as plain integers, so both sides must change together.
enum TouchPhase { kBegan = 0, kMoved = 1, kEnded = 2, kCancelled = 3 };

struct TouchPoint {
    int id;
    float x, y; // pixels from the top left
};

void dispatchTouches(int phase, const std::vector<TouchPoint>& points) {
    stage::Director& director = stage::Director::instance();
    stage::TouchDispatcher& touches = director.touchDispatcher();
    for (const TouchPoint& p : points) {
        // Converted here rather than on arrival, because the director is used on the main thread.
        const stage::Vec2 at = director.framePointToDesign({p.x, p.y});
        switch (phase) {
        case kBegan: touches.touchBegan(p.id, at); break;
        case kMoved: touches.touchMoved(p.id, at); break;
        case kEnded: touches.touchEnded(p.id, at); break;
        default: touches.touchCancelled(p.id, at); break;
        }
    }
}

} // namespace

void reset() {
    if (g_renderer) g_renderer->contextLost();
    g_renderer.reset();
    // nativeDrawFrame gives the director a raw pointer to the renderer, which would dangle if it
    // were not cleared here.
    stage::Director::instance().setRenderer(nullptr);
    g_haveMainThread.store(false);
    g_storeOpened = false;
    g_lastFrame = -1;
}

} // namespace renderer

using namespace renderer;

extern "C" {

JNIEXPORT void JNICALL Java_org_qv_stage_StageRenderer_nativeSurfaceCreated(JNIEnv* env, jclass, jint width,
                                                                            jint height, jstring dataFolder) {
    // The choice holds until reset; a later surface from another thread fails the check below.
    if (!g_haveMainThread.load()) {
        g_mainThread = std::this_thread::get_id();
        g_haveMainThread.store(true);
    }
    if (!onMainThread()) {
        stage::logError("StageRenderer: a surface was created off the game's thread; ignored");
        return;
    }
    if (!g_storeOpened) {
        std::string folder = stage::java::utf8From(env, dataFolder);
        if (!folder.empty()) stage::KeyValueStore::instance().open(folder + "/" + kStoreFileName);
        g_storeOpened = true;
    }
    // A new surface means a new context: what the last renderer uploaded is gone with the old one.
    if (g_renderer) g_renderer->contextLost();
    g_renderer = std::make_unique<stage::GlesRenderer>();
    // The game can run without a renderer: nativeDrawFrame tests for null and still calls the main
    // loop.
    if (!g_renderer->valid()) g_renderer.reset();
    g_width = width;
    g_height = height;
    // The time spent between two surfaces must not count as a frame.
    g_lastFrame = -1;
    // A surface made again on the running game changes nothing more (its size comes with
    // onSurfaceChanged).
    onRendererSurfaceCreated(width, height);
}

JNIEXPORT void JNICALL Java_org_qv_stage_StageRenderer_nativeSurfaceChanged(JNIEnv*, jclass, jint width, jint height) {
    if (!onMainThread() || width <= 0 || height <= 0) return;
    g_width = width;
    g_height = height;
    stage::Director::instance().setFrameSize({float(width), float(height)});
}

JNIEXPORT void JNICALL Java_org_qv_stage_StageRenderer_nativeDrawFrame(JNIEnv*, jclass, jlong nanoTime) {
    if (!onMainThread()) return;
    stage::Director& director = stage::Director::instance();
    const double now = static_cast<double>(nanoTime) / 1e9;
    // The first frame, and a frame after a long stall (the phone slept), count one interval.
    double dt = g_lastFrame < 0 ? director.animationInterval() : now - g_lastFrame;
    // A clock that ran backwards or a gap above a quarter second is replaced by one interval.
    // Stamps 10.00 and 10.02 give about 0.02, which stays; 10 and 14 give 4, which does not.
    if (dt < 0 || dt > 0.25) dt = director.animationInterval();
    g_lastFrame = now;
    if (g_renderer) g_renderer->beginFrame(g_width, g_height);
    // Passed on every frame, since a new surface may have replaced or dropped the renderer.
    director.setRenderer(g_renderer.get());
    director.mainLoop(dt);
    if (g_renderer) g_renderer->endFrame();
}

JNIEXPORT void JNICALL Java_org_qv_stage_StageRenderer_nativeTouches(JNIEnv* env, jclass, jint phase, jintArray ids,
                                                                     jfloatArray xs, jfloatArray ys) {
    if (!ids || !xs || !ys) return;
    const jsize n = env->GetArrayLength(ids);
    // The arrays are parallel, one entry per finger, so differing lengths drop the whole event.
    if (env->GetArrayLength(xs) != n || env->GetArrayLength(ys) != n || n <= 0) return;
    std::vector<jint> idValues(static_cast<size_t>(n));
    std::vector<jfloat> xValues(static_cast<size_t>(n)), yValues(static_cast<size_t>(n));
    // The values are copied out because the queued work may run after this call returns, when the
    // Java array references are no longer valid.
    env->GetIntArrayRegion(ids, 0, n, idValues.data());
    env->GetFloatArrayRegion(xs, 0, n, xValues.data());
    env->GetFloatArrayRegion(ys, 0, n, yValues.data());
    if (stage::java::clearPendingException(env, "StageRenderer touches")) return;
    std::vector<TouchPoint> points;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) points.push_back({idValues[i], xValues[i], yValues[i]});
    // Brings an unknown phase into range: 7 becomes 3, cancelled, and -1 becomes 0, began.
    const int touchPhase = std::clamp(static_cast<int>(phase), 0, 3);
    onMain([touchPhase, points = std::move(points)] { dispatchTouches(touchPhase, points); });
}

JNIEXPORT void JNICALL Java_org_qv_stage_StageRenderer_nativeBack(JNIEnv*, jclass) {
    onMain([] { stage::Director::instance().keyDispatcher().dispatchBack(); });
}

JNIEXPORT void JNICALL Java_org_qv_stage_StageRenderer_nativeInsertText(JNIEnv* env, jclass, jstring text) {
    // Converted before queuing, since env and the string reference belong to this call and thread.
    std::string utf8 = stage::java::utf8From(env, text);
    if (utf8.empty()) return;
    onMain([utf8 = std::move(utf8)] { stage::TextInput::insertText(utf8); });
}

JNIEXPORT void JNICALL Java_org_qv_stage_StageRenderer_nativeDeleteBackward(JNIEnv*, jclass) {
    onMain([] { stage::TextInput::deleteBackward(); });
}

JNIEXPORT void JNICALL Java_org_qv_stage_StageRenderer_nativeSubmitText(JNIEnv*, jclass) {
    onMain([] { stage::TextInput::submit(); });
}

JNIEXPORT void JNICALL Java_org_qv_stage_StageRenderer_nativePause(JNIEnv*, jclass) {
    onMain([] {
        // Looked up when the work runs, not when it is queued; without an application nothing
        // happens.
        if (stage::Application* app = stage::Application::current()) app->applicationDidEnterBackground();
    });
}

JNIEXPORT void JNICALL Java_org_qv_stage_StageRenderer_nativeResume(JNIEnv*, jclass) {
    onMain([] {
        g_lastFrame = -1; // the time in the background is not a frame
        if (stage::Application* app = stage::Application::current()) app->applicationWillEnterForeground();
    });
}

} // extern "C"
