// The guide's places in the hub: the first dialogue, the arena building and the hero hall, and
// the entries of their pop-up lists.
#include "scenes/hub/HubGuide.h"

#include "scenes/NewbieGuide/NewbieGuideLayer.h"
#include "scenes/hub/MainLayer.h"
#include "shell/bridge/GameJavaBridge.h"

namespace {
constexpr int kFirstDialogue = 1;
// These two are the tags of the real buttons in MainLayer::toNewLayerMenu: 10 opens the arena's
// list and 7 the hero hall's.
constexpr int kArenaTag = 10;
constexpr int kHeroHallTag = 7;
} // namespace

void HubGuideAfterLayout(MainLayer* hub) {
    if (!hub || !NewbieGuideRunning()) return;
    const int step = NewbieGuideLayer::newGuideStep;
    if (step == 0) {
        AddNewbieGuideDialogue(hub, kFirstDialogue);
        GameJavaBridge::UMGameTest("XINSHOU00", "new guide begin");
    } else if (step == 1) {
        // The guide gets the same handler and tag as the arena building, so the step leads through
        // the hub's normal path.
        AddNewbieGuideLayer(hub, stage::Rect(310, 518, 170, 230), true, 0, hub,
                            stage::menuHandler(&MainLayer::toNewLayerMenu), kArenaTag);
    } else if (step == 12) {
        AddNewbieGuideLayer(hub, stage::Rect(0, 608, 200, 192), false, 0, hub,
                            stage::menuHandler(&MainLayer::toNewLayerMenu), kHeroHallTag);
    }
}

void HubGuideAfterListOpened(MainLayer* hub, int firstTag) {
    if (!hub || !NewbieGuideRunning()) return;
    const stage::MenuHandler entry = stage::menuHandler(&MainLayer::ListLayerMenu);
    switch (NewbieGuideLayer::newGuideStep) {
    // Offsets count from the list's first entry: in the arena's list, which starts at 40, 40 + 3
    // is 43, the boss places. Each rectangle has to follow the entry rows laid out in
    // MainLayer::ListLayer.
    case 2: AddNewbieGuideLayer(hub, stage::Rect(200, 347, 92, 42), false, 0, hub, entry, firstTag + 3); break;
    case 3: AddNewbieGuideLayer(hub, stage::Rect(182, 554, 126, 33), false, 0, hub, entry, firstTag); break;
    case 13: AddNewbieGuideLayer(hub, stage::Rect(200, 378, 92, 42), false, 0, hub, entry, firstTag + 2); break;
    default: break;
    }
}
