// Where the entry flow (and every screen that leaves for the hub) hands over to the main hub.
#pragma once

namespace stage {
class Layer;
}

// Creates the main hub screen.
stage::Layer* createHubScreen();
