// The phone's renderer class, org.qv.stage.StageRenderer, drives the game through the natives in
// RendererEntry.cpp. The thread that creates the first surface is the game's main thread (the
// phone's GL thread): surface and frame calls come on it; touches, Back, typed text, pause and
// resume may come from any thread and are queued to it (done at once when they come on it).
#pragma once

namespace renderer {

// The key/value store's file in the application's folder.
inline constexpr const char* kStoreFileName = "store.kv";

// Drops the GL renderer (its context is gone) and forgets the main thread (the library unloads).
void reset();

} // namespace renderer
