// The phone's services behind the engine's interfaces, each over a small Java helper of the
// engine's package "org/qv/stage": assets (StageAssets), HTTP POST (StageHttp), audio (StageAudio)
// and the log (StageLog). The key/value store needs no helper: it is a file in the application's
// own folder, which the renderer class hands over.
#pragma once
#include <jni.h>

namespace stage::java {

inline constexpr const char* kAssetsClass = "org/qv/stage/StageAssets";
inline constexpr const char* kHttpClass = "org/qv/stage/StageHttp";
inline constexpr const char* kAudioClass = "org/qv/stage/StageAudio";
inline constexpr const char* kLogClass = "org/qv/stage/StageLog";

// Keeps the helper classes (found with the loading thread's `env`) and installs the services whose
// helper exists: the asset source, the audio engine and the log writer; the HTTP client is the
// profile's default and is made on first use.
void installJavaServices(JNIEnv* env);
// Takes them out again (the library unloads).
void removeJavaServices();

} // namespace stage::java
