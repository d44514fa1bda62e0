// Starting a fight that an answer carries, for the contest screens and the journal: the script
// after the read position is checked to be whole first, so a cut-short answer starts nothing and
// leaves the last fight's data as it was.
#pragma once
#include "data/FightData.h"

class BaseLayer;
class ReadBuffer;

// True when a whole fight script (without goods-drop fields) follows the read position.
bool FightScriptIsWhole(const ReadBuffer& buffer);
// Sets the fight source, decodes the script, and lays a fight scene over `screen` at the fight
// z-order; when the script is cut short nothing changes but the lost-answer box, and false.
bool StartAnswerFight(BaseLayer* screen, ReadBuffer* buffer, FightSource source);
