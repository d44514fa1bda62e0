// Starting a fight that an answer carries, for the contest screens and the journal: the script
// after the read position is checked to be whole first, so a cut-short answer starts nothing and
// leaves the last fight's data as it was.
#pragma once
#include "data/FightData.h"

class ReadBuffer;
namespace stage {
class Node;
}

// True when a whole fight script (without goods-drop fields) follows the read position.
bool FightScriptIsWhole(const ReadBuffer& buffer);
// Sets the fight source, decodes the script, and lays a fight scene over `screen` at the fight
// z-order; false (and nothing changed) when the script is cut short.
bool StartAnswerFight(stage::Node* screen, ReadBuffer* buffer, FightSource source);
