// Where the newbie guide takes the player through the hub's first steps: once the hub is built and
// whenever a pop-up list opens (a guide layer at z order 3 over the hub).
#pragma once

class MainLayer;

// The hub has been laid out (a new player at guide step 0, 1 or 12 starts or goes on here).
void HubGuideAfterLayout(MainLayer* hub);
// A pop-up list with entries from `firstTag` has opened (guide steps 2, 3 and 13 continue here).
void HubGuideAfterListOpened(MainLayer* hub, int firstTag);
