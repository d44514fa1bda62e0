// The settlement's links to other screens. A screen joins here once it exists; until then the
// settlement simply does not reach it (no request, no pop-up, no guide layer).
#include "scenes/fight/SettlementLinks.h"

#include "scenes/NewbieGuide/NewbieGuideLayer.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/contests/WuLinLayer.h"
#include "scenes/fight/FightSettlementLayer.h"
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
    case kFightSourceWuLin:
        if (auto* tournament = dynamic_cast<WuLinLayer*>(requester)) {
            tournament->sendChallengeReq();
            return true;
        }
        return false;
    default:
        // Nearby players, rankings and chat rooms join as they are built.
        return false;
    }
}

void ResumeChatPolling(stage::Node* requester) {
    if (auto* chat = dynamic_cast<ChatLayer*>(requester)) chat->resumePolling();
}

stage::Node* CreateOpponentRole(const std::string& userId) {
    return RoleLayer::createOtherRole(userId, RoleLayer::kOtherRole);
}

void PlaceSettlementGuide(FightSettlementLayer* settlement) {
    if (!settlement || !NewbieGuideRunning()) return;
    const int step = NewbieGuideLayer::newGuideStep;
    if (step == 6 || step == 10 || step == 20)
        AddNewbieGuideLayer(settlement, stage::Rect(37, 6, 125, 59), false, 0, settlement,
                            stage::menuHandler(&FightSettlementLayer::menuMenuLayerCallback),
                            FightSettlementLayer::kClaimTag);
}

void PlaceGuideAfterClaim(stage::Node* requester) {
    if (!requester || !NewbieGuideRunning()) return;
    switch (NewbieGuideLayer::newGuideStep) {
    case 7:
        // The guide's next plaque belongs to the boss screen; over any other screen the guide waits.
        if (auto* boss = dynamic_cast<ChallengeBossLayer*>(requester)) {
            AddNewbieGuideLayer(boss, stage::Rect(320, 254, 123, 150), false, 0, boss,
                                stage::menuHandler(&ChallengeBossLayer::menuSelectCallback), 5);
            AddNewbieGuideDialogue(boss, 3);
        }
        break;
    case 11: AddNewbieGuideDialogue(requester, 4); break;
    case 21: AddNewbieGuideDialogue(requester, 6); break;
    default: break;
    }
}
