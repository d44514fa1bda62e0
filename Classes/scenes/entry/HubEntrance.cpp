// The main hub is the screen every way back leads to.
#include "scenes/entry/HubEntrance.h"

#include "scenes/hub/MainLayer.h"

stage::Layer* createHubScreen() { return MainLayer::create(); }
