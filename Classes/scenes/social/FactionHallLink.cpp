// The rankings show a faction's hall to a visitor who came from the faction ranking.
#include "scenes/social/FactionHallLink.h"

#include "scenes/factions/FactionMessageLayer.h"

stage::Node* CreateFactionHallForVisitor(int factionId) {
    FactionMessageLayer* hall = FactionMessageLayer::create();
    if (hall) hall->setFactionID(factionId, kFactionRankingVisitor);
    return hall;
}
