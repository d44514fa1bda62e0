// Library load and unload, and the start of the application.
#include "jni/EngineEntry.h"

#include <jni.h>

#include <memory>

#include "jni/JniHelper.h"
#include "jni/JniHostBridge.h"
#include "jni/JniSecretStore.h"
#include "jni/RendererEntry.h"
#include "shell/bridge/HostBridge.h"
#include "stage/app/Application.h"
#include "stage/crypto/SecretStore.h"
#include "stage/node/Director.h"
#include "stage/phone/JavaServices.h"

namespace {

JniHostBridge g_bridge;
// Holds a value from the first successful creation until destroyApplication(); this is what makes
// later surface calls return early.
std::unique_ptr<stage::Application> g_application;

} // namespace

bool onRendererSurfaceCreated(int width, int height) {
    if (g_application) return false;
    // The frame size is set before the application is created, so its launch code already finds it
    // in the director.
    stage::Director::instance().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
    g_application.reset(createApplication());
    // If no application was made the pointer stays empty, and the next surface tries again.
    if (!g_application) return false;
    g_application->applicationDidFinishLaunching();
    return true;
}

void destroyApplication() { g_application.reset(); }

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    // Without an environment for this thread the machine is still remembered, but the Java
    // services are not installed.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) env = nullptr;
    jnihelper::setJavaVM(vm, env);
    if (env) stage::java::installJavaServices(env);
    setHostBridge(&g_bridge);
    stage::SecretStore::setShared(std::make_shared<JniSecretStore>());
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    renderer::reset();
    stage::java::removeJavaServices();
    // The bridge is withdrawn only if it is still this library's own; one installed since then
    // stays in place.
    if (hostBridge() == &g_bridge) setHostBridge(nullptr);
    stage::SecretStore::setShared(nullptr);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) env = nullptr;
    // The machine is forgotten last, so it stays set during the steps above; the environment is
    // passed along for letting go of the kept classes.
    jnihelper::setJavaVM(nullptr, env);
}

} // extern "C"
