// The library's start inside the Java host: the machine is remembered and the JNI host bridge is
// installed when the library loads; the application starts when the host's renderer first has a
// surface.
#pragma once

// The renderer has a surface of width × height pixels: the first time, the director's frame size is
// set and the game's application is created and launched; later calls (a renderer restart on the
// same view) do nothing. True when this call launched the game.
bool onRendererSurfaceCreated(int width, int height);
// Ends the game's application, if one was created (the library is unloading).
void destroyApplication();
