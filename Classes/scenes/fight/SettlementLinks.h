// Where the settlement reaches the screens of other groups: the requesting screen's own fight
// request, the chat screen's polling, the opponent's role sheet and the newbie guide. Each call
// checks the class of the screen it is given before calling a member of that class, so a
// settlement over any other screen does nothing here.
#pragma once
#include "data/FightData.h"

#include <string>

namespace stage {
class Node;
}
class FightSettlementLayer;

// Asks `requester` to send its fight request again when it is the screen class that `source`
// belongs to; true when a request was asked for.
bool RequestFightAgain(FightSource source, stage::Node* requester);
// The chat screen polls its messages every 5 s again; nothing unless `requester` is the chat screen.
void ResumeChatPolling(stage::Node* requester);
// The role sheet of the user `userId` as an overlay (shown from a fight), or null when it cannot be made.
stage::Node* CreateOpponentRole(const std::string& userId);
// At the guide steps where the settlement's claim is highlighted, adds that guide layer.
void PlaceSettlementGuide(FightSettlementLayer* settlement);
// After the claim's OK at the guide steps that continue on the requesting screen, adds their guide layers.
void PlaceGuideAfterClaim(stage::Node* requester);
