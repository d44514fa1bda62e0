// The guide's places in the hub; empty until the guide is part of the build.
#include "scenes/hub/HubGuide.h"

void HubGuideAfterLayout(MainLayer*) {}

void HubGuideAfterListOpened(MainLayer*, int) {}
