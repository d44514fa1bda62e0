// The entry screens that the shell starts by itself: the first screen of a run, and the login
// screen that every error box leads to. Until the entry flow's screens exist these are plain
// placeholders; the logo and login screens take their place here and only here.
#pragma once

namespace stage {
class Layer;
}

// Creates the first screen of a run (never null).
stage::Layer* createFirstScreen();
// Creates the login screen (never null).
stage::Layer* createLoginScreen();
