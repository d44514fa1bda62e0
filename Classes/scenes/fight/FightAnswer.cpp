/*
 * Decodes a fight script as a trial, lets AnswerCutShort judge the read, and rewinds only when the
 * script was complete.
 */
#include "scenes/fight/FightAnswer.h"

#include "scenes/fight/FightScript.h"
#include "shell/layers/ReadAnswer.h"

bool FightScriptCutShort(RecvPackage* package, BaseLayer* screen, bool bossFight) {
    ReadBuffer* in = package->GetBuffer();
    const uint32_t start = in->GetPos();
    DecodeFightScript(*in, bossFight);
    if (AnswerCutShort(package, screen)) return true;
    in->SetPos(start);
    return false;
}
