/*
 * Starts a fight from an answer by decoding its script twice: a trial run over the same unread
 * bytes and, when that meets no failure, the real decoding through GameData before the fight scene
 * starts.
 */
#include "scenes/contests/ContestFight.h"

#include "data/GameData.h"
#include "hexrig/protocol/ReadBuffer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/fight/FightScript.h"
#include "hexrig/protocol/ResponseCode.h"
#include "shell/layers/ErrorLayer.h"

bool FightScriptIsWhole(const ReadBuffer& buffer) {
    // The probe walks the bytes with its own read position, so the caller's buffer still stands at
    // the script's start afterwards.
    ReadBuffer probe(0, buffer.GetEndian());
    if (buffer.HasFailed() || !probe.Attach(buffer.GetCurAddr(), buffer.GetRemaining())) return false;
    DecodeFightScript(probe, false);
    return !probe.HasFailed();
}

bool StartAnswerFight(BaseLayer* screen, ReadBuffer* buffer, FightSource source) {
    if (!screen) return false;
    if (!buffer || !FightScriptIsWhole(*buffer)) {
        Singleton<ErrorLayer>::getInstance()->errorHandler(kResponseCodeFailed, nullptr, screen);
        return false;
    }
    GameData* data = Singleton<GameData>::getInstance();
    data->setSource(source);
    data->setFightInfo(buffer);
    FightLayer* fight = FightLayer::create();
    if (!fight) return false;
    fight->startFight("0");
    screen->addChild(fight, FightLayer::kOverlayZOrder);
    return true;
}
