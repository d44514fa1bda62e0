// The entry flow's first screen (the logo with the update check) and its login screen, which
// every error box leads to.
#include "shell/EntryScreens.h"

#include "scenes/entry/KavLogoLayer.h"
#include "scenes/entry/LogingLayer.h"

stage::Layer* createFirstScreen() { return KavLogoLayer::create(); }

stage::Layer* createLoginScreen() { return LogingLayer::create(); }
