// Scene switching and the debug log.
#include "shell/App.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "shell/sound/SoundCache.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"

namespace {

// A null layer still gives a scene, just an empty one, so the director always receives a scene to
// run, push or replace with.
stage::Scene* sceneWith(stage::Layer* layer) {
    stage::Scene* scene = stage::Scene::create();
    if (layer) scene->addChild(layer);
    return scene;
}

} // namespace

void App::run(stage::Layer* layer) { stage::Director::instance().runWithScene(sceneWith(layer)); }

void App::push(stage::Layer* layer) { stage::Director::instance().pushScene(sceneWith(layer)); }

void App::replace(stage::Layer* layer) { stage::Director::instance().replaceScene(sceneWith(layer)); }

void App::onCreate() {
    appLog("App::onCreate");
    // Counterpart of the purge in onDestroy.
    SoundCache::reopenAfterPurge();
}

void App::onDestroy() {
    appLog("App::onDestroy");
    SoundCache::purgedShardSoundCache();
}

void App::appDidEnterBackground() { SoundCache::sharedSoundCache()->soundDidEnterBackground(); }

void App::appWillEnterForeground() { SoundCache::sharedSoundCache()->soundWillEnterForeground(); }

void App::appLog(const char* format, ...) {
    if (!format) return;
    // Static, so 16 KB stay off the stack, and one per thread, so lines formatted at the same time
    // don't overwrite each other.
    static thread_local char buffer[kLogLineLimit + 1];
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0) return;
    // vsnprintf returns the length the full text would have had, not what it stored: for 20000
    // characters the view must stop at 16384, or it would run past the buffer.
    size_t length = std::min<size_t>(static_cast<size_t>(written), kLogLineLimit);
    stage::logLine(stage::LogPriority::Debug, "stage", std::string_view(buffer, length));
}
