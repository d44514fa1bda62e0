// The settlement's links to other screens. A screen joins here once it exists; until then the
// settlement simply does not reach it (no request, no pop-up, no guide layer).
#include "scenes/fight/SettlementLinks.h"

#include "scenes/character/RoleLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/social/ChatLayer.h"

bool RequestFightAgain(FightSource source, stage::Node* requester) {
    switch (source) {
    case kFightSourceChallenge:
        // The faction members screen fights with this source too, and has no such request.
        if (auto* challenge = dynamic_cast<ChallengeLayer*>(requester)) {
            challenge->sendFightReq();
            return true;
        }
        return false;
    case kFightSourceChat:
        if (auto* chat = dynamic_cast<ChatLayer*>(requester)) {
            chat->sendChallengeReq();
            return true;
        }
        return false;
    default:
        // Nearby players, rankings, chat rooms and the martial tournament join as they are built.
        return false;
    }
}

void ResumeChatPolling(stage::Node* requester) {
    if (auto* chat = dynamic_cast<ChatLayer*>(requester)) chat->resumePolling();
}

stage::Node* CreateOpponentRole(const std::string& userId) {
    return RoleLayer::createOtherRole(userId, RoleLayer::kOtherRole);
}

void PlaceSettlementGuide(FightSettlementLayer*) {}

void PlaceGuideAfterClaim(stage::Node*) {}
