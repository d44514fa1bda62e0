// Fight answers cut short. A screen that starts a fight from an answer first reads the whole
// script without keeping it: a script that runs past the answer's end starts no fight and leaves
// the fight record as it was.
#pragma once
#include "hexrig/protocol/RecvPackage.h"

class BaseLayer;

// True when the fight script at the read position of `package` runs past its end; the lost-answer
// box is then shown on `screen`. Otherwise the read position is left where the script starts.
bool FightScriptCutShort(RecvPackage* package, BaseLayer* screen, bool bossFight);
